// The reader of formulas in the logical symbols of print.

#include "readers/unicodereader.h"
#include "readertesting.h"

#include <gtest/gtest.h>

using namespace modal;

namespace {

// Runs the reader of logical symbols on UTF-8 text and compares the formulas in prefix form and
// the errors with their places. The tables cover precedence, alternative symbols, the splitting of
// input into lines and recovery after errors; the last two tests cover very deep formulas and
// reading one formula at a time. Unlike TPTP input, mixed connectives need no parentheses, as they
// have an order of binding.
TEST(UnicodeReader, FormulasInPrefixForm) {
    // From tightest to loosest the order is ¬ and the modalities, ∧, ∨, →, ↔. A run of ∧ nests to
    // the left and a run of → to the right. An index in digits is kept to 32 bits: 4294967297 is
    // 2^32 + 1 and comes out as #1.
    expectreads<unicodereader>({
        {"p ∧ q", {"&( p, q )"}},
        {"¬p ∧ q ∨ r → s ↔ t", {"<->( ->( |( &( ~( p ), q ), r ), s ), t )"}},
        {"p ∨ q ∧ r", {"|( p, &( q, r ) )"}},
        {"p ∧ q ∧ r", {"&( &( p, q ), r )"}},
        {"p → q → r", {"->( p, ->( q, r ) )"}},
        {"(p → q) → r", {"->( ->( p, q ), r )"}},
        {"¬(p∧q)", {"~( &( p, q ) )"}},
        {"⊤ ∨ ⊥", {"|( TRUE, FALSE )"}},
        {"□p → ◇p", {"->( [ #1 ]( p ), < #1 >( p ) )"}},
        {"[a]p ∧ ⟨b⟩q", {"&( [ a ]( p ), < b >( q ) )"}},
        {"[3]p ∧ ⟨12⟩q ∧ [1]r", {"&( &( [ #3 ]( p ), < #12 >( q ) ), [ #1 ]( r ) )"}},
        {"[4294967297]p", {"[ #1 ]( p )"}},
        {"[ a ]p ∧ ⟨ 3 ⟩q", {"&( [ a ]( p ), < #3 >( q ) )"}},
        {"¬□¬◇p", {"~( [ #1 ]( ~( < #1 >( p ) ) ) )"}},
        // The alternatives people type.
        {"p ⊃ q ≡ r", {"<->( ->( p, q ), r )"}},
        {"◻p ∧ ♢q ∧ ◊r", {"&( &( [ #1 ]( p ), < #1 >( q ) ), < #1 >( r ) )"}},
        {"p ⊃ q → r", {"->( p, ->( q, r ) )"}},
        // Names are those of the modal language; no word is a keyword.
        {"TRUE ∧ x_1 ∧ Q2", {"&( &( TRUE, x_1 ), Q2 )"}},
    });
}

// A line end finishes a formula only where the formula could be complete. Inside an open
// parenthesis it counts as space, and blank lines and a carriage return before the line end yield
// nothing.
TEST(UnicodeReader, OneFormulaPerLine) {
    expectreads<unicodereader>({
        {"p\nq ∧ r\n", {"p", "&( q, r )"}},
        {"\n\np\n\n", {"p"}},
        {"(p ∧\n  q)\nr", {"&( p, q )", "r"}},
        {"p ∧ q\r\n", {"&( p, q )"}},
    });
}

// In "p ∧ ∧ q" the first ∧ fills bytes 3 to 5, which puts the second at column 7. A cut-off UTF-8
// sequence is reported as a byte in hex, a complete but unexpected character in quotes. After the
// error in "∧ c" the rest of that line is dropped and d is read as a new formula.
TEST(UnicodeReader, ErrorsWithTheirPlaces) {
    expectreads<unicodereader>({
        // Columns count bytes: ∧ takes three.
        {"p ∧ ∧ q", {}, {"1:7: missing formula before '∧'"}},
        {"p ↔ q ↔ r", {}, {"1:9: '↔' after '↔' needs parentheses"}},
        {"p ↔ q ≡ r", {}, {"1:9: '≡' after '↔' needs parentheses"}},
        {"p q", {}, {"1:3: missing connective before 'q'"}},
        {"p ∧ (q", {}, {"1:7: '(' without a matching ')'"}},
        {"p ∧ q)\nr", {"r"}, {"1:8: ')' without a matching '('"}},
        {"p & q", {}, {"1:3: unexpected '&'"}},
        {"p ∀ q", {}, {"1:3: unexpected '∀'"}},
        {"p ⟩ q", {}, {"1:3: unexpected '⟩'"}},
        {"p \xE2\x88", {}, {"1:3: unexpected byte 0xE2"}},
        {"\xC2\xAD", {}, {"1:1: unexpected '\xC2\xAD'"}},
        {"[]p", {}, {"1:2: missing agent after '['"}},
        {"[a p", {}, {"1:4: missing ']' after the agent"}},
        {"⟨a]p", {}, {"1:5: missing '⟩' after the agent"}},
        {"p [a]q", {}, {"1:3: missing connective before '['"}},
        // A formula that is incomplete at its line end goes on, up to the error.
        {"a\nb ∧\n∧ c\nd", {"a", "d"}, {"3:1: missing formula before '∧'"}},
        {"a\n¬\nb", {"a", "~( b )"}},
    });
}

TEST(UnicodeReader, MillionLevels) {
    constexpr std::size_t depth = 1000000;
    const std::string close = repeat(" )", depth);
    const std::vector<readcase> cases = {
        {repeat("¬", depth) + "p", {repeat("~( ", depth) + "p" + close}},
        {repeat("□", depth) + "p", {repeat("[ #1 ]( ", depth) + "p" + close}},
        {repeat("⟨a⟩", depth) + "p", {repeat("< a >( ", depth) + "p" + close}},
        {repeat("(", depth) + "p" + repeat(")", depth), {"p"}},
        {repeat("p → ", depth) + "q", {repeat("->( p, ", depth) + "q" + close}},
        {repeat("p ∧ ", depth) + "p", {repeat("&( ", depth) + "p" + repeat(", p )", depth)}},
    };
    // The size checks come first, so a mismatch fails with two numbers; the final comparison
    // avoids printing strings of several megabytes.
    for (const readcase& c : cases) {
        readout got = readall<unicodereader>(c.input);
        EXPECT_TRUE(got.errors.empty());
        ASSERT_EQ(got.formulas.size(), 1u);
        ASSERT_EQ(got.formulas[0].size(), c.formulas[0].size());
        EXPECT_TRUE(got.formulas[0] == c.formulas[0]);
    }
}

// No text is needed ahead of the formula here. Since → groups to the right, the last two boxes
// form the inner implication without parentheses.
TEST(UnicodeReader, ReadsFormulaByFormula) {
    expectstreams<unicodereader>("", "□(p → q) → □p → □q\n",
                                 "->( [ #1 ]( ->( p, q ) ), ->( [ #1 ]( p ), [ #1 ]( q ) ) )");
}

} // namespace
