/*
 * Gives symbol types and symbols their printed form and checks that a symbol carries the kind of
 * attribute its type calls for. Names come from a table indexed by the enumeration's value, and
 * attributes are told apart by their index in the variant; static assertions tie both to the
 * declarations in symbol.h. Printing writes the type's name, then the attribute in parentheses
 * through the print_attr overload for the alternative held.
 */
#include "symbol.h"

#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace modal {

namespace {

struct symbolname {
    symboltype type;
    const char* name;
};

// Listed with their values so that a reordering of the enumeration cannot silently shift names.
constexpr symbolname symbolnames[] = {
    {sym_recover, "_recover_"},
    {sym_AND, "AND"},
    {sym_Session, "Session"},
    {sym_SEMICOLON, "SEMICOLON"},
    {sym_NUMBER, "NUMBER"},
    {sym_WHITESPACE, "WHITESPACE"},
    {sym_ID, "ID"},
    {sym_COMMENT, "COMMENT"},
    {sym_IMP, "IMP"},
    {sym_Var, "Var"},
    {sym_NOT, "NOT"},
    {sym_NNF, "NNF"},
    {sym_BOXSTART, "BOXSTART"},
    {sym_EOF, "EOF"},
    {sym_CONST, "CONST"},
    {sym_OR, "OR"},
    {sym_ERROR, "ERROR"},
    {sym_BOX, "BOX"},
    {sym_RETURN, "RETURN"},
    {sym_LEFTPAR, "LEFTPAR"},
    {sym_DIA, "DIA"},
    {sym_DIASTART, "DIASTART"},
    {sym_RIGHTPAR, "RIGHTPAR"},
    {sym_Formula, "Formula"},
    {sym_EQUIV, "EQUIV"},
    {sym_BOXEND, "BOXEND"},
    {sym_DIAEND, "DIAEND"},
    {sym_BECOMES, "BECOMES"},
    {sym_METAVAR, "METAVAR"},
    {sym_Index, "Index"},
    {sym_Command, "Command"},
};

// Counts up from 0 along the table, so a row that is swapped, doubled or dropped meets the wrong
// number: without the row of sym_ID (6), sym_COMMENT (7) would be compared with 6. The final test
// catches rows cut off at the end.
constexpr bool inenumorder() {
    std::int32_t expected = 0;
    for (const symbolname& entry : symbolnames) {
        if (entry.type != expected) return false;
        ++expected;
    }
    return expected == number_of_symboltypes;
}
static_assert(inenumorder(), "symbolnames must list every symbol type once, in enumeration order");

// The alternative of the attribute that each symbol type carries, by the variant's index.
constexpr std::size_t none_index = 0;
constexpr std::size_t agent_index = 1;
constexpr std::size_t form_index = 2;
constexpr std::size_t bool_index = 3;
constexpr std::size_t string_index = 4;
constexpr std::size_t unsigned_index = 5;
// Reordering the variant's alternatives stops the build here; otherwise expectedalternative()
// would name the wrong one.
static_assert(std::is_same_v<std::variant_alternative_t<agent_index, attribute>, agent>);
static_assert(std::is_same_v<std::variant_alternative_t<form_index, attribute>, form>);
static_assert(std::is_same_v<std::variant_alternative_t<bool_index, attribute>, bool>);
static_assert(std::is_same_v<std::variant_alternative_t<string_index, attribute>, std::string>);
static_assert(std::is_same_v<std::variant_alternative_t<unsigned_index, attribute>, std::uint32_t>);

// A type that is not listed counts as carrying nothing, so a new type with an attribute needs a
// case here, or has_right_attribute() rejects it.
std::size_t expectedalternative(symboltype t) {
    switch (t) {
    case sym_ID:
    case sym_Var:
    case sym_METAVAR: return string_index;
    case sym_NUMBER: return unsigned_index;
    case sym_CONST: return bool_index;
    case sym_Formula:
    case sym_Command: return form_index;
    case sym_Index: return agent_index;
    default: return none_index;
    }
}

// Formulas and agents are printed by the grammar's actions in prefix form, never through a
// symbol; numbers are not shown either.
void print_attr(std::ostream&, std::monostate) {}
void print_attr(std::ostream& out, const agent&) {
    out << "(no print)";
}
void print_attr(std::ostream& out, const form&) {
    out << "(no print)";
}
void print_attr(std::ostream& out, bool b) {
    out << (b ? "true" : "false");
}
void print_attr(std::ostream& out, const std::string& s) {
    out << '"' << s << '"';
}
void print_attr(std::ostream& out, std::uint32_t) {
    out << "(no print)";
}

} // namespace

const char* getcstring(symboltype t) {
    // The range test must come before the indexing, since an int32 from outside may lie beyond the
    // table.
    if (!known(t)) return "(unknown symbol type)";
    return symbolnames[t].name;
}

std::ostream& operator<<(std::ostream& out, symboltype t) {
    return out << getcstring(t);
}

bool symbol::has_right_attribute() const {
    // Without known(), an unknown type with an empty attribute would pass, as the default case
    // expects none_index.
    return known(type) && attr.index() == expectedalternative(type);
}

void symbol::print(std::ostream& out) const {
    // Tested before anything is written, so that the stream gets no half-printed symbol. Otherwise
    // sym_CONST with true prints CONST(true), and sym_AND without an attribute prints AND().
    if (attr.valueless_by_exception()) throw std::runtime_error("symbol: attribute is corrupted");
    out << getcstring(type) << '(';
    std::visit([&out](const auto& value) { print_attr(out, value); }, attr);
    out << ')';
}

std::ostream& operator<<(std::ostream& out, const symbol& s) {
    s.print(out);
    return out;
}

} // namespace modal
