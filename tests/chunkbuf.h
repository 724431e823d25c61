#ifndef MODALREPL_TESTS_CHUNKBUF_H
#define MODALREPL_TESTS_CHUNKBUF_H

#include <algorithm>
#include <functional>
#include <streambuf>
#include <string>
#include <utility>

// Serves a text in chunks and tells how many characters have been taken from it, so that a
// test sees exactly how far the reader has read.
class chunkbuf : public std::streambuf {
    std::string text;
    std::size_t chunk;
    std::size_t served = 0;

  public:
    int underflows = 0;
    std::function<void()> onunderflow;

    explicit chunkbuf(std::string t, std::size_t chunksize = 1)
        : text(std::move(t)), chunk(chunksize) {}

    std::size_t taken() const { return served - static_cast<std::size_t>(egptr() - gptr()); }

  protected:
    int_type underflow() override {
        ++underflows;
        if (onunderflow) onunderflow();
        if (served >= text.size()) return traits_type::eof();
        std::size_t n = std::min(chunk, text.size() - served);
        char* p = text.data() + served;
        setg(p, p, p + n);
        served += n;
        return traits_type::to_int_type(*p);
    }
};

#endif
