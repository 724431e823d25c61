/*
 * Feeds a stream from a descriptor through one block of storage. The get area stays empty until
 * underflow fills it with a single readonce, and a successful seek empties it again. A failed read
 * leaves its errno in error, which a seek does not clear; from then on underflow refuses to refill
 * and showmanyc returns -1.
 */
#include "fdinbuf.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace modal {

fdinbuf::fdinbuf(int fd, const fdoutbuf* output, std::size_t size)
    : fd(fd), output(output), size(size), storage(new char[size]), error(0) {
    setg(storage.get(), storage.get(), storage.get());
}

std::ptrdiff_t fdinbuf::readonce(int fd, char* to, std::size_t n, int& failed) {
    for (;;) {
        ssize_t got = ::read(fd, to, n);
        if (got >= 0) return got;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd, POLLIN, 0};
            // Waits without a time limit; whether poll succeeds or is interrupted, the loop goes
            // back to read, which gives the actual outcome.
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) {
                failed = errno;
                return -1;
            }
        } else if (errno != EINTR) {
            failed = errno;
            return -1;
        }
    }
}

fdinbuf::int_type fdinbuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (error != 0 || (output != nullptr && output->failure() != 0)) return traits_type::eof();
    std::ptrdiff_t n = readonce(fd, storage.get(), size, error);
    // A count of 0 leaves error at 0, so a later call reads the descriptor again.
    if (n <= 0) return traits_type::eof();
    setg(storage.get(), storage.get(), storage.get() + n);
    return traits_type::to_int_type(*gptr());
}

std::streamsize fdinbuf::showmanyc() {
    if (error != 0 || (output != nullptr && output->failure() != 0)) return -1;
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0 ? 1 : 0;
}

fdinbuf::pos_type fdinbuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                   std::ios_base::openmode which) {
    if ((which & std::ios_base::in) == 0) return pos_type(off_type(-1));
    int whence = SEEK_SET;
    if (dir == std::ios_base::cur) {
        // The descriptor is ahead of the stream by what is read but not yet taken.
        off -= egptr() - gptr();
        // With 10 characters read and 4 taken, an offset of 0 becomes -6, which lands on the
        // fifth.
        whence = SEEK_CUR;
    } else if (dir == std::ios_base::end) {
        whence = SEEK_END;
    }
    off_t at = ::lseek(fd, static_cast<off_t>(off), whence);
    if (at < 0) return pos_type(off_type(-1));
    // The emptied get area makes the next read go through underflow, at the new offset.
    setg(storage.get(), storage.get(), storage.get());
    return pos_type(static_cast<off_type>(at));
}

fdinbuf::pos_type fdinbuf::seekpos(pos_type pos, std::ios_base::openmode which) {
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

} // namespace modal
