#ifndef MODALREPL_FILEREADER_H
#define MODALREPL_FILEREADER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <istream>
#include <limits>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace modal {

namespace detail {
// The unread characters that a stream buffer holds already. Taking k of them by advancing its
// read position is what k single-character reads would do, without a call for each; the
// members are protected, so they are reached through a class derived for this alone.
struct readyarea : std::streambuf {
    static char* next(std::streambuf& b) { return (b.*&readyarea::gptr)(); }
    static char* last(std::streambuf& b) { return (b.*&readyarea::egptr)(); }
    static void advance(std::streambuf& b, std::size_t k) {
        // A string's stream buffer may hold more than an int counts.
        constexpr std::size_t most = std::numeric_limits<int>::max();
        while (k > most)
            [[unlikely]] {
                (b.*&readyarea::gbump)(static_cast<int>(most));
                k -= most;
            }
        (b.*&readyarea::gbump)(static_cast<int>(k));
    }
    static void bump(std::streambuf& b, int k) { (b.*&readyarea::gbump)(k); }
};
} // namespace detail

// Buffers characters of an input stream on demand, until the tokenizer has decided how many
// of them form the next token, and counts lines and columns of what it consumed.
//
// Only newlines are counted as they are committed; a column is the distance from the start of
// its line, so that committing characters without a newline costs an addition.
//
// The buffered characters are [head, head + count). While that range is what was last taken
// from the stream buffer's own storage, in one stretch that ends at its read position, the
// characters stay there ("borrowed") instead of being copied: taking more from the same
// storage then only moves the read position. Before anything may refill the stream buffer,
// the borrowed characters are copied into `buffer`. So nothing else may read from the stream
// while the reader holds characters.
//
// A tokenizer may also be lent a cursor over the stream buffer's ready characters, where they
// begin with what the reader holds (characters in `buffer` are left to the other members). It
// moves the cursor token by token, which costs no call and no look at the stream, and the
// stream buffer's read position follows what it looked at as a take would move it. The reader's
// other members stand as they were when the cursor was lent, until it is settled.
class filereader {
    std::istream* stream;
    // The same stream as its state and buffer holder, kept so that the hot path does not look
    // up the virtual base for each character.
    std::ios* state;
    // Storage for characters that are not borrowed. Committed characters before head are
    // dead: they are dropped in bulk when the room runs out, so that committing from a long
    // buffer (the rest of the input after an unclosed comment) costs time in proportion to
    // what is committed, and the live characters are moved only when at least as many dead
    // ones go.
    std::string buffer;
    char* head;
    std::size_t count;
    bool borrowed;
    std::string filename;
    // How many characters have been committed, less the address of the cursor while one is
    // lent (so that the cursor's offset is one addition away); how many newlines were among
    // them, and how many characters came before the line that the next one is on.
    std::uint64_t committed;
    std::uint64_t line;
    std::uint64_t linestart;
    // The lent cursor and the end of what it may look at, both null while none is lent, and the
    // stream buffer whose ready characters they are.
    char* cur;
    char* stop;
    std::streambuf* lender;

    static std::uint64_t address(const char* p) {
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    }

    // The first n buffered characters are gone; own storage is used from its start again
    // once it is empty.
    void drop(std::uint64_t n) {
        head += n;
        count -= n;
        if (count == 0 && !borrowed) head = buffer.data();
    }
    // The stream buffer whose ready characters may be taken now, or null if the stream is not
    // good or has none.
    std::streambuf* readysource() const {
        return state != nullptr && state->rdstate() == std::ios::goodbit ? state->rdbuf() : nullptr;
    }
    bool take(std::uint64_t k);
    void takeready(std::streambuf& source, char* ready, std::size_t k);
    bool fill(std::uint64_t n);
    void keep();
    void makeroom(std::size_t k);
    void countlines(const char* p, std::size_t n);
    void countlonglines(const char* p, std::size_t n);
    [[noreturn]] static void fail(const char* message);

  public:
    // Which bytes continue a run, indexed by the byte as an unsigned char.
    using charset = std::array<bool, 256>;

    filereader(std::istream* stream, const std::string& filename);
    filereader(filereader&& other) noexcept;
    filereader& operator=(filereader&& other) noexcept;
    filereader(const filereader&) = delete;
    filereader& operator=(const filereader&) = delete;

    // The tokenizer calls these once per token or per character it looks at; they stay inline.
    bool has(std::uint64_t n) { return count >= n || take(n - count); }
    char peek(std::uint64_t i) const {
        if (i >= count) fail("filereader: peek outside of buffer");
        return head[i];
    }
    std::string_view view(std::uint64_t n) const {
        if (n > count) fail("filereader: view outside of buffer");
        return std::string_view(head, n);
    }
    void commit(std::uint64_t n) {
        if (n > count) fail("filereader: commit beyond buffer");
        countlines(head, n);
        committed += n;
        drop(n);
    }

    // The first position from i on whose character is not in fits, or where the input ends:
    // the same answer, from the same characters taken from the stream, as asking has(k + 1)
    // and peek(k) for k = i, i + 1, ... until one of them says no, in one call.
    std::uint64_t runend(std::uint64_t i, const charset& fits);

    // For a tokenizer that looks ahead by itself: the buffered characters followed, where they
    // are one range, by those that the stream buffer has ready. Looking costs no read.
    std::string_view window() const;
    // Has the first `taken` characters of the window buffered, as has(taken) would
    // (taken <= window().size()).
    void hold(std::uint64_t taken);
    // hold(taken), then commit of n characters, of which only the first `lined` may hold a
    // newline, in one step (lined <= n <= taken <= window().size()).
    [[gnu::always_inline]] void pass(std::uint64_t lined, std::uint64_t n, std::uint64_t taken) {
        hold(taken);
        if (lined > 0) countlines(head, lined);
        committed += n;
        drop(n);
    }
    // commit, which also hands over the committed characters as a string. A text of at least
    // longtext characters that fills the reader's own storage becomes that string, without a
    // copy, so that a token of any length is held once.
    static constexpr std::uint64_t longtext = 4096;
    std::string committext(std::uint64_t n);

