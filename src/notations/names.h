#ifndef MODALREPL_NAMES_H
#define MODALREPL_NAMES_H

#include "../formulas/form.h"
#include "../formulas/textout.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace modal {

// How the writers keep the meaning of a name (of an atom or an agent) that their notation
// would read as something else: a keyword or a constant, or characters that it does not allow.
//
// A notation with quotes quotes such a name. One without writes it in the escape that all of
// them share, which is a word in every notation: "q__" and then the name's bytes, letters and
// digits as they are and every other byte as "_" and two upper-case hex digits, so that
// 'hello world' is q__hello_20world and TRUE as an atom is q__TRUE. A name that itself starts
// with "q__" is escaped too, so that reading an escaped name back and undoing the escape
// (unescaped) gives the name that was written, and no two names are written alike.
namespace names {

// What every escape starts with.
constexpr std::string_view escapeprefix = "q__";

// A word of the modal language and most others: a letter, then letters, digits and _.
bool word(std::string_view name);
// Whether `name` is a word, none of `keywords`, and not one that could be taken for an
// escape: a notation without quotes writes such a name as it is.
bool plain(std::string_view name, std::initializer_list<std::string_view> keywords);
// The escape of any name, and the same written to `out`.
std::string escaped(std::string_view name);
void escape(textout& out, std::string_view name);
// The name whose escape `text` is, or none if it is not an escape.
std::optional<std::string> unescaped(std::string_view text);
// What writers without quotes write: the name as it is if plain, its escape otherwise.
std::string spelled(std::string_view name, std::initializer_list<std::string_view> keywords);

// Whether every byte of `text` is a printable ASCII character other than " and \, which the
// quoted strings of JSON and DOT hold as they are.
inline bool plainquoted(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\') return false;
    }
    return true;
}

// Writes `text` between double quotes, the quoted strings of JSON and DOT: the bytes that
// plainquoted holds go out as they are, in runs, and each other character through
// `escape(rest, out)`, which writes it as the notation spells it, starting at the first byte
// of `rest`, and gives how many bytes it took (one at least).
template <class escapefn> void quote(std::string_view text, textout& out, escapefn escape) {
    out.put('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (plainquoted(text.substr(i, 1))) {
            ++i;
            continue;
        }
        out.put(text.substr(run, i - run));
        i += escape(text.substr(i), out);
        run = i;
    }
    out.put(text.substr(run));
    out.put('"');
}

// The length of the UTF-8 character that starts `text` (its first byte, at least), or 0 if the
// bytes there are no character: a control byte (below 0x20, or 0x7F), a byte that starts no
// character, a sequence cut short, an overlong form or a surrogate.
std::size_t character(std::string_view text);

// `f` with every name of an atom or an agent that is an escape read as the name it escapes:
// what a notation that escapes names wrote, as it was before.
form unescapednames(const form& f);

} // namespace names

} // namespace modal

#endif
