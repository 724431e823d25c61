// The reader of TPTP's annotated modal formulas.

#include "readers/tptpreader.h"
#include "readertesting.h"

#include <gtest/gtest.h>

using namespace modal;

namespace {

// Feeds annotated formulas as text to the TPTP reader and compares the prefix form, labels,
// declared logics and error messages that come back. Many cases wrap a bare formula in one axiom
// named f; the 14 characters before the formula put its start at column 15, so the expected error
// columns depend on the exact text of this wrapper. Tables of input, expected formulas and
// expected errors go to a shared helper, while tests that need labels, logics or cheap comparison
// of huge results run the reader themselves.
std::string tff(const std::string& formula) {
    return "tff(f, axiom, " + formula + ").";
}

// The rows fix how connectives map to the prefix operators. A run of & or | nests to the left, <=
// swaps its sides, and <~>, ~| and ~& become a negation around the plain connective. A modality
// without an index gets #1, so {$box} and [.] both print as [ #1 ], and a modality binds tighter
// than a binary connective.
TEST(TptpReader, FormulasInPrefixForm) {
    expectreads<tptpreader>({
        {tff("p & q"), {"&( p, q )"}},
        {tff("p & q & r"), {"&( &( p, q ), r )"}},
        {tff("p | q | r"), {"|( |( p, q ), r )"}},
        {tff("(p & q) | r"), {"|( &( p, q ), r )"}},
        {tff("p => (q => r)"), {"->( p, ->( q, r ) )"}},
        {tff("p <=> q"), {"<->( p, q )"}},
        {tff("p <= q"), {"->( q, p )"}},
        {tff("p <~> q"), {"~( <->( p, q ) )"}},
        {tff("p ~| q"), {"~( |( p, q ) )"}},
        {tff("p ~& q"), {"~( &( p, q ) )"}},
        {tff("~ p & q"), {"&( ~( p ), q )"}},
        {tff("~ ~ (p)"), {"~( ~( p ) )"}},
        {tff("$true | $false"), {"|( TRUE, FALSE )"}},
        {tff("{$box} @ (p) => {$dia} @ (p)"), {"->( [ #1 ]( p ), < #1 >( p ) )"}},
        {tff("{$box(#a)} @ (p) & {$dia(#b)} @ (~ q)"), {"&( [ a ]( p ), < b >( ~( q ) ) )"}},
        {tff("{$box(#3)} @ ({$box(#1)} @ (p))"), {"[ #3 ]( [ #1 ]( p ) )"}},
        {tff("{ $box ( #a ) } @ p"), {"[ a ]( p )"}},
        {tff("{$box(#'A b')} @ (p)"), {"[ A b ]( p )"}},
        {tff("[.] p & <.> q"), {"&( [ #1 ]( p ), < #1 >( q ) )"}},
        {tff("[#a] p | <#b> q"), {"|( [ a ]( p ), < b >( q ) )"}},
        {tff("[.] [#a] <.> p"), {"[ #1 ]( [ a ]( < #1 >( p ) ) )"}},
        // The other names of the modalities, and the short forms applied with @.
        {tff("{$necessary} @ (p) => {$possible} @ (p)"), {"->( [ #1 ]( p ), < #1 >( p ) )"}},
        {tff("{$knows(#a)} @ (p) & {$believes(#b)} @ (q)"), {"&( [ a ]( p ), [ b ]( q ) )"}},
        {tff("[.] @ (p) & [#a] @ (q) & <#a> @ (r)"),
         {"&( &( [ #1 ]( p ), [ a ]( q ) ), < a >( r ) )"}},
        // Atoms are lower words or quoted; a quoted lower word is the same atom.
        {tff("'P' & 'it\\'s' & 'p' & 'a\\\\b' & x_1Y"),
         {"&( &( &( &( P, it's ), p ), a\\b ), x_1Y )"}},
    });
}

// Seven annotated entries give only four formulas, because the logic and type lines yield none.
// The remaining lines check that a name may be a word, a number or quoted, that quotes and escapes
// are gone from the label, that the role stays as written, and that the source and useful info
// after a formula are passed over. The block comment spans a line break and ends right before an
// entry.
TEST(TptpReader, AnnotatedFormulasKeepTheirNameAndRole) {
    const std::string input =
        "% The problem\n"
        "tff(modal_k, logic, $modal == [ $constants == $rigid, $quantification == $constant,\n"
        "    $modalities == $modal_system_K ] ).\n"
        "tff(p_type, type, p: $o).\n"
        "/* two\n   lines */ tff(axiom_1, axiom, p).\n"
        "thf(2, hypothesis, q, file('x.p', 'a b'), [useful(info)]).\n"
        "tff('it\\'s', lemma, r).\n"
        "fof('my goal', conjecture, p & q).\n";
    readout got = readall<tptpreader>(input);
    EXPECT_TRUE(got.errors.empty());
    EXPECT_EQ(got.formulas, (std::vector<std::string>{"p", "q", "r", "&( p, q )"}));
    // Labels run parallel to the formulas, one "name role" string for each, so a label for the
    // logic or type line would shift the list and fail here.
    EXPECT_EQ(got.labels, (std::vector<std::string>{"axiom_1 axiom", "2 hypothesis", "it's lemma",
                                                    "my goal conjecture"}));
}

// What a logic line declares, the formulas after it carry; a line that cannot be read leaves
// the formulas after it without a logic, which is an error for each, never K.
TEST(TptpReader, FormulasCarryTheDeclaredLogic) {
    // Returns errors and formulas in one list, in the order the reader produces them. That lets a
    // case check that the error of a logic line comes before the error of the formula that depends
    // on it.
    auto logics = [](const std::string& input) {
        std::istringstream in(input);
        tptpreader reader(in, "test");
        std::vector<std::string> got;
        // The handler has to be set before the first call of next, since errors arrive through it
        // while next is running and not through its result.
        reader.onerror = [&](const readerror& e) {
            got.push_back(std::to_string(e.at.line) + ":" + std::to_string(e.at.column) + ": " +
                          e.message);
        };
        // An error does not end the loop: next reports it to the handler and goes on to the
        // following formula, and gives an empty result only at the end of the input.
        while (auto e = reader.next()) {
            std::string conditions;
            // The systems declared for single modalities are listed after the general one as
            // agent:conditions. In the row with S5 for all, KD for a and K for #1, this adds " a:2
            // #1:0" after the 17 of S5.
            for (const auto& [who, system] : e->logic->some)
                conditions += " " + who.getstring() + ":" + std::to_string(system.conditions);
            got.push_back(e->name + " " + e->logic->describe() + " " +
                          std::to_string(e->logic->all.conditions) + conditions);
        }
        return got;
    };
    // The text before the modalities is 93 characters long, so an unknown system given directly is
    // reported at column 94. In "[ $modal_system_S5, $modal_system_K ]" the second system starts
    // 20 characters later, at 114.
    auto line = [](const std::string& modalities) {
        return "tff(l, logic, $modal == [ $constants == $rigid, $quantification == $constant, "
               "$modalities == " +
               modalities + " ] ).\n";
    };
    // The conditions are a sum of bits, as the single systems show: KT 1, KD 2, KB 4, K4 8 and K5
    // 16. Combined systems add them up: S4 is 1 + 8 = 9, S5 is 1 + 16 = 17, and D45 is 2 + 8 + 16
    // = 26. M has the same conditions as KT but keeps its own name in the description.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"tff(a, axiom, p).\n", {"a K 0"}},
        {line("$modal_system_S5") + "tff(a, axiom, p).\ntff(b, axiom, q).\n",
         {"a S5 17", "b S5 17"}},
        {line("$modal_system_KD") + "tff(a, axiom, p).\n", {"a KD 2"}},
        {line("$modal_system_KT") + "tff(a, axiom, p).\n", {"a KT 1"}},
        {line("$modal_system_M") + "tff(a, axiom, p).\n", {"a M 1"}},
        {line("$modal_system_KB") + "tff(a, axiom, p).\n", {"a KB 4"}},
        {line("$modal_system_B") + "tff(a, axiom, p).\n", {"a B 5"}},
        {line("$modal_system_K4") + "tff(a, axiom, p).\n", {"a K4 8"}},
        {line("$modal_system_K5") + "tff(a, axiom, p).\n", {"a K5 16"}},
        {line("$modal_system_S4") + "tff(a, axiom, p).\n", {"a S4 9"}},
        {line("$modal_system_D45") + "tff(a, axiom, p).\n", {"a D45 26"}},
        {line("$modal_system_KB5") + "tff(a, axiom, p).\n", {"a KB5 20"}},
        {line("[ $modal_system_S5, {$box(#a)} == $modal_system_KD, {$knows} == $modal_system_K ]") +
             "tff(a, axiom, p).\n",
         {"a S5, KD for a, K for #1 17 a:2 #1:0"}},
        {"thf(l, logic, $alethic_modal == [ $modalities == $modal_system_S4 ]).\n"
         "thf(a, conjecture, p).\n",
         {"a S4 9"}},
        {line("$modal_system_KX") + "tff(a, axiom, p).\n",
         {"1:94: unknown modal system '$modal_system_KX'",
          "2:1: the logic of this formula is unknown: its logic line has an error"}},
        {line("$modal_system_K4T") + "tff(a, axiom, p).\n",
         {"1:94: unknown modal system '$modal_system_K4T'",
          "2:1: the logic of this formula is unknown: its logic line has an error"}},
        {line("[ $modal_system_S5, $modal_system_K ]") + "tff(a, axiom, p).\n",
         {"1:114: a second system for all modalities",
          "2:1: the logic of this formula is unknown: its logic line has an error"}},
        {line("[ {$box(#a)} == $modal_system_S5, {$box(#a)} == $modal_system_K ]") +
             "tff(a, axiom, p).\n",
         {"1:128: a second system for this modality",
          "2:1: the logic of this formula is unknown: its logic line has an error"}},
        {"tff(l, logic, $modal == [ $modalities == $modal_system_S5, $modalities == "
         "$modal_system_K ]).\ntff(a, axiom, p).\n",
         {"1:60: a second '$modalities' in the logic",
          "2:1: the logic of this formula is unknown: its logic line has an error"}},
        {"tff(l, logic, $temporal == [ $modalities == $modal_system_K ]).\n",
         {"1:15: the logic '$temporal' is not read: only $modal and its kinds"}},
    };
    // The whole list is compared, so an extra formula or error fails as well as a wrong one. The
    // trace puts the input into the failure message, which is needed to tell the rows of the loop
    // apart.
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(logics(input), expected);
    }
}

