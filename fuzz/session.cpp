#include "session.h"

#include "chunkbuf.h"
#include "failure.h"

#include <cstring>
#include <exception>
#include <istream>
#include <iterator>
#include <ostream>
#include <streambuf>

using namespace modal;

namespace fuzz {
namespace {

// A session prints a bounded amount per input character, except through meta-variables that
// repeat a stored formula; far beyond that the formula has been doubled over and over.
std::size_t outputcap(std::string_view input) {
    return (std::size_t(1) << 18) + 64 * input.size();
}

// Thrown by the sink once an input makes the program print more than a sane session of that
// size could: nested meta-variables legitimately double a formula per assignment. The stream
// may turn it into a failure of its own on the way out; the sink remembers that it was full.
struct outputlimit {};

// Collects what a session prints, line by line with how much input had been read when each
// line began.
class outputsink : public std::streambuf {
    sessionrun& run;
    std::size_t limit;
    const chunkbuf& in;
    bool overflowed = false;

    void add(const char* s, std::size_t n) {
        std::string& out = run.output;
        if (overflowed || out.size() + n > limit) {
            overflowed = true;
            throw outputlimit{};
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (out.empty() || out.back() == '\n')
                run.linestarts.emplace_back(out.size(), in.taken());
            const void* nl = std::memchr(s + i, '\n', n - i);
            std::size_t upto =
                nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - s) + 1 : n;
            out.append(s + i, upto - i);
            i = upto - 1;
        }
    }

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        char ch = traits_type::to_char_type(c);
        add(&ch, 1);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        add(s, static_cast<std::size_t>(n));
        return n;
    }

  public:
    outputsink(sessionrun& run, std::size_t limit, const chunkbuf& in)
        : run(run), limit(limit), in(in) {}
    bool full() const { return overflowed; }
};

} // namespace

std::size_t chunkfor(std::string_view input) {
    static constexpr std::size_t sizes[] = {1, 3, 64, std::size_t(1) << 30};
    std::size_t h = input.size();
    for (char c : input.substr(0, 8))
        h = h * 31 + static_cast<unsigned char>(c);
    return sizes[h % std::size(sizes)];
}

std::optional<sessionrun> runsession(std::string_view input, std::size_t chunk,
                                     varstore<form>& store,
                                     const std::function<void(parser&)>& setup,
                                     const char* nothrow) {
    sessionrun run;
    chunkbuf feed(std::string(input), chunk, true);
    std::istream in(&feed);
    outputsink sink(run, outputcap(input), feed);
    std::ostream out(&sink);
    // Lets the sink's limit through to the parse as an exception.
    out.exceptions(std::ios::badbit);
    {
        tokenizer tok(filereader(&in, "fuzz"));
        parser p(tok, store, out);
        setup(p);
        try {
            run.result = p.parse(sym_Session);
        } catch (const std::exception& e) {
            if (sink.full()) return std::nullopt;
            fail(nothrow, e.what(), run.output);
        } catch (...) {
            if (sink.full()) return std::nullopt;
            fail(nothrow, "(not a std::exception)", run.output);
        }
    }
    run.pulled = feed.taken();
    return run;
}

} // namespace fuzz
