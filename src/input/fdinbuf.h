#ifndef MODALREPL_FDINBUF_H
#define MODALREPL_FDINBUF_H

#include "fdoutbuf.h"

#include <cstddef>
#include <ios>
#include <memory>
#include <streambuf>

namespace modal {

// A stream buffer that reads from a file descriptor, as much as one read gives, so that an
// interactive input is taken as it comes. A read that would block, on a non-blocking
// descriptor with nothing yet, waits for input. A read error ends the input as its end does
// and is remembered for the owner to report. Reading also stops once a given output has
// failed: nothing read after that could be shown. Seeking gives the characters that were read
// ahead back to a seekable descriptor.
class fdinbuf : public std::streambuf {
    int fd;
    const fdoutbuf* output;
    std::size_t size;
    std::unique_ptr<char[]> storage;
    int error;

  public:
    explicit fdinbuf(int fd, const fdoutbuf* output = nullptr,
                     std::size_t size = std::size_t{1} << 16);
    fdinbuf(const fdinbuf&) = delete;
    fdinbuf& operator=(const fdinbuf&) = delete;

    // The errno value of the read that failed, or 0 while no read has failed.
    int failure() const { return error; }

    // One read of at most n characters into `to`, the way this buffer reads: a descriptor that
    // has nothing yet is waited for, an interrupted read is tried again. Returns the count read,
    // 0 at the end of the input, or -1 with the errno value in `failed`.
    static std::ptrdiff_t readonce(int fd, char* to, std::size_t n, int& failed);

  protected:
    int_type underflow() override;
    // 1 when a read would not wait, 0 when it might: a reader flushes its output then.
    std::streamsize showmanyc() override;
    // Moves the descriptor's offset, counted from the next unread character, and drops what
    // was read ahead; -1 and no change where the descriptor cannot seek (a pipe, a terminal).
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
};

} // namespace modal

#endif
