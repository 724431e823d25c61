/*
 * Holds the slower paths of the scanner, taken when the ready characters run out or a long piece
 * may hold line feeds.
 */
#include "scanner.h"

#include "../input/utf8.h"

#include <cstring>

namespace modal {

scanner::scanner(std::istream& stream, const std::string& filename)
    : reader(&stream, filename), front(reader.cursor()), last(reader.readyend()), origin(front) {}

bool scanner::extend(std::uint64_t n) {
    // The offset is worked out from the old origin, so this comes before front and origin move.
    base = offsetat(front);
    reader.moveto(front, front);
    const bool there = reader.extend(n);
    front = reader.cursor();
    origin = front;
    last = reader.readyend();
    return there;
}

int scanner::slowat(std::uint64_t i) {
    // front is read after extend, which may have moved it.
    return extend(i + 1) ? static_cast<unsigned char>(front[i]) : end;
}

std::uint64_t scanner::slowrunend(std::uint64_t i, const filereader::charset& fits) {
    // Each round looks only at what is newly ready; i keeps its distance from the front.
    while (extend(i + 1)) {
        for (; i < static_cast<std::uint64_t>(last - front); ++i)
            if (!fits[static_cast<unsigned char>(front[i])]) return i;
    }
    return i;
}

std::uint64_t scanner::character(std::uint64_t i) {
    return utf8length([&](std::uint64_t k) { return at(i + k); });
}

void scanner::countlines(std::uint64_t n) {
    const char* p = front;
    const char* stop = front + n;
    while (const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(stop - p))) {
        ++line;
        p = static_cast<const char*>(newline) + 1;
        // front has not moved yet, so the offset is that of p itself.
        linestart = offsetat(p);
    }
}

} // namespace modal
