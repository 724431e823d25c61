/*
 * Declares the symbols that the tokenizer hands out: a type number paired with a variant holding
 * the value that goes with it, if any. The constructors store whatever pair they are given;
 * has_right_attribute() tells afterwards whether the two agree.
 */
#ifndef MODALREPL_SYMBOL_H
#define MODALREPL_SYMBOL_H

#include "../formulas/agent.h"
#include "../formulas/form.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace modal {

// The numbers are fixed: the parse tables and their hash use them.
enum symboltype : std::int32_t {
    sym_recover = 0,
    sym_AND = 1,
    sym_Session = 2,
    sym_SEMICOLON = 3,
    sym_NUMBER = 4,
    sym_WHITESPACE = 5,
    sym_ID = 6,
    sym_COMMENT = 7,
    sym_IMP = 8,
    sym_Var = 9,
    sym_NOT = 10,
    sym_NNF = 11,
    sym_BOXSTART = 12,
    sym_EOF = 13,
    sym_CONST = 14,
    sym_OR = 15,
    sym_ERROR = 16,
    sym_BOX = 17,
    sym_RETURN = 18,
    sym_LEFTPAR = 19,
    sym_DIA = 20,
    sym_DIASTART = 21,
    sym_RIGHTPAR = 22,
    sym_Formula = 23,
    sym_EQUIV = 24,
    sym_BOXEND = 25,
    sym_DIAEND = 26,
    sym_BECOMES = 27,
    sym_METAVAR = 28,
    sym_Index = 29,
    sym_Command = 30
};

// One more than the highest value above; known() and the check of the name table rely on it, so it
// must grow with the enumeration.
inline constexpr std::int32_t number_of_symboltypes = 31;

// Whether `t` is one of the values above; a symbol type read from outside may be any int32.
constexpr bool known(symboltype t) {
    return t >= 0 && t < number_of_symboltypes;
}

// The result points to a string literal, so the caller never frees it; an unknown type gets a
// placeholder text.
const char* getcstring(symboltype t);
std::ostream& operator<<(std::ostream& out, symboltype t);

using attribute = std::variant<std::monostate, agent, form, bool, std::string, std::uint32_t>;

class symbol {
  public:
    symboltype type;
    attribute attr;

    explicit symbol(symboltype t) : type(t) {}
    // A string literal passed as the second argument would land here, because pointer to bool is a
    // standard conversion and beats those to the string classes; pass a std::string or
    // std::string_view.
    symbol(symboltype t, bool b) : type(t), attr(std::in_place_type<bool>, b) {}
    symbol(symboltype t, const std::string& s)
        : type(t), attr(std::in_place_type<std::string>, s) {}
    symbol(symboltype t, std::string&& s)
        : type(t), attr(std::in_place_type<std::string>, std::move(s)) {}
    // Builds the string in place from the reader's buffer, without a string in between.
    symbol(symboltype t, std::string_view s) : type(t), attr(std::in_place_type<std::string>, s) {}
    symbol(symboltype t, std::uint32_t n) : type(t), attr(std::in_place_type<std::uint32_t>, n) {}
    symbol(symboltype t, attribute&& a) : type(t), attr(std::move(a)) {}

    symbol(const symbol&) = default;
    // With a move that cannot throw, a std::vector of symbols moves them when it grows instead of
    // copying their strings and formulas.
    symbol(symbol&&) noexcept = default;
    symbol& operator=(const symbol&) = default;
    symbol& operator=(symbol&&) noexcept = default;

    // Throws std::bad_variant_access if the attribute holds another alternative than T, so test
    // the type first.
    template <typename T> T& get() { return std::get<T>(attr); }
    template <typename T> const T& get() const { return std::get<T>(attr); }

    bool has_right_attribute() const;
    void print(std::ostream& out) const;
};

std::ostream& operator<<(std::ostream& out, const symbol& s);

} // namespace modal

#endif
