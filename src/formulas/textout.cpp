#include "textout.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace modal {

textout::textout(std::string& t) : text(&t) {
    start = text->size();
    text->resize(std::max(start + 64, std::min(text->capacity(), start + 1024)));
    base = text->data();
    cur = base + start;
    limit = base + text->size();
}

textout::textout(std::ostream& s) : stream(&s) {
    base = cur = buffer;
    limit = buffer + sizeof buffer;
}

void textout::makeroom(std::size_t need) {
    if (text) {
        // Grow by what this output has written so far, whatever the string held before.
        std::size_t used = static_cast<std::size_t>(cur - base);
        text->resize(used + std::max(need, used - start + 256));
        base = text->data();
        cur = base + used;
        limit = base + text->size();
    } else {
        flush();
    }
}

void textout::putlong(std::string_view s) {
    if (text) {
        room(s.size());
        std::memcpy(cur, s.data(), s.size());
        cur += s.size();
        return;
    }
    flush();
    stream->write(s.data(), static_cast<std::streamsize>(s.size()));
}

void textout::number(std::uint64_t n) {
    room(20);
    cur = std::to_chars(cur, cur + 20, n).ptr;
}

void textout::flush() {
    if (text) {
        text->resize(static_cast<std::size_t>(cur - base));
        base = text->data();
        cur = limit = base + text->size();
    } else {
        stream->write(base, cur - base);
        cur = base;
    }
}

} // namespace modal