// The place depends on the construct: an infix operator such as = or @ is reported where it
// stands, at column 17, but an atom with arguments at the atom itself, column 15. For include and
// cnf the whole entry is dropped, and the formula on the next line is still read.
TEST(TptpReader, ConstructsOutsideModalLogicAreNamed) {
    const std::string k = " is outside propositional modal logic";
    expectreads<tptpreader>({
        {tff("![X]: p"), {}, {"1:15: the quantifier '!'" + k}},
        {tff("?[X]: p"), {}, {"1:15: the quantifier '?'" + k}},
        {tff("p & X"), {}, {"1:19: the variable X" + k}},
        {tff("p(a)"), {}, {"1:15: an atom with arguments" + k}},
        {tff("'p' (a)"), {}, {"1:15: an atom with arguments" + k}},
        {tff("a = b"), {}, {"1:17: equality '='" + k}},
        {tff("a != b"), {}, {"1:17: inequality '!='" + k}},
        {tff("42"), {}, {"1:15: a number" + k}},
        {tff("\"x\""), {}, {"1:15: a distinct object" + k}},
        {tff("$i"), {}, {"1:15: '$i'" + k}},
        {tff("[a, b]"), {}, {"1:15: a tuple '['" + k}},
        {tff("p @ q"), {}, {"1:17: application '@'" + k}},
        {tff("^[X]: p"), {}, {"1:15: the lambda '^'" + k}},
        {"include('Axioms/K.ax').\n" + tff("p"),
         {"p"},
         {"1:1: include is not read: the formulas must be in the file"}},
        {"cnf(c, axiom, p).\n" + tff("q"),
         {"q"},
         {"1:1: 'cnf' formulas are not read: only tff, thf and fof"}},
        {tff("{$obligatory} @ (p)"),
         {},
         {"1:16: unknown modality '$obligatory': only $box, $dia, $necessary, $possible, $knows "
          "and $believes are read"}},
    });
}

