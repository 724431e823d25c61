/*
 * Holds what the readers of all notations share: the loop around one formula, the error messages,
 * the checks of single characters and a cache of agents. next calls the notation's read; a
 * readerror thrown there goes to onerror, then skipformula passes over the rest of the formula and
 * the loop tries again.
 */
#include "formulareader.h"

#include "../notations/infixnotation.h"

#include <cstdint>
#include <utility>

namespace modal {

// Errors are caught here alone, so that every reader reports them and recovers in one way.
std::optional<formulareader::entry> formulareader::next() {
    // An error must leave read and skipformula further on in the input, or the same error would
    // come back for ever.
    for (;;) {
        // Set again for each try, since a failed formula may have left it false.
        words = true;
        try {
            std::optional<entry> e = read();
            if (e) e->words = words;
            return e;
        } catch (const readerror& e) {
            if (onerror) onerror(e);
            skipformula();
        }
    }
}

formulareader::entry formulareader::finished(precedenceparser& parser, textplace at,
                                             std::string_view ending) {
    form f = parser.finish(at, ending);
    annotation about;
    about.at = parser.start();
    return entry(std::move(f), std::move(about));
}

formulareader::formulareader() {
    for (std::string_view k : infixnotation::infix.keywords)
        keywordstart[static_cast<unsigned char>(k[0])] = true;
}

// The words that the modal language's own writer escapes are those it reads otherwise.
bool formulareader::keyword(std::string_view word) {
    for (std::string_view k : infixnotation::infix.keywords)
        if (word == k) return true;
    return false;
}

void formulareader::fail(std::string message, textplace at) {
    throw readerror{std::move(message), at};
}

// A character of UTF-8 is named whole, a byte that starts none, or a control byte, by its
// value.
void formulareader::unexpected(scanner& in) {
    const int first = in.at(0);
    if (first == scanner::end) fail("unexpected end of the input", in.place());
    // A control byte gets length 0 here, so that it is named by its value and not printed raw.
    const std::uint64_t length = controlbyte(first) ? 0 : in.character(0);
    if (length == 0) fail("unexpected " + bytename(first), in.place());
    fail("unexpected '" + std::string(in.text(length)) + "'", in.place());
}

std::uint64_t formulareader::printable(scanner& in, std::uint64_t i, textplace at,
                                       std::string_view where) {
    const int c = in.at(i);
    if (controlbyte(c)) fail("control " + bytename(c) + " in " + std::string(where), at);
    return utf8character(in, i, at, where);
}

std::uint64_t formulareader::utf8character(scanner& in, std::uint64_t i, textplace at,
                                           std::string_view where) {
    const int c = in.at(i);
    const std::uint64_t length = c < 0x80 ? 1 : in.character(i);
    if (length == 0) fail(bytename(c) + " in " + std::string(where) + " is not UTF-8", at);
    return length;
}

agent formulareader::numbered(std::string_view digits) {
    std::uint32_t value = 0;
    // Unsigned arithmetic wraps: 4294967299 gives 3.
    for (char c : digits)
        value = value * 10u + static_cast<std::uint32_t>(c - '0');
    // Numbers from 64 on have no place in the cache and are made anew each time.
    if (value >= smallnumbers.size()) return agent::numbered(value);
    std::optional<agent>& known = smallnumbers[value];
    if (!known) known = agent::numbered(value);
    return *known;
}

} // namespace modal
