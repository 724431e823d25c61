/*
 * Checks how symbol types and symbols turn into text, and which kind of attribute fits each type.
 * The two printed helpers capture what operator<< writes, and typeat makes types from plain
 * integers, so that loops can walk the whole numbering or step outside it. Printing follows the
 * value a symbol holds, while has_right_attribute compares that value with the type, so a
 * mismatched symbol still prints. The tests share no state and need no order.
 */
#include "syntax/symbol.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

using namespace modal;

namespace {

std::string printed(const symbol& s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

std::string printed(symboltype t) {
    std::ostringstream out;
    out << t;
    return out.str();
}

// The cast checks no range, which lets the tests form values such as -1 or 31 that name no symbol
// type.
symboltype typeat(std::int32_t v) {
    return static_cast<symboltype>(v);
}

// The position in the list is the numeric value, so inserting or reordering a type shifts the
// names after it and fails here. For example, AND is 1 and Command, the last of the 31, is 30.
TEST(SymbolType, NamesFollowTheNumbering) {
    const char* expected[] = {
        "_recover_", "AND",      "Session", "SEMICOLON", "NUMBER", "WHITESPACE", "ID",
        "COMMENT",   "IMP",      "Var",     "NOT",       "NNF",    "BOXSTART",   "EOF",
        "CONST",     "OR",       "ERROR",   "BOX",       "RETURN", "LEFTPAR",    "DIA",
        "DIASTART",  "RIGHTPAR", "Formula", "EQUIV",     "BOXEND", "DIAEND",     "BECOMES",
        "METAVAR",   "Index",    "Command"};
    // This must stop the test on a mismatch, since the loop indexes the list up to
    // number_of_symboltypes and would read past its end if the list were shorter.
    ASSERT_EQ(std::size(expected), static_cast<std::size_t>(number_of_symboltypes));
    for (std::int32_t v = 0; v < number_of_symboltypes; ++v) {
        EXPECT_STREQ(getcstring(typeat(v)), expected[v]) << "value " << v;
        EXPECT_EQ(printed(typeat(v)), expected[v]) << "value " << v;
    }
    EXPECT_STREQ(getcstring(sym_EOF), "EOF");
    EXPECT_STREQ(getcstring(sym_Command), "Command");
}

TEST(SymbolType, OutOfRangeIsUnknown) {
    // 31 is the first value after Command; the negative values catch a lookup that tests only the
    // upper bound.
    for (std::int32_t v : {31, 32, 1000, -1, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max()}) {
        EXPECT_STREQ(getcstring(typeat(v)), "(unknown symbol type)") << "value " << v;
        EXPECT_EQ(printed(typeat(v)), "(unknown symbol type)");
        // No attribute at all is right for a known type such as Session, but an unknown type has
        // no right attribute, not even none.
        EXPECT_FALSE(symbol(typeat(v)).has_right_attribute());
        EXPECT_EQ(printed(symbol(typeat(v))), "(unknown symbol type)()");
    }
}

TEST(Symbol, PrintsNameAndAttribute) {
    struct row {
        symbol s;
        const char* text;
    };
    // Strings are quoted but not escaped, so a"b prints with its inner quote bare, and an empty
    // string still differs from no attribute. The ID holding a number prints as "(no print)",
    // because the value held decides the form, not the type.
    const row rows[] = {
        {symbol(sym_ID, std::string("p")), "ID(\"p\")"},
        {symbol(sym_METAVAR, std::string("$x")), "METAVAR(\"$x\")"},
        {symbol(sym_SEMICOLON), "SEMICOLON()"},
        {symbol(sym_CONST, true), "CONST(true)"},
        {symbol(sym_CONST, false), "CONST(false)"},
        {symbol(sym_CONST), "CONST()"},
        {symbol(sym_NUMBER, std::uint32_t{7}), "NUMBER((no print))"},
        {symbol(sym_Formula, attribute(form("p"))), "Formula((no print))"},
        {symbol(sym_Index, attribute(agent("a"))), "Index((no print))"},
        {symbol(sym_Session), "Session()"},
        {symbol(sym_EOF), "EOF()"},
        {symbol(sym_recover), "_recover_()"},
        {symbol(sym_ID, std::string("a\"b")), "ID(\"a\"b\")"},
        {symbol(sym_ID, std::string("")), "ID(\"\")"},
        {symbol(sym_ID, std::uint32_t{3}), "ID((no print))"},
    };
    for (const row& r : rows)
        EXPECT_EQ(printed(r.s), r.text);
}

TEST(Symbol, CorruptedAttributeThrowsAndPrintsNothing) {
    // A conversion that throws while the attribute is being replaced leaves it empty.
    struct throwing {
        // The conversion has to run inside emplace, after the old form is gone. Converting to a
        // string before the call would throw too early and leave the old form in place.
        operator std::string() const { throw std::logic_error("conversion"); }
    };
    symbol s(sym_Formula, attribute(form("p")));
    EXPECT_THROW(s.attr.emplace<form>(throwing{}), std::logic_error);
    ASSERT_TRUE(s.attr.valueless_by_exception());
    std::ostringstream out;
    try {
        s.print(out);
        FAIL() << "print did not throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "symbol: attribute is corrupted");
    }
    // The name must not be written before the attribute is checked, or a half-printed symbol would
    // be left in the stream.
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(s.has_right_attribute());
}

TEST(Symbol, HasRightAttribute) {
    const std::set<symboltype> strings{sym_ID, sym_Var, sym_METAVAR};
    const std::set<symboltype> forms{sym_Formula, sym_Command};
    for (std::int32_t v = 0; v < number_of_symboltypes; ++v) {
        symboltype t = typeat(v);
        SCOPED_TRACE(getcstring(t));
        // The order matters: expected below is an index into this array, with 0 for no attribute,
        // then agent, form, bool, string and number.
        const symbol candidates[] = {
            symbol(t),       symbol(t, attribute(agent("a"))), symbol(t, attribute(form("p"))),
            symbol(t, true), symbol(t, std::string("x")),      symbol(t, std::uint32_t{1}),
        };
        // Types that none of the lines below mention keep 0 and must have no attribute. For
        // sym_Var it becomes 4, so only the string is accepted and the other five candidates are
        // refused.
        std::size_t expected = 0;
        if (strings.count(t)) expected = 4;
        if (forms.count(t)) expected = 2;
        if (t == sym_NUMBER) expected = 5;
        if (t == sym_CONST) expected = 3;
        if (t == sym_Index) expected = 1;
        for (std::size_t i = 0; i < std::size(candidates); ++i)
            EXPECT_EQ(candidates[i].has_right_attribute(), i == expected) << "alternative " << i;
    }
}

TEST(Symbol, CopiesAndMovesKeepTheAttribute) {
    symbol a(sym_ID, std::string("name"));
    symbol b(a);
    EXPECT_EQ(b.get<std::string>(), "name");
    symbol c(std::move(a));
    EXPECT_EQ(c.type, sym_ID);
    EXPECT_EQ(c.get<std::string>(), "name");
    symbol d(sym_EOF);
    d = std::move(c);
    EXPECT_EQ(printed(d), "ID(\"name\")");
    // get gives access to the stored value itself, so the assignment shows up in the next print.
    d.get<std::string>() = "other";
    EXPECT_EQ(printed(d), "ID(\"other\")");
    EXPECT_THROW(d.get<bool>(), std::bad_variant_access);
    // Containers such as std::vector move their elements when they grow only if the move cannot
    // throw; otherwise they copy them, strings and formulas included.
    static_assert(std::is_nothrow_move_constructible_v<symbol>);
    static_assert(std::is_nothrow_move_assignable_v<symbol>);
}

} // namespace
