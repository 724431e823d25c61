// The fuzz target. Whatever the bytes, a session must end in one of its three ways, print only
// lines of the kinds the program writes, and never throw. Each input goes through three passes:
//
//  1. the tokenizer alone, compared token by token with the reference tokenizer
//     (tokenizercheck.cpp);
//  2. a whole session as the program runs it, compared line by line with the reference reading
//     of the same input, with checks on every output line and on the formulas the session left
//     behind (sessioncheck.cpp);
//  3. the same session with a parser that keeps only a few symbols in the top of its stacks,
//     which must print the same bytes (topcheck.cpp);
//  4. for short inputs, the same session with full tracing, which must print the same echoes
//     and error lines and end the same way (tracecheck.cpp).
//
// The first three passes hand the input to the reader in chunks of 1, 3 or 64 characters or all
// at once, chosen from the input so that a failure replays; the traced pass hands it over one
// character at a time, as a terminal would. Every chunk is served from one storage that the
// next refill overwrites, so a reader that keeps pointing into an old chunk, or that reads
// further ahead than a decision needs, shows up as a failed check.
//
// The same entry point is built without libFuzzer as a test that replays the seed corpus
// (replay.cpp).

#include "inputscan.h"
#include "sessioncheck.h"
#include "tokenizercheck.h"
#include "topcheck.h"
#include "tracecheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Inputs whose negation normal forms grow exponentially by design: nested equivalences and
// meta-variables used twice each double what a normal form has to build.
bool explosive(std::string_view input) {
    if (input.size() <= 64 || input.find("NNF") == std::string_view::npos) return false;
    return fuzz::occurrences(input, "$") + fuzz::occurrences(input, "<->") > 12;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t unclosed = fuzz::checktokenizer(input);
    if (explosive(input)) return -1;
    const auto untraced = fuzz::checksession(input, unclosed);
    if (!untraced) return -1;
    fuzz::checksmalltop(input, *untraced);
    if (input.size() <= 128) fuzz::checktracedsession(input, *untraced);
    return 0;
}
