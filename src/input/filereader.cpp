#include "filereader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <utility>

namespace modal {

namespace {

using traits = std::istream::traits_type;

char hex(unsigned v) {
    return static_cast<char>(v <= 9 ? '0' + v : 'A' + (v - 10));
}

// Takes one character straight from the stream's buffer: the stream's own single-character
// read would flush the tied output stream on every call. Output only has to be out before the
// program may wait for input, that is, when the stream buffer has nothing ready.
inline traits::int_type takeone(std::ios& stream, std::streambuf& source, bool& broken) {
    try {
        if (source.in_avail() <= 0) {
            if (std::ostream* tied = stream.tie()) tied->flush();
        }
        return source.sbumpc();
    } catch (...) {
        broken = true;
        return traits::eof();
    }
}

// Called outside the handler above: a stream that is told to throw on a bad state does so
// here, as its own read would.
void ended(std::ios& stream, bool broken) {
    stream.setstate(broken ? std::ios::badbit : std::ios::eofbit | std::ios::failbit);
}

} // namespace

filereader::filereader(std::istream* stream, const std::string& filename)
    : stream(stream), state(stream), head(buffer.data()), count(0), borrowed(false),
      filename(filename), committed(0), line(0), linestart(0), cur(nullptr), stop(nullptr),
      lender(nullptr) {}

filereader::filereader(filereader&& other) noexcept
    : stream(nullptr), state(nullptr), head(buffer.data()), count(0), borrowed(false), committed(0),
      line(0), linestart(0), cur(nullptr), stop(nullptr), lender(nullptr) {
    *this = std::move(other);
}

filereader& filereader::operator=(filereader&& other) noexcept {
    if (this == &other) return *this;
    // A cursor into own storage would not move with it.
    other.settle();
    // Own characters are found again by their offset: a short string's storage moves with it.
    std::size_t offset =
        other.borrowed ? 0 : static_cast<std::size_t>(other.head - other.buffer.data());
    stream = other.stream;
    state = other.state;
    buffer = std::move(other.buffer);
    head = other.borrowed ? other.head : buffer.data() + offset;
    count = other.count;
    borrowed = other.borrowed;
    filename = std::move(other.filename);
    committed = other.committed;
    line = other.line;
    linestart = other.linestart;
    cur = nullptr;
    stop = nullptr;
    lender = nullptr;
    other.stream = nullptr;
    other.state = nullptr;
    other.buffer.clear();
    other.head = other.buffer.data();
    other.count = 0;
    other.borrowed = false;
    other.filename.clear();
    other.committed = 0;
    other.line = 0;
    other.linestart = 0;
    return *this;
}

void filereader::lend() {
    if (cur != nullptr || (count > 0 && !borrowed)) return;
    std::streambuf* source = readysource();
    if (source == nullptr) return;
    char* ready = detail::readyarea::next(*source);
    char* last = detail::readyarea::last(*source);
    // Borrowed characters are held only up to the read position, and nothing else holds them.
    char* from = count == 0 ? ready : head + count == ready ? head : nullptr;
    if (from == nullptr || ready == last) return;
    cur = from;
    // A string's stream buffer may hold more than an int counts, and the read position follows
    // the cursor by int steps.
    constexpr std::size_t most = std::numeric_limits<int>::max();
    stop = static_cast<std::size_t>(last - from) > most ? from + most : last;
    lender = source;
    committed -= address(cur);
}

void filereader::settle() {
    if (cur == nullptr) return;
    committed += address(cur);
    head = cur;
    count = static_cast<std::size_t>(detail::readyarea::next(*lender) - cur);
    borrowed = true;
    cur = nullptr;
    stop = nullptr;
    lender = nullptr;
}

void filereader::fail(const char* message) {
    throw std::runtime_error(message);
}

// Copies borrowed characters into the own storage.
void filereader::keep() {
    if (!borrowed) return;
    const char* from = head;
    std::size_t n = count;
    borrowed = false;
    head = buffer.data();
    count = 0;
    makeroom(n);
    std::memcpy(head, from, n);
    count = n;
}

// Room for k more characters after the live ones. Dropping the dead characters moves the
// live ones, so that is done only when at least as many dead ones go: every character is then
// moved at most as often as it is read. The string doubles its storage by itself when it must;
// only what is needed, and a little more, is written, so that the untouched rest of a grown
// storage takes no memory.
void filereader::makeroom(std::size_t k) {
    std::size_t dead = static_cast<std::size_t>(head - buffer.data());
    if (buffer.size() >= dead + count + k) return;
    if (dead > 0 && dead >= count) {
        std::memmove(buffer.data(), head, count);
        head = buffer.data();
        dead = 0;
        if (buffer.size() >= count + k) return;
    }
    constexpr std::size_t ahead = 4096;
    std::size_t need = dead + count + k;
    buffer.resize(std::max(need, std::min(buffer.capacity(), need + ahead)));
    head = buffer.data() + dead;
}

bool filereader::fill(std::uint64_t n) {
    if (state == nullptr || !state->good()) return false;
    std::streambuf* source = state->rdbuf();
    if (source == nullptr) {
        state->setstate(std::ios::badbit);
        return false;
    }
    // A read below may refill the stream buffer, over the characters borrowed from it.
    keep();
    while (count < n) {
        makeroom(1);
        bool broken = false;
        traits::int_type c = takeone(*state, *source, broken);
        if (traits::eq_int_type(c, traits::eof())) {
            ended(*state, broken);
            return false;
        }
        head[count++] = traits::to_char_type(c);
    }
    return true;
}

void filereader::countlonglines(const char* p, std::size_t n) {
    const char* from = p;
    const char* last = p + n;
    while (const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(last - p))) {
        ++line;
        p = static_cast<const char*>(newline) + 1;
        linestart = committed + static_cast<std::uint64_t>(p - from);
    }
}

