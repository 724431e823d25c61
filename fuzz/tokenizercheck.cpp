/*
 * Runs the tokenizer and the reference tokenizer over the same text in step, one token per round,
 * until the reference stands at the end. The tokenizer reads through a chunkbuf, whose count of
 * characters taken shows how far ahead it has read. A round compares type and attribute, then the
 * read-ahead, then for some tokens the reader's printout. The place in the text, its line and its
 * column carry over from round to round.
 */
#include "tokenizercheck.h"

#include "chunkbuf.h"
#include "failure.h"
#include "referencetokenizer.h"
#include "session.h"
#include "syntax/tokenizer.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <sstream>
#include <string>

using namespace modal;

namespace fuzz {
namespace {

// `v` must be below 16: 9 gives '9', 10 gives 'A' and 15 gives 'F'.
char hexdigit(unsigned v) {
    return static_cast<char>(v < 10 ? '0' + v : 'A' + (v - 10));
}

// What the tokenizer prints after its reader has consumed `text[0, consumed)` and read
// `text[0, pulled)` from the stream.
std::string expectedprintout(std::string_view text, std::size_t consumed, std::size_t pulled,
                             std::uint64_t line, std::uint64_t column, bool atend) {
    std::string e = "tokenizer: filereader( fuzz, " + std::to_string(line) + ", " +
                    std::to_string(column) + " ) : ";
    for (std::size_t k = consumed; k < pulled; ++k) {
        // Unsigned, so that a byte from 0x80 up fails the range test and splits into two digits
        // below 16: 0xC3 becomes {C3}, a newline {0A}.
        unsigned char c = static_cast<unsigned char>(text[k]);
        if (c >= 0x20 && c < 0x7F) {
            e += static_cast<char>(c);
        } else {
            e += '{';
            e += hexdigit(c >> 4);
            e += hexdigit(c & 0x0F);
            e += '}';
        }
    }
    if (atend) e += " (end of file)";
    e += '\n';
    return e;
}

std::string describe(const reftoken& t, std::string_view text) {
    std::ostringstream d;
    // At most 40 characters of the token are quoted, which keeps the report short for a long one.
    d << "reference token " << getcstring(t.type) << " at " << t.begin << ".." << t.end
      << " (may read up to " << t.maxread << ") \""
      << text.substr(t.begin, std::min<std::size_t>(t.end - t.begin, 40)) << "\"";
    return d.str();
}

} // namespace

std::size_t checktokenizer(std::string_view text) {
    chunkbuf feed(std::string(text), chunkfor(text), true);
    std::istream in(&feed);
    tokenizer tok(filereader(&in, "fuzz"));
    referencetokenizer ref(text);
    const std::string none;
    std::size_t consumed = 0;
    std::uint64_t line = 0, column = 0;
    std::size_t before = 0; // characters read from the stream before this token
    std::size_t unclosed = text.size();
    for (std::size_t count = 0;; ++count) {
        reftoken want = ref.next();
        symbol got = tok.get();
        auto expect = [&](bool condition, const char* what, const std::string& more = {}) {
            if (!condition)
                fail(what, describe(want, text) + ", token number " + std::to_string(count) + more,
                     none);
        };
        // The type comes first because the switch below picks the attribute to read by the
        // reference's type, which fits `got` only if the two agree.
        expect(got.type == want.type, "the tokenizer agrees with the token table",
               std::string(", got ") + getcstring(got.type));
        expect(got.has_right_attribute(), "a token carries the attribute of its type");
        std::string_view spelled = text.substr(want.begin, want.end - want.begin);
        switch (want.type) {
        case sym_ID:
        case sym_METAVAR:
            expect(got.get<std::string>() == spelled, "a word's attribute is its text");
            break;
        case sym_NUMBER:
            expect(got.get<std::uint32_t>() == numbervalue(spelled),
                   "a number's attribute is its value modulo 2^32");
            break;
        case sym_CONST:
            // The first letter decides: t or T must carry true, any other letter false.
            expect(got.get<bool>() == (spelled[0] == 't' || spelled[0] == 'T'),
                   "a constant's attribute is its truth value");
            break;
        default: break;
        }
        const std::size_t pulled = feed.taken();
        expect(pulled >= want.end, "the tokenizer has read the whole token",
               ", read " + std::to_string(pulled));
        // What was read for an earlier decision (an unclosed comment reads to the end) stays
        // read; beyond that only what this token's decision needs.
        expect(pulled <= std::max(want.maxread, before),
               "the tokenizer reads no further ahead than it must",
               ", read " + std::to_string(pulled));
        // Sets the floor for the next token's limit: after reading up to 50, a next token with
        // maxread 12 may still stand at 50, but not at 51.
        before = pulled;
        if (want.type == sym_ERROR && want.maxread == text.size() && text[want.begin] == '/' &&
            want.begin + 1 < text.size() &&
            (text[want.begin + 1] == '*' || text[want.begin + 1] == '/'))
            unclosed = std::min(unclosed, want.begin);

        // Goes on from the previous token's end, so skipped characters between tokens count too
        // and each character is counted once. After "ab\nc" the line is 1 and the column 1, both
        // counted from 0.
        for (; consumed < want.end; ++consumed) {
            if (text[consumed] == '\n') {
                ++line;
                column = 0;
            } else {
                ++column;
            }
        }
        // The printout lists the buffered characters; keep the check linear, and cheap by
        // looking at every eighth token (line and column errors do not go away).
        const bool last = want.type == sym_EOF && want.begin == text.size();
        // The subtraction is unsigned and relies on the check above that `pulled` reaches the
        // token's end, where `consumed` now stands.
        if (pulled - consumed <= 16 && (count % 8 == 0 || last)) {
            std::ostringstream printed;
            printed << tok;
            std::string expected =
                expectedprintout(text, consumed, pulled, line, column, feed.ended());
            expect(printed.str() == expected, "the reader's printout shows where it stands",
                   "\nexpected: " + expected + "printed:  " + printed.str());
        }
        // The only way out of the loop; an end token before the end of the text does not stop it.
        if (last) {
            symbol again = tok.get();
            expect(again.type == sym_EOF, "the end of the input stays the end");
            return unclosed;
        }
    }
}

} // namespace fuzz
