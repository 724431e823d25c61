#ifndef MODALREPL_FDOUTBUF_H
#define MODALREPL_FDOUTBUF_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <streambuf>

namespace modal {

// A stream buffer that writes to a file descriptor. A write that would block waits until the
// descriptor takes more, so a non-blocking descriptor loses nothing. The first write that
// fails is remembered, and everything after it is dropped: the stream goes bad at once, and
// its owner reports the failure once, when it is done.
class fdoutbuf final : public std::streambuf {
    int fd;
    std::size_t size;
    std::unique_ptr<char[]> storage;
    int error;
    std::uint64_t sent = 0;
    std::uint64_t allowed = UINT64_MAX;
    bool stopped = false;

    bool send(const char* p, std::size_t n);
    bool drain();
    bool append(const char* s, std::size_t n, bool inplace);

  public:
    explicit fdoutbuf(int fd, std::size_t size = std::size_t{1} << 16);
    // Writes what is pending; a failure then is only remembered.
    ~fdoutbuf() override;
    fdoutbuf(const fdoutbuf&) = delete;
    fdoutbuf& operator=(const fdoutbuf&) = delete;

    // The errno value of the write that failed, or 0 while every write has succeeded.
    int failure() const { return error; }

    // Lets no more than `bytes` out in all: the write that would pass them sends what fits and
    // fails, with EFBIG and overran() true, as if the descriptor had refused the rest.
    void limit(std::uint64_t bytes) { allowed = bytes; }
    std::uint64_t limit() const { return allowed; }
    bool overran() const { return stopped; }

    // For a writer that builds its text in place (textsink): the storage goes on for `past`
    // bytes after the end of the buffer, and next() is where the text after what is pending
    // goes, with room for at least that much. take(end) takes the text from next() to `end`
    // just as xsputn would take it from elsewhere, so that a write fails where it did: false
    // if the output has failed. next() has moved after it.
    static constexpr std::size_t past = 1024;
    char* next() const { return pptr(); }
    bool take(char* end) {
        if (end == pptr()) return true;
        return error == 0 && append(pptr(), static_cast<std::size_t>(end - pptr()), true);
    }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;
};

} // namespace modal

#endif