std::string filereader::committext(std::uint64_t n) {
    if (n > count) fail("filereader: commit beyond buffer");
    // A short text, or one with more than a lookahead behind it, is copied: that costs less
    // than handing over the storage and copying what is behind.
    constexpr std::uint64_t lookahead = 64;
    if (borrowed || n < longtext || count - n > lookahead) {
        std::string text(head, static_cast<std::size_t>(n));
        commit(n);
        return text;
    }
    countlines(head, static_cast<std::size_t>(n));
    committed += n;
    std::string rest(head + n, static_cast<std::size_t>(count - n));
    std::size_t dead = static_cast<std::size_t>(head - buffer.data());
    if (dead > 0) std::memmove(buffer.data(), head, static_cast<std::size_t>(n));
    buffer.resize(static_cast<std::size_t>(n));
    std::string text = std::move(buffer);
    buffer = std::move(rest);
    head = buffer.data();
    count = buffer.size();
    return text;
}

bool filereader::giveback() {
    std::streambuf* source = state != nullptr ? state->rdbuf() : nullptr;
    if (source == nullptr) return false;
    const std::streampos failed(std::streamoff(-1));
    if (source->pubseekoff(-static_cast<std::streamoff>(count), std::ios::cur, std::ios::in) ==
        failed)
        return false;
    buffer.clear();
    head = buffer.data();
    count = 0;
    borrowed = false;
    return true;
}

bool filereader::good() const {
    return stream != nullptr && stream->good();
}

bool filereader::eof() const {
    return stream != nullptr && stream->eof();
}

void filereader::print(std::ostream& out) const {
    if (stream == nullptr) {
        out << "filereader( nofile )";
        return;
    }
    out << "filereader( " << filename << ", " << line << ", " << columnnumber() << " ) : ";
    // What it holds: while a cursor is lent, from the cursor to what was looked at.
    const char* from = cur != nullptr ? cur : head;
    const std::size_t n =
        cur == nullptr ? count : static_cast<std::size_t>(detail::readyarea::next(*lender) - cur);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(from[i]);
        if (std::isprint(c))
            out << static_cast<char>(c);
        else
            out << '{' << hex(c >> 4) << hex(c & 0x0F) << '}';
    }
    if (stream->eof())
        out << " (end of file)";
    else if (!stream->good())
        out << "(file is not good)";
    out << '\n';
}

std::ostream& operator<<(std::ostream& out, const filereader& r) {
    r.print(out);
    return out;
}

} // namespace modal
