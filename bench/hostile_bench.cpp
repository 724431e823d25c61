// The formula readers on adversarial input, from 10 KB to 10 MB: unclosed comments and quotes,
// storms of the tokens that end a formula, and long runs of one character. Recovery must cost
// the same per byte at every size: each case shows its time per byte (s/byte) at each size.

#include "readers/notationtable.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <streambuf>
#include <string>
#include <utility>

using namespace modal;

namespace {

// An input: `head`, then `piece` as often as it takes to reach the size, then `tail`.
struct hostileinput {
    // The name that makereader gets, and the first part of the benchmark's name.
    const char* reader;
    const char* name;
    std::string head;
    // Must not be empty: text() appends it until the size is reached, and an empty piece would
    // keep that loop from ending.
    std::string piece;
    // Empty in every case below. A tail counts towards the size, so a case that needs an ending
    // keeps to the same total.
    std::string tail = {};
};

// The registered benchmarks hold references to these elements, so the array has to live as long as
// the program.
const hostileinput inputs[] = {
    {"tptp", "unclosed comment, ). storm", "", "/*).\n"},
    {"tptp", "). storm", "", ")."},
    {"tptp", "). lines", "", ").\n"},
    {"tptp", "unclosed quote", "tff(a, axiom, '", "a"},
    {"tptp", "quotes", "tff(a, axiom, ", "'"},
    {"tptp", "backslashes in a quote", "tff(a, axiom, 'x", "\\"},
    {"tptp", "unclosed distinct object", "tff(a, type, \"", "a"},
    {"tptp", "formulas without their end", "", "tff(a, axiom, (p\n"},
    {"tptp", "logic without its end", "", "tff(a, logic, ("},
    {"tptp", "blanks after [", "tff(a, axiom, [", " "},
    {"tptp", "run of (", "tff(a, axiom, ", "("},
    {"tptp", "run of ~", "tff(a, axiom, ", "~"},
    {"tptp", "run of a", "", "a"},
    {"tptp", "run of a control byte", "", "\x01"},
    {"tptp", "run of an invalid byte in a quote", "tff(a, axiom, '", "\xC0"},
    {"lwb", "run of (", "", "("},
    {"lwb", "run of )", "", ")"},
    {"lwb", "run of -", "", "-"},
    {"lwb", "run of <", "", "<"},
    {"lwb", "run of ~", "", "~"},
    {"lwb", "run of a", "", "a"},
    {"lwb", "run of a control byte", "", "\x01"},
    {"lwb", "errors, one a line", "", "p & & q\n"},
    {"intohylo", "unclosed comment", "begin\n{", "p; end "},
    {"intohylo", "unclosed signature", "signature {", "{ p; "},
    {"intohylo", "run of <", "begin\n", "<"},
    {"intohylo", "run of [", "begin\n", "["},
    {"intohylo", "run of ;", "begin\n", ";"},
    {"intohylo", "run of a", "begin\n", "a"},
    {"intohylo", "words outside a block", "", "p "},
    {"intohylo", "errors in a block", "begin\n", "p & & q;\n"},
    {"unicode", "run of ¬", "", "\xC2\xAC"},
    {"unicode", "run of ⟨", "", "\xE2\x9F\xA8"},
    {"unicode", "run of 0xE2", "", "\xE2"},
    {"unicode", "run of a surrogate", "", "\xED\xA0\x80"},
    {"unicode", "run of (", "", "("},
    {"unicode", "run of )", "", ")"},
    {"unicode", "errors, one a line", "", "p \xE2\x88\xA7 \xE2\x88\xA7 q\n"},
};

// Builds each text once and keeps it, since the library may call a benchmark several times to
// settle its iteration count. A std::map doesn't move its elements, so references handed out
// earlier stay valid when other texts are added.
const std::string& text(const hostileinput& input, std::uint64_t size) {
    static std::map<std::pair<const hostileinput*, std::uint64_t>, std::string> made;
    std::string& t = made[{&input, size}];
    if (t.empty()) {
        t = input.head;
        // Whole pieces only, so the text can run past the size by less than one piece: the 17
        // bytes of "tff(a, axiom, (p\n" reach 10,000 after 589 copies, at 10,013 bytes.
        while (t.size() + input.tail.size() < size)
            t += input.piece;
        t += input.tail;
    }
    return t;
}

// Reads a string in place, without a copy.
struct viewbuf : std::streambuf {
    explicit viewbuf(const std::string& s) {
        // setg() takes char* only. The string must outlive the buffer, and with underflow() not
        // overridden its end is the end of the input.
        char* p = const_cast<char*>(s.data());
        setg(p, p, p + s.size());
    }
};

void readall(benchmark::State& state, const hostileinput& input) {
    // Made before the timed loop, so that building up to 10 MB of text is not measured.
    const std::string& t = text(input, static_cast<std::uint64_t>(state.range(0)));
    // Both run over all the iterations; errors is divided by their number at the end to give the
    // count of one reading.
    std::uint64_t formulas = 0, errors = 0;
    for (auto _ : state) {
        // Reading uses up the stream, so each iteration starts with a new buffer, stream and
        // reader.
        viewbuf buffer(t);
        std::istream stream(&buffer);
        std::unique_ptr<formulareader> reader = makereader(input.reader, stream, "bench");
        reader->onerror = [&](const readerror&) { ++errors; };
        while (reader->next())
            ++formulas;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
    // The rate is bytes times iterations over seconds, and kInvert turns it over: 10,000 bytes
    // read 100 times in 2 s make 500,000 bytes per second, shown as 0.000002 s/byte.
    state.counters["s/byte"] = benchmark::Counter(static_cast<double>(t.size()),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
    state.counters["errors"] =
        static_cast<double>(errors) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(formulas);
}

// Initialising this constant registers the cases before main() runs. It has to stay below
// `inputs`, as the variables of one file are initialised in order. The range gives four sizes:
// 10,000, 100,000, 1,000,000 and 10,000,000.
const bool registered = [] {
    for (const hostileinput& input : inputs)
        benchmark::RegisterBenchmark((std::string(input.reader) + "/" + input.name).c_str(),
                                     [&input](benchmark::State& state) { readall(state, input); })
            ->RangeMultiplier(10)
            ->Range(10'000, 10'000'000)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
