// The reader of the input files of the hybrid-logic provers.

#include "readers/intohyloreader.h"
#include "readertesting.h"

#include <gtest/gtest.h>

using namespace modal;

namespace {

// The expected prefix forms fix how operators bind: ~ and the modalities tightest, then &, then v
// and |, then ->, then <->. Both arrows group to the right and | to the left, so "p | q | r" gives
// "|( |( p, q ), r )". Parentheses leave no trace of their own.
TEST(IntohyloReader, FormulasInPrefixForm) {
    expectreads<intohyloreader>({
        {"begin p & q end", {"&( p, q )"}},
        {"begin p1 & p2; [r1] p1 -> <r2> ~p2; end",
         {"&( p1, p2 )", "->( [ r1 ]( p1 ), < r2 >( ~( p2 ) ) )"}},
        {"begin p v q & r; p | q | r end", {"|( p, &( q, r ) )", "|( |( p, q ), r )"}},
        {"begin p -> q -> r; p <-> q <-> r end", {"->( p, ->( q, r ) )", "<->( p, <->( q, r ) )"}},
        {"begin p & q v r -> s <-> t end", {"<->( ->( |( &( p, q ), r ), s ), t )"}},
        {"begin true & ~false end", {"&( TRUE, ~( FALSE ) )"}},
        {"begin [ r1 ] < knows > p end", {"[ r1 ]( < knows >( p ) )"}},
        {"begin ~(p & q) end", {"~( &( p, q ) )"}},
        // Several blocks, empty formulas, comments.
        {"begin p end begin q; end", {"p", "q"}},
        {"begin ;; p;; end", {"p"}},
        {"begin end", {}},
        {"", {}},
        {"{ a comment; with semicolons }\nbegin\n  p; % to the end of the line; and on\n  q {;} & "
         "r\nend\n",
         {"p", "&( q, r )"}},
        {"signature { propositions = {p, q}; relations = {r1} }\nbegin p end", {"p"}},
    });
}

// Places are line:column, counted from 1. In "begin p & ; q end" the ';' is the eleventh
// character, hence 1:11; the broken formula is dropped and q is still read. At the end of the
// input the column is one past the last character, so "begin p;" reports 1:9. An unclosed comment
// or signature is reported at its opening brace, and nothing after that brace is read as a
// formula.
TEST(IntohyloReader, ErrorsWithTheirPlaces) {
    expectreads<intohyloreader>({
        {"p", {}, {"1:1: missing 'begin'"}},
        {"begin p", {}, {"1:8: missing ';' or 'end'"}},
        {"begin p;", {"p"}, {"1:9: missing 'end'"}},
        {"begin p & ; q end", {"q"}, {"1:11: missing formula before ';'"}},
        {"begin p q; r end", {"r"}, {"1:9: missing connective before 'q'"}},
        {"begin p & end begin q end", {"q"}, {"1:11: missing formula before 'end'"}},
        {"begin @n1 p; q end",
         {"q"},
         {"1:7: the satisfaction operator @ is outside multi-modal logic K"}},
        {"begin n1 & p; q end", {"q"}, {"1:7: the nominal n1 is outside multi-modal logic K"}},
        {"begin down x1. p; q end", {"q"}, {"1:7: the binder down is outside multi-modal logic K"}},
        {"begin A p; E q; r end",
         {"r"},
         {"1:7: the global modality A is outside multi-modal logic K",
          "1:12: the global modality E is outside multi-modal logic K"}},
        {"begin <-r1> p; q end",
         {"q"},
         {"1:7: the converse modality <- is outside multi-modal logic K"}},
        {"begin [] p; q end", {"q"}, {"1:8: missing relation after '['"}},
        {"begin [r1 p; q end", {"q"}, {"1:11: missing ']' after the relation"}},
        {"begin p { open\n", {}, {"1:9: comment without its closing '}'"}},
        {"begin p - q end", {}, {"1:9: unexpected '-'"}},
        {"signature { propositions = {p}\nbegin p end",
         {},
         {"1:11: signature without its closing '}'"}},
        {"signature begin p end", {"p"}, {"1:11: missing '{' after 'signature'"}},
        {"begin p begin q end", {}, {"1:9: missing ';' before 'begin'"}},
        // The block goes on after an error, up to its end.
        {"begin a;\nb & & c;\nd\nend", {"a", "d"}, {"2:5: missing formula before '&'"}},
    });
}

// A reader or writer that called itself once per level would be likely to run out of stack at this
// depth.
TEST(IntohyloReader, MillionLevels) {
    constexpr std::size_t depth = 1000000;
    const std::string close = repeat(" )", depth);
    // With a depth of 2, the arrow case "p -> p -> q" nests to the right as "->( p, ->( p, q ) )",
    // while "p & p & p" nests to the left as "&( &( p, p ), p )". The two chains therefore test
    // depth on opposite sides. The parenthesised case must come out as a bare p.
    const std::vector<readcase> cases = {
        {"begin " + repeat("~", depth) + "p end", {repeat("~( ", depth) + "p" + close}},
        {"begin " + repeat("[r1]", depth) + "p end", {repeat("[ r1 ]( ", depth) + "p" + close}},
        {"begin " + repeat("(", depth) + "p" + repeat(")", depth) + " end", {"p"}},
        {"begin " + repeat("p -> ", depth) + "q end", {repeat("->( p, ", depth) + "q" + close}},
        {"begin " + repeat("p & ", depth) + "p end",
         {repeat("&( ", depth) + "p" + repeat(", p )", depth)}},
    };
    for (const readcase& c : cases) {
        readout got = readall<intohyloreader>(c.input);
        EXPECT_TRUE(got.errors.empty());
        // Must stop the test on failure, since the lines below index the first formula.
        ASSERT_EQ(got.formulas.size(), 1u);
        ASSERT_EQ(got.formulas[0].size(), c.formulas[0].size());
        // The texts run to about ten million characters, so they are compared as a plain truth
        // value after their sizes; EXPECT_EQ would print both in full on a mismatch.
        EXPECT_TRUE(got.formulas[0] == c.formulas[0]);
    }
}

// The opening "begin" is passed apart from the formula, which carries its own ';' and so can be
// repeated within one block. Each [r1] takes just the operand next to it, so the second arrow
// joins two boxed formulas.
TEST(IntohyloReader, ReadsFormulaByFormula) {
    expectstreams<intohyloreader>("begin\n", "[r1](p -> q) -> [r1]p -> [r1]q;\n",
                                  "->( [ r1 ]( ->( p, q ) ), ->( [ r1 ]( p ), [ r1 ]( q ) ) )");
}

} // namespace
