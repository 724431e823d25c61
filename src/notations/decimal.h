#ifndef MODALREPL_DECIMAL_H
#define MODALREPL_DECIMAL_H

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace modal {

// A count in decimal, counted up in its digits, for the writers that write many numbers that
// each come one after another (nodes, worlds): counting up costs a digit, where converting
// each number would cost all of them. It holds up to 15 digits, more nodes or worlds than a
// writer meets in years, so that the whole record is 16 bytes, copied and written in one go.
struct decimal {
    char digits[15];
    std::uint8_t size;

    static constexpr std::size_t most = sizeof digits;
    // How much writing a number takes room for (stamp).
    static constexpr std::size_t room = 16;

    static constexpr decimal zero() { return {{'0'}, 1}; }
    // No digits at all: no number.
    static constexpr decimal none() { return {{}, 0}; }

    static decimal of(std::uint64_t n) {
        decimal d;
        const auto [end, fault] = std::to_chars(d.digits, d.digits + most, n);
        if (fault != std::errc()) toolong();
        d.size = static_cast<std::uint8_t>(end - d.digits);
        return d;
    }

    std::string_view text() const { return {digits, size}; }
    // Writes the digits at `at`, where there is `room`, as one copy of a fixed size; returns
    // their end.
    char* stamp(char* at) const {
        std::memcpy(at, this, room);
        return at + size;
    }
    // Counts up from zero, or any number, but not from none.
    void countup() {
        // Mostly only the last digit changes.
        if (digits[size - 1] != '9') [[likely]] {
            ++digits[size - 1];
            return;
        }
        std::size_t i = size;
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i > 0) {
            ++digits[i - 1];
            return;
        }
        if (size == most) toolong();
        std::memmove(digits + 1, digits, size);
        digits[0] = '1';
        ++size;
    }
    decimal next() const {
        decimal n = *this;
        n.countup();
        return n;
    }

  private:
    [[noreturn]] static void toolong() {
        throw std::length_error("a count of more than 15 digits");
    }
};

static_assert(sizeof(decimal) == decimal::room);

} // namespace modal

#endif
