#ifndef MODALREPL_CHARCLASS_H
#define MODALREPL_CHARCLASS_H

#include <array>
#include <cstddef>

// The classes of characters that the tokenizer, the readers and the writers share. Characters
// are bytes; nothing from 0x80 up is a letter.
namespace modal::charclass {

constexpr bool lower(char c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool upper(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool letter(char c) {
    return lower(c) || upper(c);
}
constexpr bool digit(char c) {
    return c >= '0' && c <= '9';
}
// What names are made of, in the modal language and in every notation read here.
constexpr bool wordchar(char c) {
    return letter(c) || digit(c) || c == '_';
}
// White space: the blank, and the tab to the carriage return.
constexpr bool white(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
// White space within a line.
constexpr bool blank(char c) {
    return white(c) && c != '\n';
}

// The bytes for which `fits` holds, as a table indexed by the byte.
constexpr std::array<bool, 256> setof(bool (*fits)(char)) {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[static_cast<std::size_t>(b)] = fits(static_cast<char>(b));
    return table;
}

} // namespace modal::charclass

#endif
