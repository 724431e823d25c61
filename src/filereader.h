#ifndef MODALREPL_FILEREADER_H
#define MODALREPL_FILEREADER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

// Buffers characters of an input stream on demand, until the tokenizer has decided how many
// of them form the next token, and counts lines and columns of what it consumed.
class filereader {
    std::istream* stream;
    // The same stream as its state and buffer holder, kept so that the hot path does not look
    // up the virtual base for each character.
    std::ios* state;
    // The characters in [start, end) are read and not yet committed; the rest of buffer is
    // room. Committed characters before start are dead: they are dropped in bulk when the
    // room runs out, so that committing from a long buffer (the rest of the input after an
    // unclosed comment) costs time in proportion to what is committed, and the live
    // characters are moved only when at least as many dead ones go.
    std::string buffer;
    std::size_t start;
    std::size_t end;
    std::string filename;
    std::uint64_t line;
    std::uint64_t column;

    std::uint64_t buffered() const { return end - start; }
    bool fill(std::uint64_t n);
    bool more();
    void makeroom();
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
    bool has(std::uint64_t n) {
        return buffered() >= n || (n == buffered() + 1 ? more() : fill(n));
    }
    char peek(std::uint64_t i) const {
        if (i >= buffered()) fail("filereader: peek outside of buffer");
        return buffer[start + i];
    }
    std::string_view view(std::uint64_t n) const {
        if (n > buffered()) fail("filereader: view outside of buffer");
        return std::string_view(buffer.data() + start, n);
    }
    void commit(std::uint64_t n) {
        if (n > buffered()) fail("filereader: commit beyond buffer");
        countlines(buffer.data() + start, n);
        start += n;
        if (start == end) start = end = 0;
    }

    // The first position from i on whose character is not in fits, or where the input ends:
    // the same answer, from the same characters taken from the stream, as asking has(k + 1)
    // and peek(k) for k = i, i + 1, ... until one of them says no, in one call.
    std::uint64_t runend(std::uint64_t i, const charset& fits) {
        for (;; ++i) {
            if (i >= buffered() && !(i == buffered() ? more() : fill(i + 1))) return i;
            if (!fits[static_cast<unsigned char>(buffer[start + i])]) return i;
        }
    }

    bool good() const;
    bool eof() const;
    void print(std::ostream& out) const;
};

std::ostream& operator<<(std::ostream& out, const filereader& r);

// One character more, as has(buffered() + 1) would take it, without a call while the stream
// has characters ready and the buffer has room; everything else is left to fill.
inline bool filereader::more() {
    using traits = std::istream::traits_type;
    std::streambuf* source;
    if (end == buffer.size() || state == nullptr || !state->good() ||
        (source = state->rdbuf()) == nullptr)
        return fill(buffered() + 1);
    traits::int_type c;
    bool broken = false;
    try {
        if (source->in_avail() <= 0) {
            if (std::ostream* tied = state->tie()) tied->flush();
        }
        c = source->sbumpc();
    } catch (...) {
        c = traits::eof();
        broken = true;
    }
    // Set outside the handler: a stream that is told to throw on a bad state does so here,
    // as its own read would.
    if (traits::eq_int_type(c, traits::eof())) {
        state->setstate(broken ? std::ios::badbit : std::ios::eofbit | std::ios::failbit);
        return false;
    }
    buffer[end++] = traits::to_char_type(c);
    return true;
}

// Tokens are short: a plain loop beats a library call for them.
inline void filereader::countlines(const char* p, std::size_t n) {
    if (n > 32) {
        countlonglines(p, n);
        return;
    }
    for (const char* q = p; q != p + n; ++q) {
        if (*q == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
}

#endif
