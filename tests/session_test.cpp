// Whole sessions through the built program: input, and everything it prints after the banner.

#include "program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table: the name labels a failure, the input is fed to a fresh run, and the output
// must match to the last character, so a missing or extra line end fails the row.
struct session {
    const char* name;
    std::string input;
    std::string output; // after the banner
};

// These strings and echo are used while the table below is being initialised. Namespace-scope
// objects in one source file are initialised in the order they are defined, so the strings must
// stay above the table; moved below it, they would be read before they are constructed.
const std::string accepted = "parser returned Session()\n";
// RETURN writes its formula without a line end, so in the expected text this follows on the same
// line, as in "returning &( p, q )parser returned Command((no print))".
const std::string returned = "parser returned Command((no print))\n";
// The result when the input ends inside a command, or when recovery from an error finds no place
// to resume.
const std::string abandoned = "parser returned _recover_()\n";

// The line printed for a formula given as a command. The argument must already be in the program's
// prefix form: "p & q" is expected as "&( p, q )", and "[]p" as "[ #1 ]( p )", where numbered
// agents carry a # and named ones do not.
std::string echo(const std::string& prefix) {
    return "    formula: " + prefix + "\n";
}

// Each row is a complete run, so meta-variables set in one row are unknown in the next. Outputs
// are built from the pieces above, in the order the program prints them. Some rows pin limits:
// 4294967297 is 2^32 + 1, so as a 32-bit index it wraps to 1 and prints as #1. Error messages
// depend on distance: in "&;&;" the second AND comes too soon after the first to be reported,
// while in "&; p; q; &; r;" two good commands lie between and both are reported.
const std::vector<session> sessions = {
    // How a session ends.
    {"empty input", "", accepted},
    {"hash alone", "#", accepted},
    {"hash stops reading", "p;\n# q;\nthis is never read (", echo("p") + accepted},
    {"end of input after a command", "p;\n", echo("p") + accepted},
    {"return stops at once", "RETURN p & q;\nr;\n", "returning &( p, q )" + returned},
    {"return after commands", "p; RETURN [a]q; r;", echo("p") + "returning [ a ]( q )" + returned},
    {"incomplete command at end", "p &", "unexpected EOF\n" + abandoned},
    {"return without semicolon", "RETURN p", "unexpected EOF\n" + abandoned},

    // Precedence and associativity.
    {"and before or", "p & q | r;\np | q & r;",
     echo("|( &( p, q ), r )") + echo("|( p, &( q, r ) )") + accepted},
    {"implication to the right", "p -> q -> r;", echo("->( p, ->( q, r ) )") + accepted},
    {"and to the left", "p & q & r;", echo("&( &( p, q ), r )") + accepted},
    {"or to the left", "p | q | r;", echo("|( |( p, q ), r )") + accepted},
    {"prefix operators bind tightest", "~p & q;\n[a]p -> q;\n<>p | ~[]q;",
     echo("&( ~( p ), q )") + echo("->( [ a ]( p ), q )") +
         echo("|( < #1 >( p ), ~( [ #1 ]( q ) ) )") + accepted},
    {"all levels", "p -> q | r & s <-> t;",
     echo("<->( ->( p, |( q, &( r, s ) ) ), t )") + accepted},
    {"equivalence below implication", "p <-> q -> r;", echo("<->( p, ->( q, r ) )") + accepted},
    {"parentheses", "(p | q) & ~(r);\n((p));",
     echo("&( |( p, q ), ~( r ) )") + echo("p") + accepted},
    {"chained equivalence is an error", "p <-> q <-> r;\ns;",
     "unexpected EQUIV\n" + echo("s") + accepted},
    {"constants", "TRUE; true; FALSE; false; True;",
     echo("TRUE") + echo("TRUE") + echo("FALSE") + echo("FALSE") + echo("True") + accepted},

    // Modalities in their four spellings.
    {"unindexed is agent one", "[]p; [1]p; <>p; <1>p;",
     echo("[ #1 ]( p )") + echo("[ #1 ]( p )") + echo("< #1 >( p )") + echo("< #1 >( p )") +
         accepted},
    {"bracketed index", "[a]p; <b>p; [3]p; <12>~p; [007]p;",
     echo("[ a ]( p )") + echo("< b >( p )") + echo("[ #3 ]( p )") + echo("< #12 >( ~( p ) )") +
         "unexpected NUMBER\n" + accepted},
    {"index after the operator", "[]a p; <>3 p; <>3p; []b []c q;",
     echo("[ a ]( p )") + echo("< #3 >( p )") + echo("< #3 >( p )") + echo("[ b ]( [ c ]( q ) )") +
         accepted},
    {"identifier after [] is a variable before an operator", "[]a; []a & p; <>a -> q; ([]a);",
     echo("[ #1 ]( a )") + echo("&( [ #1 ]( a ), p )") + echo("->( < #1 >( a ), q )") +
         echo("[ #1 ]( a )") + accepted},
    {"number after [] must be an index", "[]3;\n[]3 p;",
     "unexpected SEMICOLON\n" + echo("[ #3 ]( p )") + accepted},
    {"identifier after [] before a bracket", "[]a ];", "unexpected BOXEND\n" + accepted},
    {"large index wraps", "[4294967297]p;", echo("[ #1 ]( p )") + accepted},
    {"bracketed modality of a parenthesised formula", "[b](a)&Foo;",
     echo("&( [ b ]( a ), Foo )") + accepted},

    // Meta-variables.
    {"undefined meta-variable", "$x;", echo("< NOT FOUND >( FALSE )") + accepted},
    {"assignment prints nothing", "$x = p;\n$x & q;", echo("&( p, q )") + accepted},
    {"right side reads the old value", "$x = p; $x = $x & q; $x;", echo("&( p, q )") + accepted},
    {"names are case sensitive", "$x = p; $X;", echo("< NOT FOUND >( FALSE )") + accepted},
    {"meta-variable inside a formula", "$a = [a]p; <>$a | $a;",
     echo("|( < #1 >( [ a ]( p ) ), [ a ]( p ) )") + accepted},
    {"return a meta-variable", "$r = p -> q; RETURN $r;", "returning ->( p, q )" + returned},

    // Negation normal form.
    {"nnf", "NNF(~~p); NNF(~p); NNF(~(p -> q)); NNF(p <-> q);",
     echo("p") + echo("~( p )") + echo("&( p, ~( q ) )") +
         echo("&( |( ~( p ), q ), |( p, ~( q ) ) )") + accepted},
    {"nnf through modalities", "NNF(~[a]p); NNF(~<>(p | ~q)); NNF(~TRUE);",
     echo("< a >( ~( p ) )") + echo("[ #1 ]( &( ~( p ), q ) )") + echo("FALSE") + accepted},
    {"nnf inside a formula", "$x = ~(p & q); NNF($x) -> $x;",
     echo("->( |( ~( p ), ~( q ) ), ~( &( p, q ) ) )") + accepted},
    {"nnf needs parentheses", "NNF p;\nq;", "unexpected ID\n" + echo("q") + accepted},

    // Syntax errors and recovery.
    {"error inside parentheses", "(p & );",
     "unexpected RIGHTPAR\n" + echo("< ERROR >( FALSE )") + accepted},
    {"error inside nnf", "NNF(p & );",
     "unexpected RIGHTPAR\n" + echo("< wrong NNF >( FALSE )") + accepted},
    {"error deep inside parentheses recovers at the nearest", "((p & ) | q);",
     "unexpected RIGHTPAR\n" + echo("|( < ERROR >( FALSE ), q )") + accepted},
    {"command level error", "p q;\nr;", "unexpected ID\n" + echo("r") + accepted},
    {"stray right parenthesis", ") x ;\np;", "unexpected ID\n" + echo("p") + accepted},
    {"stray box end", "] x ;\np;", "unexpected ID\n" + echo("p") + accepted},
    {"stray right parenthesis alone", ");p;", "unexpected SEMICOLON\n" + echo("p") + accepted},
    {"bad characters", "p % q;\n!;\nr;", "unexpected ERROR\n" + echo("r") + accepted},
    {"close errors are reported once", "&;&;\np;", "unexpected AND\n" + echo("p") + accepted},
    {"errors far apart are both reported", "&; p; q; &; r;",
     "unexpected AND\n" + echo("p") + echo("q") + "unexpected AND\n" + echo("r") + accepted},
    {"error at the end of input", "p & q", "unexpected EOF\n" + abandoned},
    {"skipping ends at the end of input", "p q r", "unexpected ID\n" + abandoned},
    {"lone dollar and underscore", "$ p; q; r; _q; s;",
     "unexpected ERROR\n" + echo("q") + echo("r") + "unexpected ERROR\n" + echo("s") + accepted},

    // Comments and layout.
    {"comments and blank lines", "// a comment\np /* inline */ & q;\n\n\t r;",
     echo("&( p, q )") + echo("r") + accepted},
    {"several commands on one line", "p;q;r;", echo("p") + echo("q") + echo("r") + accepted},
};

