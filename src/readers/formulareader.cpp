#include "formulareader.h"

#include <cstdint>
#include <utility>

namespace modal {

// Errors are caught here alone, so that every reader reports them and recovers in one way.
std::optional<formulareader::entry> formulareader::next() {
    for (;;) {
        try {
            return read();
        } catch (const readerror& e) {
            if (onerror) onerror(e);
            skipformula();
        }
    }
}

void formulareader::fail(std::string message, textplace at) {
    throw readerror{std::move(message), at};
}

// A character of UTF-8 is named whole, a byte that starts none by its value.
void formulareader::unexpected(scanner& in) {
    const int first = in.at(0);
    if (first == scanner::end) fail("unexpected end of the input", in.place());
    std::uint64_t length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    bool whole = first < 0x80 || (first >= 0xC2 && first <= 0xF4);
    for (std::uint64_t i = 1; whole && i < length; ++i) {
        const int next = in.at(i);
        whole = next >= 0x80 && next < 0xC0;
    }
    if (first < 0x20 || first == 0x7F) whole = false;
    std::string message = "unexpected ";
    if (whole) {
        message += '\'';
        message += in.text(length);
        message += '\'';
    } else {
        constexpr char hex[] = "0123456789ABCDEF";
        message += "byte 0x";
        message += hex[first >> 4];
        message += hex[first & 15];
    }
    fail(std::move(message), in.place());
}

agent formulareader::numbered(std::string_view digits) {
    std::uint32_t value = 0;
    for (char c : digits)
        value = value * 10u + static_cast<std::uint32_t>(c - '0');
    return agent(std::string("#").append(std::to_string(value)));
}

} // namespace modal