// Only & and | may be repeated without parentheses, and only with themselves. The error is placed
// at the second connective: in "p & q | r" the p is at column 15, & at 17, q at 19 and | at 21.
TEST(TptpReader, ConnectivesNeedParenthesesWhenMixed) {
    expectreads<tptpreader>({
        {tff("p & q | r"), {}, {"1:21: '|' after '&' needs parentheses"}},
        {tff("p | q & r"), {}, {"1:21: '&' after '|' needs parentheses"}},
        {tff("p => q => r"), {}, {"1:22: '=>' after '=>' needs parentheses"}},
        {tff("p <=> q <=> r"), {}, {"1:23: '<=>' after '<=>' needs parentheses"}},
        {tff("p & q ~& r"), {}, {"1:21: '~&' after '&' needs parentheses"}},
        {tff("p ~| q ~| r"), {}, {"1:22: '~|' after '~|' needs parentheses"}},
    });
}

// An error costs the entry it is in, and reading resumes at the next one. With the missing '.' the
// error is at 2:1, on the word that begins the second entry, and q must still come out, so that
// word may not be skipped during recovery. In "(p & q" the wrapper's own ')' closes the open
// parenthesis, so the complaint is about the '.' at column 22.
TEST(TptpReader, ErrorsWithTheirPlaces) {
    expectreads<tptpreader>({
        {tff("p & ") + "\n" + tff("q"), {"q"}, {"1:19: missing formula before ')'"}},
        {tff("p & & q") + "\ntff(g, axiom, q).", {"q"}, {"1:19: missing formula before '&'"}},
        {tff("p q"), {}, {"1:17: missing connective before 'q'"}},
        {tff("(p & q"), {}, {"1:22: unexpected '.'"}},
        {tff("p)"), {}, {"1:17: missing '.' after the annotated formula"}},
        {"tff(a, axiom, p)\ntff(b, axiom, q).",
         {"q"},
         {"2:1: missing '.' after the annotated formula"}},
        {"tff(a axiom, p).", {}, {"1:7: missing ',' after the name"}},
        {"tff(a, Axiom, p).", {}, {"1:8: missing the role of the annotated formula"}},
        {"tff(, axiom, p).", {}, {"1:5: missing the name of the annotated formula"}},
        {"tff a.", {}, {"1:5: missing '(' after 'tff'"}},
        {"p & q.\n" + tff("q"),
         {"q"},
         {"1:1: expected an annotated formula such as tff(NAME, ROLE, FORMULA)."}},
        {tff("'unclosed"), {}, {"1:15: quoted atom without its closing quote"}},
        {tff("''"), {}, {"1:15: empty quoted atom"}},
        {tff("'a\\b'"), {}, {"1:17: in a quoted atom, '\\' escapes only '\\' and '''"}},
        {"/* open", {}, {"1:1: unterminated comment"}},
        {tff("{$box} (p)"), {}, {"1:22: missing '@' after the modality"}},
        {tff("{$box(a)} @ p"), {}, {"1:21: missing '#' before the index of the modality"}},
        {tff("{$box(#a} @ p"), {}, {"1:23: missing ')' after the index of the modality"}},
        {tff("{box} @ p"), {}, {"1:16: missing '$box' or '$dia' after '{'"}},
        {tff("[#a p"), {}, {"1:19: missing ']' after the modality"}},
        {tff("<#> p"), {}, {"1:17: missing the index after '#'"}},
        {"tff(a, logic, $modal == [", {}, {"1:26: missing a property of the logic"}},
        // Each error on a line of its own, and the good formulas between them.
        {tff("p &") + "\n" + tff("a") + "\n" + tff("X") + "\n" + tff("b"),
         {"a", "b"},
         {"1:18: missing formula before ')'",
          "3:15: the variable X is outside propositional modal logic"}},
    });
}

