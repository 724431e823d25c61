#ifndef MODALREPL_TESTS_REPEAT_H
#define MODALREPL_TESTS_REPEAT_H

#include <cstddef>
#include <string>

// `piece` n times over: the inputs of deep nesting and long runs.
inline std::string repeat(const std::string& piece, std::size_t n) {
    std::string out;
    out.reserve(piece.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out += piece;
    return out;
}

#endif
