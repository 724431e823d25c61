#include "fdoutbuf.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace modal {

fdoutbuf::fdoutbuf(int fd, std::size_t size)
    : fd(fd), size(size), storage(new char[size + past]), error(0) {
    setp(storage.get(), storage.get() + size);
}

fdoutbuf::~fdoutbuf() {
    drain();
}

// Writes everything or fails. A descriptor that is full for now is waited for.
bool fdoutbuf::send(const char* p, std::size_t n) {
    const bool fits = n <= allowed - sent;
    if (!fits) n = static_cast<std::size_t>(allowed - sent);
    while (n > 0 && error == 0) {
        ssize_t written = ::write(fd, p, n);
        if (written > 0) {
            p += written;
            n -= static_cast<std::size_t>(written);
            sent += static_cast<std::uint64_t>(written);
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) error = errno;
        } else if (written < 0 && errno != EINTR) {
            error = errno;
        }
    }
    if (!fits && error == 0) {
        error = EFBIG;
        stopped = true;
    }
    return error == 0;
}

// Writes what is pending. After a failure nothing is taken any more: every later write
// reaches overflow or xsputn, which refuse it, so the stream goes bad at its next output.
bool fdoutbuf::drain() {
    bool sent = send(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    if (sent)
        setp(storage.get(), storage.get() + size);
    else
        setp(nullptr, nullptr);
    return sent;
}

fdoutbuf::int_type fdoutbuf::overflow(int_type c) {
    if (error != 0 || !drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

// A text that would fill the buffer anyway goes out straight from where it is, after what is
// pending: a long name is not copied. A text that is where it goes already (`inplace`, from
// take) stays there unless the buffer has no room for it.
bool fdoutbuf::append(const char* s, std::size_t n, bool inplace) {
    if (n > static_cast<std::size_t>(epptr() - pptr())) {
        if (!drain()) return false;
        if (n >= size) return send(s, n);
        // A stretch as long as half the buffer may overlap the start that it moves to.
        if (inplace) std::memmove(pptr(), s, n);
    }
    if (!inplace) std::memcpy(pptr(), s, n);
    pbump(static_cast<int>(n));
    return true;
}

std::streamsize fdoutbuf::xsputn(const char* s, std::streamsize n) {
    if (error != 0 || n <= 0) return 0;
    return append(s, static_cast<std::size_t>(n), false) ? n : 0;
}

int fdoutbuf::sync() {
    return error == 0 && drain() ? 0 : -1;
}

} // namespace modal
