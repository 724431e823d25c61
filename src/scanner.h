#ifndef MODALREPL_SCANNER_H
#define MODALREPL_SCANNER_H

#include "filereader.h"
#include "textplace.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

// The characters of a formula reader's input, looked at from the front and taken in pieces,
// with the place of the front. Only what has been looked at and not yet taken is held, so a
// reader holds no more than its longest token.
class scanner {
    filereader reader;

  public:
    // What at() gives beyond the end of the input.
    static constexpr int end = -1;

    explicit scanner(filereader&& r) : reader(std::move(r)) {}

    // The i-th character from the front as an unsigned byte, or `end`.
    int at(std::uint64_t i) {
        return reader.has(i + 1) ? static_cast<unsigned char>(reader.peek(i)) : end;
    }
    // The first position from i on whose character is not in fits, or where the input ends.
    std::uint64_t runend(std::uint64_t i, const filereader::charset& fits) {
        return reader.runend(i, fits);
    }
    // The first n characters, which must have been looked at; valid until the next take.
    std::string_view text(std::uint64_t n) const { return reader.view(n); }
    void take(std::uint64_t n) { reader.commit(n); }
    // take, for characters that are known to hold no line feed.
    void takeplain(std::uint64_t n) { reader.commitplain(n); }

    // Where the front is.
    textplace place() const { return {reader.linenumber() + 1, reader.columnnumber() + 1}; }

    // The bytes for which fits holds, as a table for runend.
    static constexpr filereader::charset charsetof(bool (*fits)(char)) {
        filereader::charset table{};
        for (int b = 0; b < 256; ++b)
            table[static_cast<std::size_t>(b)] = fits(static_cast<char>(b));
        return table;
    }
};

#endif
