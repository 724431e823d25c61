#include "filereader.h"

#include <cctype>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <utility>

namespace {

// Below this many dead characters moving the live ones down is not worth a call.
constexpr std::size_t compactfrom = 4096;

char hex(unsigned v) {
    return static_cast<char>(v <= 9 ? '0' + v : 'A' + (v - 10));
}

} // namespace

filereader::filereader(std::istream* stream, const std::string& filename)
    : stream(stream), start(0), filename(filename), line(0), column(0) {}

filereader::filereader(filereader&& other) noexcept
    : stream(other.stream), buffer(std::move(other.buffer)), start(other.start),
      filename(std::move(other.filename)), line(other.line), column(other.column) {
    other.stream = nullptr;
    other.buffer.clear();
    other.start = 0;
    other.filename.clear();
    other.line = 0;
    other.column = 0;
}

filereader& filereader::operator=(filereader&& other) noexcept {
    if (this == &other) return *this;
    stream = other.stream;
    buffer = std::move(other.buffer);
    start = other.start;
    filename = std::move(other.filename);
    line = other.line;
    column = other.column;
    other.stream = nullptr;
    other.buffer.clear();
    other.start = 0;
    other.filename.clear();
    other.line = 0;
    other.column = 0;
    return *this;
}

void filereader::fail(const char* message) {
    throw std::runtime_error(message);
}

// Takes characters straight from the stream's buffer: the stream's own single-character read
// would flush the tied output stream on every call. Output only has to be out before the
// program may wait for input, that is, when the stream buffer has nothing ready.
bool filereader::fill(std::uint64_t n) {
    using traits = std::istream::traits_type;
    if (stream == nullptr || !stream->good()) return false;
    std::streambuf* source = stream->rdbuf();
    if (source == nullptr) {
        stream->setstate(std::ios::badbit);
        return false;
    }
    while (buffered() < n) {
        traits::int_type c;
        bool broken = false;
        try {
            if (source->in_avail() <= 0) {
                if (std::ostream* tied = stream->tie()) tied->flush();
            }
            c = source->sbumpc();
        } catch (...) {
            c = traits::eof();
            broken = true;
        }
        // Set outside the handler: a stream that is told to throw on a bad state does so
        // here, as its own read would.
        if (traits::eq_int_type(c, traits::eof())) {
            stream->setstate(broken ? std::ios::badbit : std::ios::eofbit | std::ios::failbit);
            return false;
        }
        buffer.push_back(traits::to_char_type(c));
    }
    return true;
}

std::string_view filereader::view(std::uint64_t n) const {
    if (n > buffered()) fail("filereader: view outside of buffer");
    return std::string_view(buffer.data() + start, n);
}

void filereader::commit(std::uint64_t n) {
    if (n > buffered()) fail("filereader: commit beyond buffer");
    const char* p = buffer.data() + start;
    const char* end = p + n;
    // Tokens are short: a plain loop beats a library call for them.
    if (n <= 32) {
        for (; p != end; ++p) {
            if (*p == '\n') {
                ++line;
                column = 0;
            } else {
                ++column;
            }
        }
    } else {
        while (const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            ++line;
            column = 0;
            p = static_cast<const char*>(newline) + 1;
        }
        column += static_cast<std::uint64_t>(end - p);
    }
    start += n;
    if (start == buffer.size()) {
        buffer.clear();
        start = 0;
    } else if (start >= compactfrom && start >= buffer.size() - start) {
        buffer.erase(0, start);
        start = 0;
    }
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
    out << "filereader( " << filename << ", " << line << ", " << column << " ) : ";
    for (std::size_t i = start; i < buffer.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(buffer[i]);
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
