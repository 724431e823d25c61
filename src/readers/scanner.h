#ifndef MODALREPL_SCANNER_H
#define MODALREPL_SCANNER_H

#include "../input/charclass.h"
#include "../input/filereader.h"
#include "../input/textplace.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace modal {

// The characters of a formula reader's input, looked at from the front and taken in pieces,
// with the place of the front. Only what has been looked at and not yet taken is held, so a
// reader holds no more than its longest token.
//
// Looking and taking go through the reader's ready characters, which costs no read and no
// call: what is taken there is consumed from the reader in one piece when they run out, and
// only then does the reader read more.
class scanner {
    filereader reader;
    // The ready characters, from the front on.
    const char* front;
    const char* last;
    // The offset of the front is `base` plus its distance from `origin`, and its column its
    // distance from `linestart`, the offset where its line starts: taking within a line moves
    // the front alone. A place kept whole and added to field by field stalls the processor
    // where a reader copies it right after a take, which readers do at every token.
    const char* origin;
    std::uint64_t base = 0;
    std::uint64_t line = 1;
    std::uint64_t linestart = 0;

    std::uint64_t offsetat(const char* p) const {
        return base + static_cast<std::uint64_t>(p - origin);
    }

    // Consumes the taken characters from the reader, and has it extend what is ready to n.
    bool extend(std::uint64_t n);
    int slowat(std::uint64_t i);
    std::uint64_t slowrunend(std::uint64_t i, const filereader::charset& fits);
    void countlines(std::uint64_t n);

  public:
    // What at() gives beyond the end of the input.
    static constexpr int end = -1;

    scanner(std::istream& stream, const std::string& filename);
    scanner(const scanner&) = delete;
    scanner& operator=(const scanner&) = delete;

    // The i-th character from the front as an unsigned byte, or `end`.
    int at(std::uint64_t i) {
        return i < static_cast<std::uint64_t>(last - front) ? static_cast<unsigned char>(front[i])
                                                            : slowat(i);
    }
    // The first position from i on whose character is not in fits, or where the input ends.
    std::uint64_t runend(std::uint64_t i, const filereader::charset& fits) {
        for (; i < static_cast<std::uint64_t>(last - front); ++i)
            if (!fits[static_cast<unsigned char>(front[i])]) return i;
        return slowrunend(i, fits);
    }
    // The first n characters, which must have been looked at; valid until the next take or
    // the next look beyond them.
    std::string_view text(std::uint64_t n) const {
        return std::string_view(front, static_cast<std::size_t>(n));
    }
    // Takes n characters that have been looked at.
    void take(std::uint64_t n) {
        // Mostly a character or two: a plain loop beats a library call for those.
        if (n > 16) {
            countlines(n);
        } else {
            for (const char* p = front; p != front + n; ++p) {
                if (*p == '\n') {
                    ++line;
                    linestart = offsetat(p + 1);
                }
            }
        }
        front += n;
    }
    // A text of at most `widetext::most` bytes that a reader looks for where a table picks it:
    // it is compared whole, three loads of eight bytes masked to its length, where a comparison
    // of a length known only then would be a library call or a branch for each byte.
    struct widetext {
        static constexpr std::size_t most = 24;
        std::uint64_t word[3]{};
        std::uint64_t mask[3]{};
        std::uint64_t length = 0;

        constexpr widetext() = default;
        constexpr explicit widetext(std::string_view text) : length(text.size()) {
            if (text.size() > most) throw std::length_error("longer than a widetext");
            for (std::size_t i = 0; i < text.size(); ++i) {
                // The byte's place in the word that a load of its eight bytes gives.
                const std::size_t shift =
                    8 * (std::endian::native == std::endian::little ? i % 8 : 7 - i % 8);
                word[i / 8] |= std::uint64_t{static_cast<unsigned char>(text[i])} << shift;
                mask[i / 8] |= std::uint64_t{0xFF} << shift;
            }
        }
    };
    // Whether `t` is at the front. False also where fewer than widetext::most characters are
    // ready, so that it never reads: the caller then reads the text as any other.
    bool startswith(const widetext& t) const {
        if (static_cast<std::uint64_t>(last - front) < widetext::most) return false;
        std::uint64_t differ = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            std::uint64_t w;
            std::memcpy(&w, front + 8 * k, sizeof w);
            differ |= (w ^ t.word[k]) & t.mask[k];
        }
        return differ == 0;
    }
    // take, for characters that are known to hold no line feed.
    void takeplain(std::uint64_t n) { front += n; }

    // Where the front is.
    textplace place() const {
        const std::uint64_t offset = offsetat(front);
        return {line, offset - linestart + 1, offset};
    }

    // The length of the UTF-8 character at position i, or 0 where the bytes there are none
    // (utf8length).
    std::uint64_t character(std::uint64_t i);

    // The characters that names and numbers are made of in every notation read here, and
    // white space within a line (input/charclass.h).
    static constexpr auto letter = charclass::letter;
    static constexpr auto digit = charclass::digit;
    static constexpr auto wordchar = charclass::wordchar;
    static constexpr auto blank = charclass::blank;

    // The bytes for which fits holds, as a table for runend.
    static constexpr auto charsetof = charclass::setof;
};

} // namespace modal

#endif
