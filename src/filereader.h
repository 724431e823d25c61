#ifndef MODALREPL_FILEREADER_H
#define MODALREPL_FILEREADER_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <istream>
#include <string>
#include <string_view>

// Buffers characters of an input stream on demand, until the tokenizer has decided how many
// of them form the next token, and counts lines and columns of what it consumed.
class filereader {
    std::istream* stream;
    std::string buffer;
    // Committed characters before this offset in buffer are dead. They are dropped in bulk
    // once they make up half of it (and a few kilobytes), so that committing from a long
    // buffer (the rest of the input after an unclosed comment) costs time in proportion to
    // what is committed.
    std::size_t start;
    std::string filename;
    std::uint64_t line;
    std::uint64_t column;

    std::uint64_t buffered() const { return buffer.size() - start; }
    bool fill(std::uint64_t n);
    [[noreturn]] static void fail(const char* message);

  public:
    filereader(std::istream* stream, const std::string& filename);
    filereader(filereader&& other) noexcept;
    filereader& operator=(filereader&& other) noexcept;
    filereader(const filereader&) = delete;
    filereader& operator=(const filereader&) = delete;

    // The tokenizer calls these two once per character it looks at; they stay inline.
    bool has(std::uint64_t n) { return buffered() >= n || fill(n); }
    char peek(std::uint64_t i) const {
        if (i >= buffered()) fail("filereader: peek outside of buffer");
        return buffer[start + i];
    }
    std::string_view view(std::uint64_t n) const;
    void commit(std::uint64_t n);

    bool good() const;
    bool eof() const;
    void print(std::ostream& out) const;
};

std::ostream& operator<<(std::ostream& out, const filereader& r);

#endif
