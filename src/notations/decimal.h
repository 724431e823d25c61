#ifndef MODALREPL_DECIMAL_H
#define MODALREPL_DECIMAL_H

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace modal {

// A count in decimal, counted up in its digits, for the writers that write many numbers that
// each come one after another (nodes, worlds): counting up costs a digit, where converting
// each number would cost all of them.
struct decimal {
    char digits[23];
    std::uint8_t size;

    static constexpr decimal zero() { return {{'0'}, 1}; }
    // No digits at all: no number.
    static constexpr decimal none() { return {{}, 0}; }

    static decimal of(std::uint64_t n) {
        decimal d;
        d.size = static_cast<std::uint8_t>(
            std::to_chars(d.digits, d.digits + sizeof d.digits, n).ptr - d.digits);
        return d;
    }

    std::string_view text() const { return {digits, size}; }
    void countup() {
        std::size_t i = size;
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i > 0) {
            ++digits[i - 1];
            return;
        }
        std::memmove(digits + 1, digits, size);
        digits[0] = '1';
        ++size;
    }
    decimal next() const {
        decimal n = *this;
        n.countup();
        return n;
    }
};

} // namespace modal

#endif
