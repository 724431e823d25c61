#ifndef MODALREPL_FILEREADER_H
#define MODALREPL_FILEREADER_H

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
    std::string filename;
    std::uint64_t line;
    std::uint64_t column;

  public:
    filereader(std::istream* stream, const std::string& filename);
    filereader(filereader&& other) noexcept;
    filereader& operator=(filereader&& other) noexcept;
    filereader(const filereader&) = delete;
    filereader& operator=(const filereader&) = delete;

    bool has(std::uint64_t n);
    char peek(std::uint64_t i) const;
    std::string_view view(std::uint64_t n) const;
    void commit(std::uint64_t n);

    bool good() const;
    bool eof() const;
    void print(std::ostream& out) const;
};

std::ostream& operator<<(std::ostream& out, const filereader& r);

#endif
