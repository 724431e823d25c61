#include "textout.h"

#include "../input/fdoutbuf.h"

#include <algorithm>
#include <ios>
#include <ostream>
#include <typeinfo>

namespace modal {

static_assert(textsink::most <= fdoutbuf::past, "a stretch of text fits past the buffer's end");

textsink::textsink(std::string& t) : text(&t) {
    start = text->size();
    text->resize(std::max(start + 64, std::min(text->capacity(), start + 1024)));
    base = text->data();
}

// A stream whose writes do anything besides handing the text on (flushing another stream, or
// its own after each write) keeps its own way.
textsink::textsink(std::ostream& s) : stream(&s), base(buffer) {
    std::streambuf* held = s.rdbuf();
    if (!held || typeid(*held) != typeid(fdoutbuf)) return;
    auto* descriptor = static_cast<fdoutbuf*>(held);
    if (descriptor->failure() == 0 && s.good() && !s.tie() && !(s.flags() & std::ios::unitbuf)) {
        lent = descriptor;
        base = lent->next();
    }
}

textsink::room textsink::first() const {
    if (text) return {base + start, base + text->size()};
    return {base, base + capacity};
}

textsink::room textsink::makeroom(char* cur, std::size_t need) {
    if (!text) {
        const room r = flush(cur);
        if (need <= capacity) return r;
        lent = nullptr;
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
    if (!lent) return r;
    base = lent->next();
    return {base, base + capacity};
}

textsink::room textsink::flush(char* cur) {
    if (text) {
        text->resize(static_cast<std::size_t>(cur - base));
        base = text->data();
        char* end = base + text->size();
        return {end, end};
    }
    if (!lent) {
        stream->write(base, cur - base);
        return {base, base + capacity};
    }
    if (!lent->take(cur)) {
        // As a write that fails: the stream goes bad (and throws if it is set to), and what
        // comes after is handed to it, which drops it.
        lent = nullptr;
        stream->setstate(std::ios::badbit);
        base = buffer;
        return {base, base + capacity};
    }
    base = lent->next();
    return {base, base + capacity};
}

} // namespace modal
