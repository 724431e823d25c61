#ifndef MODALREPL_TOKENIZER_H
#define MODALREPL_TOKENIZER_H

#include "filereader.h"
#include "symbol.h"

#include <cstdint>
#include <iosfwd>

// Turns the characters of the input into terminal symbols, one per request, by longest match.
class tokenizer {
    filereader reader;
    // Absolute input offset of the reader's first buffered character.
    std::uint64_t front;
    // Once a search for the end of a comment has run into the end of the input, no later
    // comment can end either: from these offsets on there is no "*/", and no newline, up to
    // the end of the input. Without them every later "/*" or "//" would scan the rest of
    // the input again.
    std::uint64_t noblockend;
    std::uint64_t nolineend;

    void consume(std::uint64_t n);
    // Commits n characters without a newline after having `taken` of them buffered.
    void skip(std::uint64_t n, std::uint64_t taken);
    symbol word(std::uint64_t n);

  public:
    explicit tokenizer(filereader&& r);
    tokenizer(const tokenizer&) = delete;
    tokenizer& operator=(const tokenizer&) = delete;

    symbol get();
    void test();
    void print(std::ostream& out) const;
};

std::ostream& operator<<(std::ostream& out, const tokenizer& t);

#endif
