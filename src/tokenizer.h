#ifndef MODALREPL_TOKENIZER_H
#define MODALREPL_TOKENIZER_H

#include "filereader.h"
#include "symbol.h"

#include <iosfwd>

// Turns the characters of the input into terminal symbols, one per request, by longest match.
class tokenizer {
    filereader reader;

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
