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
    static void bump(std::streambuf& b, int k) { (b.*&readyarea::gbump)(k); }
};
} // namespace detail

// The characters of an input stream, for a tokenizer that decides by itself how many of them
// form its next token, with the line and column of where it stands.
//
// One protocol serves every consumer:
//   - [cursor(), readyend()) are the characters ready to look at. Looking costs no call.
//   - moveto(next, looked) consumes the characters up to `next` and tells how far the
//     decision looked (next <= looked <= readyend()). The stream's read position follows what
//     was looked at, so that whoever reads the stream afterwards goes on from there.
//   - extend(n), when fewer than n are ready, makes n ready from the cursor on, reading the
//     stream only when the stream buffer has too few ready; false if the input ends first. The
//     cursor and readyend() may move then; the characters between them stay.
//   - giveback() at the end hands what was looked at beyond the cursor back to the stream.
// committext is moveto for a token that is wanted as a string, and linenumber(), columnnumber()
// and offset() tell where the cursor is.
//
// Where the ready characters are: while they can, in the stream buffer's own storage
// ("borrowed"), up to the end of what it holds, so that most tokens are decided and consumed
// without a call. When a token goes on beyond that, its characters are copied into `buffer`
// before the stream buffer is refilled, and what the refill brings is copied in behind them
// in growing pieces, without taking it from the stream, so that the read position can still
// follow the lookahead exactly. Once the cursor has passed the characters that only `buffer`
// holds, the ready characters are borrowed again.
//
// Lines are counted over what was consumed, when a position is asked for and before consumed
// characters are given up, so that consuming costs no look at the characters.
class filereader {
    std::istream* stream;
    // The same stream as its state and buffer holder, kept so that the hot path does not look
    // up the virtual base for each character.
    std::ios* state;
    // Own storage. Consumed characters before the cursor are dead: they are dropped in bulk
    // when the room runs out, so that consuming from a long buffer (the rest of the input
    // after an unclosed comment) costs time in proportion to what is consumed, and the live
    // characters are moved only when at least as many dead ones go.
    std::string buffer;
    // The ready characters, of which [cur, taken) are taken from the stream and [taken, stop)
    // are not yet: those are the stream buffer's from its read position on, or copies of them.
    const char* cur;
    const char* taken;
    const char* stop;
    // The stream buffer that [taken, stop) are in, or copied from; null before the first read.
    std::streambuf* source;
    // Whether the ready characters are in the stream buffer's storage, and where those that
    // only own storage holds end, as an offset.
    bool borrowed;
    std::uint64_t ownend;
    std::string filename;
    // The offset of a ready character at p is base + p's address, wherever they are.
    std::uint64_t base;
    // Lines are counted up to `counted`, which is never beyond the cursor: `line` newlines,
    // the last of which ends at offset `linestart`.
    mutable const char* counted;
    mutable std::uint64_t line;
    mutable std::uint64_t linestart;

    static std::uint64_t address(const char* p) {
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    }
    bool more(std::uint64_t n);
    void borrow(std::streambuf& from);
    void keep();
    void copyready(std::uint64_t k);
    bool refill(std::streambuf& from);
    void takeall();
    void makeroom(std::size_t k);
    void relocate(const char* to);
    void countlines() const;
    [[noreturn]] static void fail(const char* message);

  public:
    // Which bytes continue a run, indexed by the byte as an unsigned char.
    using charset = std::array<bool, 256>;

    filereader(std::istream* stream, const std::string& filename);
    filereader(filereader&& other) noexcept;
    filereader& operator=(filereader&& other) noexcept;
    filereader(const filereader&) = delete;
    filereader& operator=(const filereader&) = delete;

    // The next character not consumed, and the end of those ready to look at.
    const char* cursor() const { return cur; }
    const char* readyend() const { return stop; }
    std::uint64_t ready() const { return static_cast<std::uint64_t>(stop - cur); }

    // The tokenizer calls these once per token; they stay inline.
    void moveto(const char* next, const char* looked) {
        cur = next;
        if (looked > taken) {
            detail::readyarea::bump(*source, static_cast<int>(looked - taken));
            taken = looked;
        }
    }
    bool extend(std::uint64_t n) { return ready() >= n || more(n); }

    // Consumes the next n ready characters, as moveto(cursor() + n, ...) does, and hands them
    // over as a string. A text of at least longtext characters that fills the reader's own
    // storage becomes that string, without a copy, so that a token of any length is held once.
    static constexpr std::uint64_t longtext = 4096;
    std::string committext(std::uint64_t n);

    // Gives what was looked at beyond the cursor back to the stream, where the stream buffer
    // can seek back (a file's can, a pipe's cannot); the stream then goes on at the cursor,
    // and nothing is ready. False if the stream could not take them back: everything is then
    // as it was.
    bool giveback();

    // Where the cursor is: lines and columns, both counted from 0, and the offset.
    std::uint64_t linenumber() const {
        countlines();
        return line;
    }
    std::uint64_t columnnumber() const {
        countlines();
        return offset() - linestart;
    }
    std::uint64_t offset() const { return base + address(cur); }
    // The offset of a ready character, or of the end of those ready.
    std::uint64_t offsetat(const char* p) const { return base + address(p); }
    // How many characters were looked at beyond the cursor: taken from the stream and not
    // consumed.
    std::uint64_t held() const { return static_cast<std::uint64_t>(taken - cur); }

    bool good() const;
    bool eof() const;
    void print(std::ostream& out) const;
};

std::ostream& operator<<(std::ostream& out, const filereader& r);

} // namespace modal

#endif
