#include "scanner.h"

#include "../input/utf8.h"

#include <algorithm>
#include <cstring>

namespace modal {

scanner::scanner(std::istream& stream, const std::string& filename)
    : source(stream.rdbuf()), reader(&stream, filename), here{1, 1, 0} {
    refresh();
}

void scanner::refresh() {
    const std::string_view window = reader.window();
    start = front = window.data();
    last = start + window.size();
}

void scanner::handback() {
    const std::uint64_t taken = static_cast<std::uint64_t>(front - start);
    reader.hold(taken);
    reader.commit(taken);
    refresh();
}

// Beyond the window the reader reads, which may move what the window showed. Once the reader
// has had to copy characters into storage of its own (where its stream buffer ran out), its
// window shows no more than those: it then takes a piece of what the stream buffer has ready
// in one copy, without a read, so that looking goes on in the window for that long instead of
// coming back here for every character. The piece is small, so that the copies stay small.
int scanner::slowat(std::uint64_t i) {
    handback();
    constexpr std::streamsize piece = 16 * 1024;
    const std::streamsize ready = source ? std::min(source->in_avail(), piece) : 0;
    const std::uint64_t all =
        reader.buffered() + static_cast<std::uint64_t>(std::max<std::streamsize>(ready, 0));
    const bool there = reader.has(std::max(i + 1, all)) || i + 1 <= reader.buffered();
    refresh();
    return there ? static_cast<unsigned char>(front[i]) : end;
}

std::uint64_t scanner::slowrunend(std::uint64_t i, const filereader::charset& fits) {
    handback();
    // The reader goes on from the characters that it holds.
    if (!reader.has(i)) {
        refresh();
        return i;
    }
    reader.hold(i);
    const std::uint64_t stop = reader.runend(i, fits);
    refresh();
    return stop;
}

std::uint64_t scanner::character(std::uint64_t i) {
    return utf8length([&](std::uint64_t k) { return at(i + k); });
}

void scanner::countlines(std::uint64_t n) {
    const char* p = front;
    const char* stop = front + n;
    while (const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(stop - p))) {
        ++here.line;
        here.column = 1;
        p = static_cast<const char*>(newline) + 1;
    }
    here.column += static_cast<std::uint64_t>(stop - p);
}

} // namespace modal
