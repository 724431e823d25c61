#ifndef MODALREPL_UTF8_H
#define MODALREPL_UTF8_H

#include <cstdint>
#include <string>

namespace modal {

// The length of the UTF-8 character whose bytes at(0), at(1), ... give (each an unsigned
// byte, or a negative number past the end), or 0 where they are none: a byte that starts
// none, a missing continuation, an overlong form, a surrogate or a code point past U+10FFFF.
template <typename At> std::uint64_t utf8length(At at) {
    const int first = at(std::uint64_t{0});
    if (first < 0) return 0;
    if (first < 0x80) return 1;
    if (first < 0xC2 || first > 0xF4) return 0;
    const std::uint64_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    // The second byte's range rules out the overlong forms, the surrogates and what lies
    // past U+10FFFF; the others only continue.
    const int second = at(std::uint64_t{1});
    const int low = first == 0xE0 ? 0xA0 : first == 0xF0 ? 0x90 : 0x80;
    const int high = first == 0xED ? 0x9F : first == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high) return 0;
    for (std::uint64_t k = 2; k < length; ++k) {
        const int next = at(k);
        if (next < 0x80 || next > 0xBF) return 0;
    }
    return length;
}

// Whether a byte is a control character: C0, or DEL.
constexpr bool controlbyte(int byte) {
    return (byte >= 0 && byte < 0x20) || byte == 0x7F;
}

// "byte 0x1B": how a message names a byte that is no character of its own.
inline std::string bytename(int byte) {
    constexpr char hex[] = "0123456789ABCDEF";
    return std::string("byte 0x") + hex[(byte >> 4) & 15] + hex[byte & 15];
}

} // namespace modal

#endif