// Rows are checked with EXPECT, so a failing row does not stop the ones after it.
TEST(Session, TableOfSessions) {
    for (const session& s : sessions) {
        // Adds the row's name to failure messages; without it they would show only the differing
        // text, not which session produced it.
        SCOPED_TRACE(s.name);
        programrun run = runprogram(s.input);
        EXPECT_EQ(run.out, banner + s.output);
        // The exit status is 0 for every row, also for those that end in a syntax error or an
        // abandoned parse; what went wrong is visible only in the output.
        EXPECT_EQ(run.status, 0);
    }
}

// Recovery does not skip forever. The semicolon that would let it resume comes after 151 symbols,
// the AND and 150 IDs, which is past the limit, so the parse is abandoned although a good command
// follows.
TEST(Session, ErrorAfterHundredUnusableSymbolsGivesUp) {
    std::string input = "&";
    // The leading space keeps the names apart; run together they would be read as one long
    // identifier, and recovery would have a single symbol to skip.
    for (int i = 0; i < 150; ++i)
        input += " p";
    input += ";\nq;";
    programrun run = runprogram(input);
    // There is one message for the whole run of skipped symbols, and no echo of q, because parsing
    // stops before reaching it.
    EXPECT_EQ(run.out, banner + "unexpected AND\n" + abandoned);
}

// The other side of the limit: this input differs from the previous test's only in the number of
// IDs, and here recovery succeeds.
TEST(Session, HundredthSymbolStillRecovers) {
    std::string input = "&";
    // The AND is symbol 1, the 98 IDs are symbols 2 to 99, and the semicolon is symbol 100, the
    // last one at which recovery is shown to work. Changing the count moves the semicolon off this
    // boundary.
    for (int i = 0; i < 98; ++i)
        input += " p";
    input += ";\nq;";
    programrun run = runprogram(input);
    // The echo of q shows that parsing resumed right after the semicolon, and the session then
    // ends normally.
    EXPECT_EQ(run.out, banner + "unexpected AND\n" + echo("q") + accepted);
}

} // namespace
