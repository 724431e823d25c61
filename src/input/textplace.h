#ifndef MODALREPL_TEXTPLACE_H
#define MODALREPL_TEXTPLACE_H

#include <cstdint>

namespace modal {

// Where a piece of input starts: line and column, both counted from 1, and the number of
// bytes before it. The column counts bytes, so a tab or a byte of a UTF-8 sequence is one
// column, as compilers count them.
struct textplace {
    std::uint64_t line;
    std::uint64_t column;
    std::uint64_t offset;

    bool operator==(const textplace&) const = default;
};

} // namespace modal

#endif
