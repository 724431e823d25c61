#ifndef MODALREPL_FUZZ_REFERENCETOKENIZER_H
#define MODALREPL_FUZZ_REFERENCETOKENIZER_H

#include "syntax/symbol.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace fuzz {

// Character classes of the token table.
inline bool isletter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool isdigit09(unsigned char c) {
    return c >= '0' && c <= '9';
}
inline bool isword(unsigned char c) {
    return isletter(c) || isdigit09(c) || c == '_';
}
inline bool iswhite(unsigned char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

struct reftoken {
    modal::symboltype type;
    std::size_t begin, end; // the token's characters
    std::size_t maxread;    // how far the tokenizer may have read when it returns the token
};

// A plain tokenizer written straight from the token table: one token after the other, each with
// how far ahead a reader must look to decide it.
class referencetokenizer {
    std::string_view s;
    std::size_t i = 0;
    // nextclose[j]: the smallest k >= j with s[k] == '*' and s[k+1] == '/', or npos;
    // nextnewline[j]: the smallest k >= j with s[k] == '\n', or npos.
    std::vector<std::size_t> nextclose, nextnewline;

  public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    explicit referencetokenizer(std::string_view text);
    reftoken next();
};

// The value of a NUMBER token, modulo 2^32.
std::uint32_t numbervalue(std::string_view digits);

} // namespace fuzz

#endif
