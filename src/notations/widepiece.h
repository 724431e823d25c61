#ifndef MODALREPL_WIDEPIECE_H
#define MODALREPL_WIDEPIECE_H

#include "../formulas/textout.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace modal {

// A text of up to 8 N bytes that a table picks as a writer runs, kept as N of textout's
// pieces: writing it is N stores of a fixed size instead of a copy whose size is known only
// then, which is a library call for more than eight bytes.
template <std::size_t N> struct widepiece {
    piece part[N];

    static constexpr widepiece of(std::string_view text) {
        if (text.size() > N * sizeof(piece::text))
            throw std::length_error("longer than a widepiece");
        widepiece w{};
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t from = i * sizeof w.part[i].text;
            if (from < text.size()) w.part[i] = makepiece(text.substr(from, sizeof w.part[i].text));
        }
        return w;
    }
    // Writes it at `at`, where there is room for all of its pieces (room), and returns its end.
    static constexpr std::size_t room = N * sizeof(piece::text);
    char* stamp(char* at) const {
        for (const piece& p : part)
            at = textout::stamp(at, p);
        return at;
    }
    void write(textout& out) const { out.done(stamp(out.reserve(room))); }
};

// The widepieces of a table of texts.
template <std::size_t N, std::size_t M>
constexpr std::array<widepiece<N>, M> widepieces(const std::string_view (&texts)[M]) {
    std::array<widepiece<N>, M> pieces{};
    for (std::size_t i = 0; i < M; ++i)
        pieces[i] = widepiece<N>::of(texts[i]);
    return pieces;
}

} // namespace modal

#endif