    // Gives what it holds beyond the committed characters back to the stream, where the stream
    // buffer can seek back (a file's can, a pipe's cannot); the stream then goes on just past
    // the last committed character, and the reader holds nothing. False if the stream could
    // not take them back: everything is then as it was.
    bool giveback();

    // A cursor for a tokenizer, if characters are there to look at without a read. While it is
    // lent, the caller uses only the members below up to settle(), and the positions.
    void lend();
    // The next character not yet committed, and the end of those ready: equal (and null) while
    // no cursor is lent, or when all of them are looked at.
    char* cursor() const { return cur; }
    char* cursorend() const { return stop; }
    // Commits up to `next`, when the decision has looked at the characters up to `looked`
    // (next <= looked <= cursorend()), which are then taken as has() would take them. White
    // space with newlines in front of them is told with lines() first.
    void moveto(char* next, const char* looked) {
        cur = next;
        const char* taken = detail::readyarea::next(*lender);
        if (looked > taken) detail::readyarea::bump(*lender, static_cast<int>(looked - taken));
    }
    // k newlines, the last of which ends right before `after`, are about to be committed.
    void lines(std::uint64_t k, const char* after) {
        line += k;
        linestart = committed + address(after);
    }
    // The offset of a character at or behind the cursor.
    std::uint64_t offsetat(const char* p) const { return committed + address(p); }
    // Ends the lent cursor: the reader holds what it would hold had it been asked for the same
    // characters by has() and commit().
    void settle();

    // Where the committed characters end: lines and columns, both counted from 0.
    std::uint64_t linenumber() const { return line; }
    std::uint64_t columnnumber() const { return offset() - linestart; }
    // How many characters have been committed. A null cursor's address counts as 0.
    std::uint64_t offset() const { return committed + address(cur); }
    // How many characters are buffered.
    std::size_t buffered() const { return count; }

    bool good() const;
    bool eof() const;
    void print(std::ostream& out) const;
};

std::ostream& operator<<(std::ostream& out, const filereader& r);

// k more characters, straight from the stream buffer's unread ones if it holds that many: no
// read can block then, so nothing has to be flushed first. Anything else goes to fill.
inline bool filereader::take(std::uint64_t k) {
    std::streambuf* source = readysource();
    if (source == nullptr) return fill(count + k);
    char* ready = detail::readyarea::next(*source);
    if (static_cast<std::uint64_t>(detail::readyarea::last(*source) - ready) < k)
        return fill(count + k);
    takeready(*source, ready, static_cast<std::size_t>(k));
    return true;
}

// Takes the first k of the stream buffer's ready characters, which start at `ready`.
inline void filereader::takeready(std::streambuf& source, char* ready, std::size_t k) {
    if (count == 0) {
        head = ready;
        borrowed = true;
    } else if (!borrowed || head + count != ready) {
        keep();
        if (buffer.data() + buffer.size() - (head + count) < static_cast<std::ptrdiff_t>(k))
            makeroom(k);
        // Mostly a character or two: a plain loop beats a library call for those.
        if (k <= 16)
            for (std::size_t j = 0; j < k; ++j)
                head[count + j] = ready[j];
        else
            std::memcpy(head + count, ready, k);
    }
    count += k;
    detail::readyarea::advance(source, k);
}

inline std::string_view filereader::window() const {
    std::streambuf* source = readysource();
    if (source == nullptr) return std::string_view(head, count);
    const char* ready = detail::readyarea::next(*source);
    const char* last = detail::readyarea::last(*source);
    if (count == 0) return std::string_view(ready, static_cast<std::size_t>(last - ready));
    if (borrowed && head + count == ready)
        return std::string_view(head, static_cast<std::size_t>(last - head));
    return std::string_view(head, count);
}

inline void filereader::hold(std::uint64_t taken) {
    if (taken > count) {
        std::streambuf& source = *state->rdbuf();
        takeready(source, detail::readyarea::next(source), static_cast<std::size_t>(taken - count));
    }
}

inline std::uint64_t filereader::runend(std::uint64_t i, const charset& fits) {
    for (;;) {
        for (; i < count; ++i)
            if (!fits[static_cast<unsigned char>(head[i])]) return i;
        // Everything buffered fits: look for the end among the stream buffer's ready
        // characters, and take the run there together with the character that ends it.
        if (std::streambuf* source = readysource()) {
            char* ready = detail::readyarea::next(*source);
            const char* last = detail::readyarea::last(*source);
            const char* p = ready;
            while (p != last && fits[static_cast<unsigned char>(*p)])
                ++p;
            std::size_t k = static_cast<std::size_t>(p - ready) + (p != last);
            if (k > 0) {
                takeready(*source, ready, k);
                i += static_cast<std::uint64_t>(p - ready);
                if (p != last) return i;
                continue;
            }
        }
        if (!fill(count + 1)) return i;
    }
}

// Counts the newlines among the n characters at p, which are about to be committed. Tokens are
// short: a plain loop beats a library call for them. Inline even where the caller is large:
// white space between tokens is committed through it.
[[gnu::always_inline]] inline void filereader::countlines(const char* p, std::size_t n) {
    if (n > 32) {
        countlonglines(p, n);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == '\n') {
            ++line;
            linestart = committed + i + 1;
        }
    }
}

} // namespace modal

#endif
