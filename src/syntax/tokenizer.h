#ifndef MODALREPL_TOKENIZER_H
#define MODALREPL_TOKENIZER_H

#include "../input/filereader.h"
#include "symbol.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace modal {

// Turns the characters of the input into terminal symbols, one per request, by longest match.
class tokenizer {
    filereader reader;
    // Once a search for the end of a comment has run into the end of the input, no later
    // comment can end either: from these offsets on there is no "*/", and no newline, up to
    // the end of the input. Without them every later "/*" or "//" would scan the rest of
    // the input again.
    std::uint64_t noblockend;
    std::uint64_t nolineend;

    // Absolute offset of the first character of the token that get() returned last.
    std::uint64_t tokenstart;
    // Where the last two METAVAR tokens began, the latest first: an undefined meta-variable is
    // often found only after the symbol behind it has been read.
    struct place {
        std::uint64_t line;
        std::uint64_t column;
        std::uint64_t offset;
    };
    place metavars[2];

    // The characters that a token's decision looks at (tokenizer.cpp): the reader's ready
    // characters, or a lookahead that has the reader extend them.
    class cursor;
    class lookahead;
    template <typename In> symbol recognise();

    static symbol word(std::string_view text);
    symbol decide();
    symbol slowget();
    symbol longword(std::uint64_t n);
    bool comment();
    std::uint64_t blockcomment(lookahead& in);
    std::uint64_t linecomment(lookahead& in);

  public:
    explicit tokenizer(filereader&& r);
    tokenizer(const tokenizer&) = delete;
    tokenizer& operator=(const tokenizer&) = delete;

    symbol get();
    // The session is over: what the reader holds beyond the last token goes back to the
    // stream, where the stream can take it back.
    void giveback() { reader.giveback(); }
    // Prints the symbols up to the first `;` or the end of the input, one per line.
    void test(std::ostream& out);
    void test();

    // Line and column, both from 1, of the first character of the token that get() returned
    // last; of the end of the input once it has returned EOF there.
    std::uint64_t tokenline() const;
    std::uint64_t tokencolumn() const;
    // The same place in bytes from the start of the input, from 0.
    std::uint64_t tokenoffset() const { return tokenstart; }
    // The same for the METAVAR returned last (back 0) or the one before it (back 1); 0 and 0
    // if there was none.
    std::uint64_t metavarline(std::size_t back) const { return metavars[back].line; }
    std::uint64_t metavarcolumn(std::size_t back) const { return metavars[back].column; }
    std::uint64_t metavaroffset(std::size_t back) const { return metavars[back].offset; }
    void print(std::ostream& out) const;
};

std::ostream& operator<<(std::ostream& out, const tokenizer& t);

} // namespace modal

#endif
