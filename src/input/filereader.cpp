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

// Has the stream buffer hold a character ready, reading if it has none, without taking it.
// Not through the stream: its own read would flush the tied output stream on every call.
// Output only has to be out before the program may wait for input, that is, when the stream
// buffer has nothing ready.
inline traits::int_type readahead(std::ios& stream, std::streambuf& source, bool& broken) {
    try {
        if (source.in_avail() <= 0) {
            if (std::ostream* tied = stream.tie()) tied->flush();
        }
        return source.sgetc();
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
    : stream(stream), state(stream), cur(buffer.data()), taken(cur), stop(cur), source(nullptr),
      borrowed(false), ownend(0), filename(filename), base(0 - address(cur)), counted(cur), line(0),
      linestart(0) {}

filereader::filereader(filereader&& other) noexcept
    : stream(nullptr), state(nullptr), cur(buffer.data()), taken(cur), stop(cur), source(nullptr),
      borrowed(false), ownend(0), base(0 - address(cur)), counted(cur), line(0), linestart(0) {
    *this = std::move(other);
}

filereader& filereader::operator=(filereader&& other) noexcept {
    if (this == &other) return *this;
    other.countlines();
    const std::uint64_t at = other.offset();
    // Own characters are found again by their place: a short string's storage moves with it.
    const std::size_t from =
        other.borrowed ? 0 : static_cast<std::size_t>(other.cur - other.buffer.data());
    const std::size_t held = static_cast<std::size_t>(other.taken - other.cur);
    const std::size_t ready = static_cast<std::size_t>(other.stop - other.cur);
    stream = other.stream;
    state = other.state;
    buffer = std::move(other.buffer);
    cur = other.borrowed ? other.cur : buffer.data() + from;
    taken = cur + held;
    stop = cur + ready;
    source = other.source;
    borrowed = other.borrowed;
    ownend = other.ownend;
    filename = std::move(other.filename);
    base = at - address(cur);
    counted = cur;
    line = other.line;
    linestart = other.linestart;
    other.stream = nullptr;
    other.state = nullptr;
    other.buffer.clear();
    other.cur = other.taken = other.stop = other.counted = other.buffer.data();
    other.source = nullptr;
    other.borrowed = false;
    other.ownend = 0;
    other.filename.clear();
    other.base = 0 - address(other.cur);
    other.line = 0;
    other.linestart = 0;
    return *this;
}

void filereader::fail(const char* message) {
    throw std::runtime_error(message);
}

// Counts the newlines that the cursor has passed since they were last counted.
void filereader::countlines() const {
    const char* p = counted;
    while (const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(cur - p))) {
        ++line;
        p = static_cast<const char*>(newline) + 1;
        linestart = offsetat(p);
    }
    counted = cur;
}

// The ready characters start at `to` from now on, where their copy is; nothing is counted
// between `counted` and the cursor.
void filereader::relocate(const char* to) {
    const std::uint64_t at = offset();
    const std::size_t held = static_cast<std::size_t>(taken - cur);
    const std::size_t ready = static_cast<std::size_t>(stop - cur);
    cur = to;
    taken = to + held;
    stop = to + ready;
    base = at - address(to);
    counted = to;
}

// The ready characters in own storage, none of which only it holds, are found again in the
// stream buffer: those taken end at its read position.
void filereader::borrow(std::streambuf& from) {
    relocate(detail::readyarea::next(from) - (taken - cur));
    buffer.clear();
    source = &from;
    borrowed = true;
}

// The borrowed characters are copied into own storage, before the stream buffer is refilled.
void filereader::keep() {
    const char* from = cur;
    const std::size_t live = static_cast<std::size_t>(stop - cur);
    const std::size_t held = static_cast<std::size_t>(taken - cur);
    const std::uint64_t at = offset();
    borrowed = false;
    buffer.clear();
    cur = taken = stop = counted = buffer.data();
    base = at - address(cur);
    makeroom(live);
    std::memcpy(buffer.data(), from, live);
    taken = cur + held;
    stop = cur + live;
    ownend = offsetat(stop);
}

// Copies k more of the stream buffer's ready characters behind the ready ones in own storage,
// without taking them from it.
void filereader::copyready(std::uint64_t k) {
    const char* from = detail::readyarea::next(*source) + (stop - taken);
    makeroom(static_cast<std::size_t>(k));
    char* to = buffer.data() + (stop - buffer.data());
    std::memcpy(to, from, static_cast<std::size_t>(k));
    stop = to + k;
}

// Takes the characters that were copied from the stream buffer without taking them.
void filereader::takeall() {
    constexpr std::ptrdiff_t most = std::numeric_limits<int>::max();
    while (stop > taken) {
        const std::ptrdiff_t k = std::min(stop - taken, most);
        detail::readyarea::bump(*source, static_cast<int>(k));
        taken += k;
    }
}

// Has the stream buffer, which has nothing ready, read more. False at the end of the input.
bool filereader::refill(std::streambuf& from) {
    bool broken = false;
    if (traits::eq_int_type(readahead(*state, from, broken), traits::eof())) {
        ended(*state, broken);
        return false;
    }
    return true;
}

// Room in own storage for k more characters behind the ready ones. Dropping the dead
// characters moves the live ones, so that is done only when at least as many dead ones go:
// every character is then moved at most as often as it is read. The string doubles its storage
// by itself when it must; only what is needed, and a little more, is written, so that the
// untouched rest of a grown storage takes no memory.
void filereader::makeroom(std::size_t k) {
    std::size_t dead = static_cast<std::size_t>(cur - buffer.data());
    const std::size_t live = static_cast<std::size_t>(stop - cur);
    if (buffer.size() >= dead + live + k) return;
    if (dead > 0 && dead >= live) {
        std::memmove(buffer.data(), cur, live);
        relocate(buffer.data());
        dead = 0;
        if (buffer.size() >= live + k) return;
    }
    constexpr std::size_t ahead = 4096;
    const std::size_t need = dead + live + k;
    buffer.resize(std::max(need, std::min(buffer.capacity(), need + ahead)));
    relocate(buffer.data() + dead);
}

// Fewer than n characters are ready. Borrowed, they stay where they are until the stream
// buffer must be refilled; they are then copied into own storage, behind which what it has
// ready is copied in pieces that grow with what is ready, so that a long token is copied a
// bounded number of times per character. The consumed characters are counted for their lines
// first, since they may go.
bool filereader::more(std::uint64_t n) {
    if (state == nullptr || !state->good()) return false;
    std::streambuf* from = state->rdbuf();
    if (from == nullptr) {
        state->setstate(std::ios::badbit);
        return false;
    }
    countlines();
    constexpr std::uint64_t most = std::numeric_limits<int>::max();
    for (;;) {
        if (!borrowed && offset() >= ownend) borrow(*from);
        if (borrowed) {
            // The read position follows the cursor by int steps, and a string's stream buffer
            // may hold more than an int counts.
            const auto last = static_cast<std::uint64_t>(detail::readyarea::last(*from) - taken);
            stop = taken + std::min(last, most);
            if (ready() >= n) return true;
            if (cur == stop) {
                if (!refill(*from)) return false;
                relocate(detail::readyarea::next(*from));
                continue;
            }
            keep();
        }
        const auto beyond = static_cast<std::uint64_t>(
            detail::readyarea::last(*source) - detail::readyarea::next(*source) - (stop - taken));
        if (beyond > 0) {
            copyready(std::min({beyond, std::max(n - ready(), ready()), most}));
        } else {
            takeall();
            if (!refill(*from)) return false;
            ownend = offsetat(stop);
        }
        if (ready() >= n) return true;
    }
}

std::string filereader::committext(std::uint64_t n) {
    if (n > ready()) fail("filereader: commit beyond what is ready");
    // A short text, or one with more than a lookahead behind it, is copied: that costs less
    // than handing over the storage and copying what is behind.
    constexpr std::uint64_t lookahead = 64;
    const char* from = cur;
    moveto(cur + n, cur + n);
    if (borrowed || n < longtext || ready() > lookahead)
        return std::string(from, static_cast<std::size_t>(n));
    countlines();
    const std::uint64_t at = offset();
    const std::size_t held = static_cast<std::size_t>(taken - cur);
    std::string rest(cur, static_cast<std::size_t>(ready()));
    if (from != buffer.data()) std::memmove(buffer.data(), from, static_cast<std::size_t>(n));
    buffer.resize(static_cast<std::size_t>(n));
    std::string text = std::move(buffer);
    buffer = std::move(rest);
    cur = buffer.data();
    taken = cur + held;
    stop = cur + buffer.size();
    base = at - address(cur);
    counted = cur;
    return text;
}

bool filereader::giveback() {
    std::streambuf* source = state != nullptr ? state->rdbuf() : nullptr;
    if (source == nullptr) return false;
    const std::streampos failed(std::streamoff(-1));
    if (source->pubseekoff(-static_cast<std::streamoff>(held()), std::ios::cur, std::ios::in) ==
        failed)
        return false;
    countlines();
    borrowed = false;
    buffer.clear();
    stop = taken = cur;
    relocate(buffer.data());
    ownend = offset();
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
    out << "filereader( " << filename << ", " << linenumber() << ", " << columnnumber() << " ) : ";
    for (const char* p = cur; p != taken; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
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
