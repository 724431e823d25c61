// The reader of the Logics Workbench's formulas.

#include "readers/lwbreader.h"
#include "readertesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace modal;

namespace {

// The rows fix how tightly the connectives bind: the prefix operators most, then &, v, -> and last
// <->. A chain of & or v groups to the left, one of -> or <-> to the right, so p -> q -> r is p ->
// (q -> r).
TEST(LwbReader, FormulasInPrefixForm) {
    // The digits after box or dia are the agent, read as a number: box007 gives #7, and a bare box
    // gives #1. A keyword has to be a whole word, so pvq is one variable and not a disjunction.
    expectreads<lwbreader>({
        {"p & q", {"&( p, q )"}},
        {"p v q & r", {"|( p, &( q, r ) )"}},
        {"p & q v r -> s <-> t", {"<->( ->( |( &( p, q ), r ), s ), t )"}},
        {"p & q & r", {"&( &( p, q ), r )"}},
        {"p v q v r", {"|( |( p, q ), r )"}},
        {"p -> q -> r", {"->( p, ->( q, r ) )"}},
        {"p <-> q <-> r", {"<->( p, <->( q, r ) )"}},
        {"(p -> q) -> r", {"->( ->( p, q ), r )"}},
        {"~p & q", {"&( ~( p ), q )"}},
        {"~(p & q)", {"~( &( p, q ) )"}},
        {"box p -> dia ~q", {"->( [ #1 ]( p ), < #1 >( ~( q ) ) )"}},
        {"box1 p & dia2 q & box12 r", {"&( &( [ #1 ]( p ), < #2 >( q ) ), [ #12 ]( r ) )"}},
        {"box007 p", {"[ #7 ]( p )"}},
        {"box box ~dia p", {"[ #1 ]( [ #1 ]( ~( < #1 >( p ) ) ) )"}},
        {"true & false", {"&( TRUE, FALSE )"}},
        // Words that only start like a keyword are variables.
        {"boxes v vv & diamond & box1a & truer",
         {"|( boxes, &( &( &( vv, diamond ), box1a ), truer ) )"}},
        {"P1 & x_2", {"&( P1, x_2 )"}},
        {"pvq", {"pvq"}},
    });
}

// A line end closes a formula that is complete and has no open bracket; otherwise it counts as a
// blank. Empty lines and extra semicolons give no formula.
TEST(LwbReader, OneFormulaPerLineOrSeparatedBySemicolons) {
    expectreads<lwbreader>({
        {"p\nq\n", {"p", "q"}},
        {"p; q; r", {"p", "q", "r"}},
        {"p;\n\n;; q\n\n", {"p", "q"}},
        {"", {}},
        {"  \n\t\n", {}},
        // An incomplete formula goes on over the next line.
        {"(p &\n q)\nr", {"&( p, q )", "r"}},
        {"p ->\n\n q", {"->( p, q )"}},
        {"p\r\nq\r\n", {"p", "q"}},
    });
}

// The benchmark files' own layout: a title, begin, numbered formulas, end. Each formula is
// named after the file and its number; the words of the layout are atoms elsewhere.
TEST(LwbReader, TheBenchmarkLayout) {
    // The second formula breaks off after ->, so it has to go on over the line end in this layout
    // too. The blank before its colon is allowed.
    const std::string input = "benchmark formulas k_x_p.txt\nbegin\n1: p v ~p\n2 : box (q ->\n q)\n"
                              "end\n";
    readout got = readall<lwbreader>(input);
    EXPECT_TRUE(got.errors.empty()) << got.errors.front();
    EXPECT_EQ(got.formulas, (std::vector<std::string>{"|( p, ~( p ) )", "[ #1 ]( ->( q, q ) )"}));
    // The name comes from the title, without .txt, then an underscore and the number before the
    // colon. The blank at the end stands before a part that is empty here.
    EXPECT_EQ(got.labels, (std::vector<std::string>{"k_x_p_1 ", "k_x_p_2 "}));
    expectreads<lwbreader>({
        {"begin & end\nbenchmark", {"&( begin, end )", "benchmark"}},
        {"p\nbenchmark formulas x", {"p"}, {"2:11: missing connective before 'formulas'"}},
    });
}

// Every formula of the benchmark for K reads; a few, checked by hand, read as they were meant.
TEST(LwbReader, EveryFormulaOfTheBenchmarkFiles) {
    const std::filesystem::path folder = std::filesystem::path(SHARED_DIR) / "lwb-k";
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no " << folder;
    std::map<std::string, std::vector<std::string>> read;
    std::size_t count = 0;
    // The directory iterator gives files in no fixed order, so the results are kept by file name
    // and looked up after the loop.
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().extension() != ".txt") continue;
        std::ifstream stream(file.path());
        std::ostringstream text;
        text << stream.rdbuf();
        readout got = readall<lwbreader>(text.str());
        // GoogleTest evaluates what is streamed into a check just when the check fails, so front()
        // is not called on an empty list.
        EXPECT_TRUE(got.errors.empty()) << file.path() << ": " << got.errors.front();
        EXPECT_EQ(got.formulas.size(), 21u) << file.path();
        count += got.formulas.size();
        read[file.path().stem().string()] = got.formulas;
    }
    // 18 files of 21 formulas make 378, so a file that is absent from the folder shows here.
    EXPECT_EQ(count, 378u);
    EXPECT_EQ(read["k_ph_p"][0], "->( < #1 >( &( p101, p201 ) ), < #1 >( &( p101, p201 ) ) )");
    EXPECT_EQ(read["k_ph_n"][0], "->( < #1 >( &( p101, p201 ) ), < #1 >( &( ~( p101 ), p201 ) ) )");
    EXPECT_EQ(read["k_lin_n"][0], "|( |( FALSE, |( [ #1 ]( ->( [ #1 ]( p1 ), p1 ) ), [ #1 ]( ->( "
                                  "[ #1 ]( p1 ), p1 ) ) ) ), FALSE )");
}

