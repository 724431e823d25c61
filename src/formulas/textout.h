#ifndef MODALREPL_TEXTOUT_H
#define MODALREPL_TEXTOUT_H

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace modal {

class fdoutbuf;

// A short piece of text stored as a fixed eight bytes, so that writing it is one store of a
// constant size; only the first `size` bytes are meant.
struct piece {
    char text[8];
    std::size_t size;
};

constexpr piece makepiece(std::string_view a, std::string_view b = {}) {
    piece p{};
    for (char c : a)
        p.text[p.size++] = c;
    for (char c : b)
        p.text[p.size++] = c;
    return p;
}

// Where the text of a textout goes: a string, which it grows ahead and trims at the end, or
// a stream, through a buffer of its own. It gives its textout the room to write in as two
// pointers, so that the textout's own never leave it and can live in registers.
//
// A stream that writes to a descriptor (fdoutbuf) lends its buffer instead: the text is built
// where it goes, and each stretch that the own buffer would have handed on is taken as the
// stream would have taken it, so that the output fails and stops at the same byte.
class textsink {
    std::string* text = nullptr;
    std::ostream* stream = nullptr;
    fdoutbuf* lent = nullptr;
    std::size_t start = 0; // of this output's text in the string
    char* base;
    // Under the size from which a stream writes a piece straight through instead of into its
    // own buffer, so that output goes out in the stream's large writes.
    char buffer[1000];
    // Where a stream's text is built once a textout has asked for more room than the buffer
    // has, and how much room there is.
    std::unique_ptr<char[]> large;
    std::size_t capacity = sizeof buffer;

  public:
    // The most that a textout asks room for at once: a longer piece is handed over whole.
    static constexpr std::size_t most = sizeof buffer;

    // The room that a textout writes in.
    struct room {
        char* cur;
        char* limit;
    };

    // Appends to what `t` holds.
    explicit textsink(std::string& t);
    explicit textsink(std::ostream& s);
    textsink(const textsink&) = delete;
    textsink& operator=(const textsink&) = delete;

    room first() const;
    // At least `need` bytes of room, however many, `cur` being where the writing has got to.
    [[gnu::noinline]] room makeroom(char* cur, std::size_t need);
    [[gnu::noinline]] room putlong(char* cur, std::string_view s);
    // Hands on everything up to `cur`.
    room flush(char* cur);
};

// The output of the printers: text built in place in a textsink, so that a formula costs a
// stream one write and no piece a sentry. Pieces are written as fixed eight bytes, so there is
// always that much room.
class textout {
    textsink& sink;
    char* cur;
    char* limit;

    void take(textsink::room r) {
        cur = r.cur;
        limit = r.limit;
    }

    textout(textsink& s, char* c, char* l) : sink(s), cur(c), limit(l) {}

  public:
    // Names are mostly a few characters: two overlapping copies of a fixed size cover those
    // without a library call, reading nothing outside the name.
    static void copyshort(char* to, const char* from, std::size_t n) {
        if (n >= 4 && n <= 8) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n >= 2 && n < 4) {
            std::memcpy(to, from, 2);
            std::memcpy(to + n - 2, from + n - 2, 2);
        } else if (n == 1) {
            *to = *from;
        } else if (n > 8) {
            // An empty view may have no characters at all to point to.
            std::memcpy(to, from, n);
        }
    }

    explicit textout(textsink& s) : sink(s) { take(s.first()); }
    textout(const textout&) = delete;
    textout& operator=(const textout&) = delete;

    void room(std::size_t need) {
        if (static_cast<std::size_t>(limit - cur) < need) [[unlikely]]
            take(sink.makeroom(cur, need));
    }
    void put(const piece& p) {
        room(sizeof p.text);
        cur = stamp(cur, p);
    }
    void put(char c) {
        room(1);
        *cur++ = c;
    }
    void put(std::string_view s) {
        if (s.size() > textsink::most) [[unlikely]] {
            take(sink.putlong(cur, s));
            return;
        }
        room(s.size());
        copyshort(cur, s.data(), s.size());
        cur += s.size();
    }
    // `s`, `times` times over. Nearly always they fit at once; else what fits goes first.
    void repeat(std::string_view s, std::size_t times) {
        auto copies = [&](std::size_t n) {
            for (; n; --n) {
                std::memcpy(cur, s.data(), s.size());
                cur += s.size();
            }
        };
        for (;;) {
            const std::size_t fit = static_cast<std::size_t>(limit - cur) / s.size();
            if (fit >= times) [[likely]]
                break;
            copies(fit);
            times -= fit;
            take(sink.makeroom(cur, s.size()));
        }
        copies(times);
    }
    // For a writer that knows the most that a stretch of its text can take: room for it all
    // at once, and where to write it, with stores that check nothing (stamp); done(end) tells
    // where the stretch ended.
    char* reserve(std::size_t most) {
        room(most);
        return cur;
    }
    void done(char* end) { cur = end; }
    // Writes `p` at `at`, where there is room for all eight bytes of it, and returns its end.
    static char* stamp(char* at, const piece& p) {
        std::memcpy(at, p.text, sizeof p.text);
        return at + p.size;
    }

    // A number in decimal.
    void number(std::uint64_t n) {
        room(20);
        cur = std::to_chars(cur, cur + 20, n).ptr;
    }

    // The same output, for a loop that writes much to hold in its own frame until it gives it
    // back with takeback; this one is not written meanwhile. A store of a character may change
    // any object, so a cursor reached through a reference is read again after each one, while
    // that of a local whose address is never taken can stay in a register.
    textout borrow() const { return textout(sink, cur, limit); }
    void takeback(const textout& from) {
        cur = from.cur;
        limit = from.limit;
    }

    // Hands on everything written so far.
    void flush() { take(sink.flush(cur)); }

    // Calls write(out) for a textout on `to` and hands on what it wrote, also when it fails:
    // a printer that writes as it goes would have done so.
    template <typename Target, typename Write> static void print(Target& to, Write write) {
        textsink sink(to);
        textout out(sink);
        try {
            write(out);
        } catch (...) {
            out.flush();
            throw;
        }
        out.flush();
    }
};

} // namespace modal

#endif
