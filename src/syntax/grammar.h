#ifndef MODALREPL_GRAMMAR_H
#define MODALREPL_GRAMMAR_H

#include "symbol.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>

namespace modal {

// The grammar of the command language. A rule's number is its place in `rules`: the parse
// tables, the engine's dispatch and the parser's actions body2 to body28 and conditions
// cond10 to cond20 all go by these numbers.
namespace grammar {

inline constexpr std::size_t longestrule = 4;

// 32 bytes, so that the engine finds a rule by its number with a shift: it does so on every
// reduction. Aligned to that, since with 4-byte pointers (WebAssembly) the members take 28.
struct alignas(32) rule {
    symboltype lhs;
    std::uint32_t length = 0; // of the right-hand side: the symbols a reduction pops
    std::array<symboltype, longestrule> symbols{};
    // The rule as it is written above its action and condition, with the symbols' display
    // names: "Formula -> Formula AND Formula"; an empty right-hand side is "(empty)".
    const char* readable;

    constexpr rule(symboltype left, std::initializer_list<symboltype> rhs, const char* text)
        : lhs(left), length(static_cast<std::uint32_t>(rhs.size())), readable(text) {
        std::size_t k = 0;
        for (symboltype x : rhs)
            symbols[k++] = x;
    }

    constexpr std::span<const symboltype> rhs() const { return {symbols.data(), length}; }
};
static_assert(sizeof(rule) == 32);

inline constexpr rule rules[] = {
    /*  0 */ {sym_Session, {sym_Session, sym_Command}, "Session -> Session Command"},
    /*  1 */ {sym_Session, {}, "Session -> (empty)"},
    /*  2 */ {sym_Command, {sym_Formula, sym_SEMICOLON}, "Command -> Formula SEMICOLON"},
    /*  3 */
    {sym_Command, {sym_RETURN, sym_Formula, sym_SEMICOLON}, "Command -> RETURN Formula SEMICOLON"},
    /*  4 */
    {sym_Command,
     {sym_METAVAR, sym_BECOMES, sym_Formula, sym_SEMICOLON},
     "Command -> METAVAR BECOMES Formula SEMICOLON"},
    /*  5 */ {sym_Command, {sym_recover, sym_SEMICOLON}, "Command -> _recover_ SEMICOLON"},
    /*  6 */
    {sym_Command,
     {sym_RIGHTPAR, sym_recover, sym_SEMICOLON},
     "Command -> RIGHTPAR _recover_ SEMICOLON"},
    /*  7 */
    {sym_Command,
     {sym_BOXEND, sym_recover, sym_SEMICOLON},
     "Command -> BOXEND _recover_ SEMICOLON"},
    /*  8 */ {sym_Formula, {sym_Var}, "Formula -> Var"},
    /*  9 */ {sym_Formula, {sym_CONST}, "Formula -> CONST"},
    /* 10 */ {sym_Formula, {sym_NOT, sym_Formula}, "Formula -> NOT Formula"},
    /* 11 */ {sym_Formula, {sym_Formula, sym_AND, sym_Formula}, "Formula -> Formula AND Formula"},
    /* 12 */ {sym_Formula, {sym_Formula, sym_OR, sym_Formula}, "Formula -> Formula OR Formula"},
    /* 13 */ {sym_Formula, {sym_Formula, sym_IMP, sym_Formula}, "Formula -> Formula IMP Formula"},
    /* 14 */
    {sym_Formula, {sym_Formula, sym_EQUIV, sym_Formula}, "Formula -> Formula EQUIV Formula"},
    /* 15 */ {sym_Formula, {sym_BOX, sym_Index, sym_Formula}, "Formula -> BOX Index Formula"},
    /* 16 */
    {sym_Formula,
     {sym_BOXSTART, sym_Index, sym_BOXEND, sym_Formula},
     "Formula -> BOXSTART Index BOXEND Formula"},
    /* 17 */ {sym_Formula, {sym_DIA, sym_Index, sym_Formula}, "Formula -> DIA Index Formula"},
    /* 18 */
    {sym_Formula,
     {sym_DIASTART, sym_Index, sym_DIAEND, sym_Formula},
     "Formula -> DIASTART Index DIAEND Formula"},
    /* 19 */ {sym_Formula, {sym_BOX, sym_Formula}, "Formula -> BOX Formula"},
    /* 20 */ {sym_Formula, {sym_DIA, sym_Formula}, "Formula -> DIA Formula"},
    /* 21 */
    {sym_Formula, {sym_LEFTPAR, sym_Formula, sym_RIGHTPAR}, "Formula -> LEFTPAR Formula RIGHTPAR"},
    /* 22 */
    {sym_Formula,
     {sym_LEFTPAR, sym_recover, sym_RIGHTPAR},
     "Formula -> LEFTPAR _recover_ RIGHTPAR"},
    /* 23 */ {sym_Formula, {sym_METAVAR}, "Formula -> METAVAR"},
    /* 24 */
    {sym_Formula,
     {sym_NNF, sym_LEFTPAR, sym_Formula, sym_RIGHTPAR},
     "Formula -> NNF LEFTPAR Formula RIGHTPAR"},
    /* 25 */
    {sym_Formula,
     {sym_NNF, sym_LEFTPAR, sym_recover, sym_RIGHTPAR},
     "Formula -> NNF LEFTPAR _recover_ RIGHTPAR"},
    /* 26 */ {sym_Var, {sym_ID}, "Var -> ID"},
    /* 27 */ {sym_Index, {sym_ID}, "Index -> ID"},
    /* 28 */ {sym_Index, {sym_NUMBER}, "Index -> NUMBER"},
};

inline constexpr std::size_t numberofrules = std::size(rules);

} // namespace grammar

} // namespace modal

#endif
