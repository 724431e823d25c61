#ifndef MODALREPL_TESTSUPPORT_CHUNKBUF_H
#define MODALREPL_TESTSUPPORT_CHUNKBUF_H

#include <algorithm>
#include <functional>
#include <streambuf>
#include <string>
#include <utility>

// Serves a text in chunks and tells how many characters have been taken from it, so that a
// test sees exactly how far the reader has read. With `reuse`, every chunk is served from the
// same storage, which is scribbled over first, as a file's stream buffer refills its one
// buffer: a reader that kept pointing into an earlier chunk would see the scribbles.
class chunkbuf : public std::streambuf {
    std::string text;
    std::size_t chunk;
    std::size_t served = 0;
    bool reuse;
    bool sawend = false;
    std::string storage;

  public:
    int underflows = 0;
    std::function<void()> onunderflow;

    explicit chunkbuf(std::string t, std::size_t chunksize = 1, bool reusestorage = false)
        : text(std::move(t)), chunk(chunksize), reuse(reusestorage) {}

    std::size_t taken() const { return served - static_cast<std::size_t>(egptr() - gptr()); }
    // Whether the reader has been told that the text is over.
    bool ended() const { return sawend; }

  protected:
    int_type underflow() override {
        ++underflows;
        if (onunderflow) onunderflow();
        if (served >= text.size()) {
            sawend = true;
            return traits_type::eof();
        }
        std::size_t n = std::min(chunk, text.size() - served);
        char* p = text.data() + served;
        if (reuse) {
            // No bigger than the text, so that a chunk size meaning "all at once" costs nothing.
            storage.assign(std::min(chunk, text.size()), '@');
            std::copy(p, p + n, storage.begin());
            p = storage.data();
        }
        setg(p, p, p + n);
        served += n;
        return traits_type::to_int_type(*p);
    }
};

#endif