// Each row nests or chains a million levels in another way. Code that recursed once per level,
// whether in reading, printing or releasing the formula, would be likely to exhaust the call stack
// here.
TEST(TptpReader, MillionLevels) {
    constexpr std::size_t depth = 1000000;
    const std::string close = repeat(" )", depth);
    // The shape of the result differs by row. Plain parentheses leave just p, => with parentheses
    // nests to the right, and the & chain nests to the left: at depth 2, "p & p & p" gives "&( &(
    // p, p ), p )".
    const std::vector<readcase> cases = {
        {tff(repeat("~ ", depth) + "p"), {repeat("~( ", depth) + "p" + close}},
        {tff(repeat("{$box} @ (", depth) + "p" + repeat(")", depth)),
         {repeat("[ #1 ]( ", depth) + "p" + close}},
        {tff(repeat("<#a> ", depth) + "p"), {repeat("< a >( ", depth) + "p" + close}},
        {tff(repeat("(", depth) + "p" + repeat(")", depth)), {"p"}},
        {tff(repeat("p => (", depth) + "q" + repeat(")", depth)),
         {repeat("->( p, ", depth) + "q" + close}},
        {tff(repeat("p & ", depth) + "p"), {repeat("&( ", depth) + "p" + repeat(", p )", depth)}},
    };
    for (const readcase& c : cases) {
        readout got = readall<tptpreader>(c.input);
        EXPECT_TRUE(got.errors.empty());
        // This has to be an ASSERT, since the lines below index the first formula and must not run
        // on an empty list.
        ASSERT_EQ(got.formulas.size(), 1u);
        ASSERT_EQ(got.formulas[0].size(), c.formulas[0].size());
        // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both strings,
        // megabytes long, on a failure. The size check before it gives a short message for the
        // commonest kind of difference.
        EXPECT_TRUE(got.formulas[0] == c.formulas[0]);
    }
}

// The logic line comes first and yields no formula of its own. The inner implications of the
// formula are in parentheses because => cannot follow => without them.
TEST(TptpReader, ReadsFormulaByFormula) {
    expectstreams<tptpreader>(
        "tff(modal_k, logic, $modal == [ $modalities == $modal_system_K ] ).\n",
        "tff(k, axiom, {$box} @ (p => q) => ({$box} @ (p) => {$box} @ (q))).\n",
        "->( [ #1 ]( ->( p, q ) ), ->( [ #1 ]( p ), [ #1 ]( q ) ) )");
}

} // namespace