// A formula missing at the end of the input is placed one column past the last byte: "p &" has
// three, so the place is 1:4. A tab counts as one column. After an error, reading goes on behind
// the next ';' or line end.
TEST(LwbReader, ErrorsWithTheirPlaces) {
    expectreads<lwbreader>({
        {"p &", {}, {"1:4: missing formula before the end of the input"}},
        {"p & ; q", {"q"}, {"1:5: missing formula before ';'"}},
        {"p q\nr", {"r"}, {"1:3: missing connective before 'q'"}},
        {"(p\nq", {}, {"2:1: missing connective before 'q'"}},
        {"p)", {}, {"1:2: ')' without a matching '('"}},
        {"(p & q", {}, {"1:1: '(' without a matching ')'"}},
        {"p -> & q\nr", {"r"}, {"1:6: missing formula before '&'"}},
        {"p => q\nr", {"r"}, {"1:3: unexpected '='"}},
        {"p - q", {}, {"1:3: unexpected '-'"}},
        {"p <- q", {}, {"1:3: unexpected '<'"}},
        {"box", {}, {"1:4: missing formula before the end of the input"}},
        {"p & \xC3\xA9", {}, {"1:5: unexpected '\xC3\xA9'"}},
        {"p & \x01", {}, {"1:5: unexpected byte 0x01"}},
        {"\tp & \xFF\nq", {"q"}, {"1:6: unexpected byte 0xFF"}},
        // One error costs one message, and the formulas around it are read.
        {"a\nb & & c\nd", {"a", "d"}, {"2:5: missing formula before '&'"}},
    });
}

// Code that called itself once for each level could exhaust the stack at this depth, whether it
// reads, writes or frees the formula.
TEST(LwbReader, MillionLevels) {
    constexpr std::size_t depth = 1000000;
    const std::string close = repeat(" )", depth);
    // With a depth of 2 the row for & reads p & p & p and expects &( &( p, p ), p ): the left
    // grouping puts all the openings first. The arrow groups to the right and nests in its second
    // operand.
    const std::vector<readcase> cases = {
        {repeat("~", depth) + "p", {repeat("~( ", depth) + "p" + close}},
        {repeat("box ", depth) + "p", {repeat("[ #1 ]( ", depth) + "p" + close}},
        {repeat("dia3 ", depth) + "p", {repeat("< #3 >( ", depth) + "p" + close}},
        {repeat("(", depth) + "p" + repeat(")", depth), {"p"}},
        {repeat("p -> ", depth) + "q", {repeat("->( p, ", depth) + "q" + close}},
        {repeat("p & ", depth) + "p", {repeat("&( ", depth) + "p" + repeat(", p )", depth)}},
        {repeat("(p v ", depth) + "q" + repeat(")", depth),
         {repeat("|( p, ", depth) + "q" + close}},
    };
    for (const readcase& c : cases) {
        readout got = readall<lwbreader>(c.input);
        EXPECT_TRUE(got.errors.empty());
        ASSERT_EQ(got.formulas.size(), 1u);
        ASSERT_EQ(got.formulas[0].size(), c.formulas[0].size());
        // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of several
        // megabytes, as EXPECT_EQ would.
        EXPECT_TRUE(got.formulas[0] == c.formulas[0]);
    }
}

TEST(LwbReader, ReadsFormulaByFormula) {
    // The brackets around p -> q are needed, since box binds tighter than the arrow and would
    // otherwise take p alone.
    expectstreams<lwbreader>("", "box (p -> q) -> (box p -> box q)\n",
                             "->( [ #1 ]( ->( p, q ) ), ->( [ #1 ]( p ), [ #1 ]( q ) ) )");
}

} // namespace
