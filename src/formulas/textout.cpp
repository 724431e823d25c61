#include "textout.h"

#include <algorithm>
#include <ostream>

namespace modal {

textsink::textsink(std::string& t) : text(&t) {
    start = text->size();
    text->resize(std::max(start + 64, std::min(text->capacity(), start + 1024)));
    base = text->data();
}

textsink::textsink(std::ostream& s) : stream(&s), base(buffer) {}

textsink::room textsink::first() const {
    if (text) return {base + start, base + text->size()};
    return {base, base + capacity};
}

textsink::room textsink::makeroom(char* cur, std::size_t need) {
    if (!text) {
        const room r = flush(cur);
        if (need <= capacity) return r;
        large.reset(new char[need]);
        base = large.get();
        capacity = need;
        return {base, base + capacity};
    }
    // Grow by what this output has written so far, whatever the string held before.
    std::size_t used = static_cast<std::size_t>(cur - base);
    text->resize(used + std::max(need, used - start + 256));
    base = text->data();
    return {base + used, base + text->size()};
}

textsink::room textsink::putlong(char* cur, std::string_view s) {
    if (text) {
        room r = makeroom(cur, s.size());
        std::memcpy(r.cur, s.data(), s.size());
        r.cur += s.size();
        return r;
    }
    room r = flush(cur);
    stream->write(s.data(), static_cast<std::streamsize>(s.size()));
    return r;
}

textsink::room textsink::flush(char* cur) {
    if (text) {
        text->resize(static_cast<std::size_t>(cur - base));
        base = text->data();
        char* end = base + text->size();
        return {end, end};
    }
    stream->write(base, cur - base);
    return {base, base + capacity};
}

} // namespace modal
