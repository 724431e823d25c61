// The library's one call: parse() gives the formulas and errors that modalfmt gives for the
// same text, each formula with where it starts, and writes nothing; the formula view walks,
// compares and hashes formulas of any depth.

#include "formulas/formview.h"
#include "program.h"
#include "readers/notationtable.h"
#include "readers/parse.h"
#include "readertesting.h"
#include "repeat.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

using namespace modal;

namespace {

// Parses a text that must hold exactly one formula and returns that formula. The EXPECT checks
// record a failure but don't stop the function, so the caller still gets the first formula if
// there are several. With no formula at all, at(0) throws, which ends the test instead of reading
// past the end.
form only(const std::string& text, const std::string& notation = "modal") {
    parseresult r = parse(text, notation);
    EXPECT_TRUE(r.ok()) << text;
    EXPECT_EQ(r.formulas().size(), 1u) << text;
    return r.formulas().at(0).formula;
}

// What modalfmt writes for the text in prefix notation, and its error lines without the
// quote and the caret, against what parse() gives.
void expectasmodalfmt(const std::string& text, const std::string& notation) {
    // Both sides run on the same text: first the program, whose output is put into a comparable
    // form, then parse(). The trace names the notation and the text, because a failure in here
    // would otherwise not tell which case of the caller's list it came from.
    SCOPED_TRACE(notation + ": " + text);
    commandrun run = modalfmt({"--from=" + notation, "--to=prefix"}, text);
    std::istringstream errlines(run.err);
    std::string expectederrors;
    // An error line begins with the eight characters "<stdin>:", so substr(8) leaves "line:column:
    // error: message", the form built from parse()'s errors below. Other lines, such as the quote
    // and the caret, are passed over.
    for (std::string line; std::getline(errlines, line);)
        if (line.rfind("<stdin>:", 0) == 0) expectederrors += line.substr(8) + "\n";
    parseresult r = parse(text, notation);
    std::string errors;
    for (const readerror& e : r.errors())
        errors += std::to_string(e.at.line) + ":" + std::to_string(e.at.column) +
                  ": error: " + e.message + "\n";
    EXPECT_EQ(errors, expectederrors);
    // The exit status stands for the whole text: one error anywhere makes it nonzero, and parse()
    // must then not be ok either.
    EXPECT_EQ(r.ok(), run.status == 0);
    if (r.ok()) {
        std::string written;
        for (const formulareader::entry& e : r.formulas())
            written += prefixof(e.formula) + "\n";
        EXPECT_EQ(written, run.out);
    } else {
        // With an error, parse() hands out no formulas, not even the ones before the error, so
        // run.out is not compared here.
        EXPECT_TRUE(r.formulas().empty());
    }
}

TEST(Parse, GivesWhatModalfmtGives) {
    // Each pair is notation first, then text, while expectasmodalfmt() takes the text first.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"modal", "p & [a]q;\n~r;\n"},
        {"modal", "$x = p -> q;\nNNF(~$x);\nRETURN <3>$x;\nnot read;\n"},
        {"modal", "p;\n(p & ) | q;\n~r;\n$y & p;\n"},
        {"modal", "p & ;\nq )( ;\n"},
        // Without a ; after it too: the errors are those of the text as it is.
        {"modal", "p & "},
        {"modal", "p /* never closed"},
        {"modal", "p;\nq /* never closed; r;\n"},
        {"modal", ") x;\n[a p;\np % q;\n"},
        {"modal", "p;\n ((q &\n  [a] r"},
        {"modal", "(p | q;\n"},
        {"tptp", "tff(a, axiom, p & {$box} @ (q)).\ntff(b, conjecture, ~r).\n"},
        {"tptp", "tff(a, axiom, p & ).\ntff(b, conjecture, q).\n"},
        {"lwb", "box p -> p;\np & & q;\n"},
        {"unicode", "□p → ◇p\n¬(q ∧ r)\n"},
        {"intohylo", "begin\np & [r1] q;\nend\n"},
    };
    for (const auto& [notation, text] : cases)
        expectasmodalfmt(text, notation);
}

TEST(Parse, NeedsNoSemicolonAfterTheLastFormula) {
    EXPECT_EQ(prefixof(only("p & [a]q")), "&( p, [ a ]( q ) )");
    EXPECT_EQ(prefixof(only("  <>p // a comment\n")), "< #1 >( p )");
    EXPECT_EQ(prefixof(only("RETURN ~p")), "~( p )");
    // The assignment adds no formula of its own, so three commands give two formulas. The second
    // is the NNF command, which has no semicolon after it.
    parseresult two = parse("$x = p; $x | q; NNF(~$x)");
    ASSERT_TRUE(two);
    ASSERT_EQ(two.formulas().size(), 2u);
    EXPECT_EQ(prefixof(two.formulas()[1].formula), "~( p )");
    // A command already ended, or an empty text, has no formula added.
    EXPECT_EQ(parse("p;\n").formulas().size(), 1u);
    EXPECT_TRUE(parse("").ok());
    EXPECT_TRUE(parse("").formulas().empty());
    EXPECT_TRUE(parse("/* only a comment */").formulas().empty());
}

TEST(Parse, GivesWhereEachFormulaStarts) {
    // Lines and columns count from 1, offsets from 0.
    struct expected {
        std::uint64_t line, column, offset;
    };
    // In the first case the tab counts as one column: before NNF stand a tab and a space, so it is
    // at column 3, offset 36. The places are those of the whole command: NNF, RETURN or tff(
    // rather than the formula inside. The assignment to $x, and the semicolon inside the comment,
    // give no place.
    const std::vector<std::tuple<std::string, std::string, std::vector<expected>>> cases = {
        {"modal",
         "p;  q &\n r;\n/* x; */ $x = s; // c\n\t NNF($x);\nRETURN t",
         {{1, 1, 0}, {1, 5, 4}, {4, 3, 36}, {5, 1, 45}}},
        {"tptp", "% c\ntff(a, axiom, p).\n  fof(b, axiom, q).", {{2, 1, 4}, {3, 3, 24}}},
        {"lwb", "p;\n  q & r;", {{1, 1, 0}, {2, 3, 5}}},
        {"unicode", "p\n  (q)\n", {{1, 1, 0}, {2, 3, 4}}},
    };
    for (const auto& [notation, text, places] : cases) {
        SCOPED_TRACE(text);
        parseresult r = parse(text, notation);
        ASSERT_TRUE(r);
        // Stops the test on a wrong count, since the loop indexes both lists by the same i.
        ASSERT_EQ(r.formulas().size(), places.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            const textplace at = r.formulas()[i].at;
            EXPECT_EQ(at.line, places[i].line) << i;
            EXPECT_EQ(at.column, places[i].column) << i;
            EXPECT_EQ(at.offset, places[i].offset) << i;
        }
    }
}

// The result of a call used at once, as in a range-for over it, hands over what it holds.
TEST(Parse, ResultUsedAtOnce) {
    std::string texts;
    // Before C++23 a range-for keeps alive only what formulas() returns, not the temporary result
    // it was called on. A reference into that temporary would dangle in the loop, so formulas()
    // has to give the entries themselves here; errors() below likewise.
    for (const formulareader::entry& e : parse("p & q; [a]r").formulas())
        texts += to_string(e.formula) + ";";
    EXPECT_EQ(texts, "p & q;[a]r;");
    std::string messages;
    for (const readerror& e : parse("p &;").errors())
        messages += e.message;
    EXPECT_EQ(messages, "expected a formula after '&'");
}

TEST(Parse, WritesNothing) {
    std::ostringstream caught;
    // Both streams are lent the buffer of the local `caught`. They must get their own buffers back
    // before `caught` is destroyed, or later output would go through a dangling pointer.
    std::streambuf* out = std::cout.rdbuf(caught.rdbuf());
    std::streambuf* err = std::cerr.rdbuf(caught.rdbuf());
    // Covers good formulas, a syntax error and a variable that no command has assigned, then a
    // formula without its semicolon.
    parse("p & q; (p & ) | q; $undefined;");
    parse("p");
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    EXPECT_EQ(caught.str(), "");
}

TEST(Parse, NamesTheNotationsOfTheTable) {
    for (const notationrow& row : notationtable()) {
        if (row.readable())
            EXPECT_NO_THROW(parse("", row.name)) << row.name;
        else
            EXPECT_THROW(parse("p", row.name), std::invalid_argument) << row.name;
        // A notation that can't be written must refuse even the plainest formula, and there is no
        // text to read back, so the rest of the loop is skipped.
        if (!row.writable()) {
            EXPECT_THROW(to_string(only("p"), row.name), std::invalid_argument) << row.name;
            continue;
        }
        // One formula's text is whole: it reads back on its own where the notation is read.
        // lwb numbers its agents, intohylo names them.
        const form f = only(row.name == "lwb" ? "p & [3]~q" : "p & [b]~q");
        const std::string text = to_string(f, row.name);
        EXPECT_FALSE(text.empty()) << row.name;
        if (row.readable()) {
            EXPECT_TRUE(only(text, std::string(row.name)) == f) << row.name << ": " << text;
        }
    }
    // The text has no newline after its last character, here and in the dot output below.
    EXPECT_EQ(to_string(only("p"), "intohylo"), "begin\np;\nend");
    EXPECT_EQ(to_string(only("p"), "dot").back(), '}');
    // Written as it stands, [a]p would be lwb's box p, of agent 1.
    EXPECT_THROW(to_string(only("[a]p"), "lwb"), std::domain_error);
    EXPECT_THROW(parse("p", "nonsense"), std::invalid_argument);
    // The default notation leaves out parentheses that grouping to the left makes needless.
    EXPECT_EQ(to_string(only("(p & q) & ~[a]r")), "p & q & ~[a]r");
}

TEST(FormView, NamesEveryKindAndItsParts) {
    // The arrow is the outermost operator, with the conjunction as operand 0 and the equivalence
    // as operand 1. The checks further down rely on these positions.
    const form f = only("~p & (TRUE | FALSE) -> ([a]q <-> <3>r)");
    std::string seen;
    // Visits a node before its operands, left to right. It is a std::function because the lambda
    // has to call itself by name.
    std::function<void(const form&)> walk = [&](const form& g) {
        seen += std::string(kindname(kindof(g))) + " ";
        if (kindof(g) == formkind::variable) seen += nameof(g) + " ";
        if (kindof(g) == formkind::box || kindof(g) == formkind::diamond)
            seen += agentof(g).getstring() + " ";
        for (std::size_t i = 0; i < arity(g); ++i)
            walk(operand(g, i));
    };
    walk(f);
    EXPECT_EQ(seen, "imp and not var p or true false equiv box a var q dia #3 var r ");
    // Empty brackets mean agent 1. An agent given by name has an empty number.
    EXPECT_EQ(agentof(only("[]p")).number(), "1");
    EXPECT_EQ(agentof(only("[a]p")).number(), "");
    // An implication has operands 0 and 1, no name and no agent, so each of these calls is a
    // misuse and must throw.
    EXPECT_THROW(operand(f, 2), std::logic_error);
    EXPECT_THROW(nameof(f), std::logic_error);
    EXPECT_THROW(agentof(f), std::logic_error);
    // A visitor by overloads, whatever the order of the node's variant.
    struct describe {
        std::string operator()(const variable& v) const { return v.name; }
        std::string operator()(const nullary&) const { return "constant"; }
        std::string operator()(const unary&) const { return "negation"; }
        std::string operator()(const binary& b) const { return getcstring(b.op); }
        // Written in full because the struct has the same name as its namespace: after the using
        // directive, plain `modal` could mean either.
        std::string operator()(const ::modal::modal& m) const { return m.ag.getstring(); }
    };
    EXPECT_EQ(visit(f, describe{}), "->");
    EXPECT_EQ(visit(operand(operand(f, 1), 0), describe{}), "a");
    EXPECT_EQ(visit(operand(operand(f, 0), 0), describe{}), "negation");
}

TEST(FormView, ComparesAndHashesByStructure) {
    // Equality is of structure, not of meaning: p & q differs from q & p, (p & q) & r from p & (q
    // & r), and an agent's name from a number.
    const std::vector<std::string> distinct = {
        "p",    "q",    "~p",   "p & q", "q & p", "p | q",   "p -> q",      "[a]p",       "[b]p",
        "<a>p", "[1]p", "TRUE", "FALSE", "~~p",   "p <-> q", "(p & q) & r", "p & (q & r)"};
    std::unordered_set<form> set;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const form a = only(distinct[i]);
        // The right side is parsed anew, so the two formulas come from separate parses and must
        // agree by their contents.
        EXPECT_TRUE(a == only(distinct[i])) << distinct[i];
        EXPECT_EQ(hashof(a), hashof(only(distinct[i]))) << distinct[i];
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(a == only(distinct[j])) << distinct[i] << " vs " << distinct[j];
        set.insert(a);
    }
    EXPECT_EQ(set.size(), distinct.size());
    EXPECT_TRUE(only("[]p") == only("[1]p"));
    EXPECT_TRUE(nnf(only("~(p -> [a]q)")) == only("p & <a>~q"));
    // With negative polarity the result is the normal form of the negated argument: p -> [a]q
    // gives what ~(p -> [a]q) gives above, p & <a>~q.
    EXPECT_TRUE(nnf(only("p -> [a]q"), polarity::negative) == only("p & <a>~q"));
}

// Nesting deep enough to overflow the call stack of a recursive walk.
TEST(FormView, DeepFormulas) {
    // Each repeat nests a negation, a box and a conjunction, so the formula is 600000 operators
    // deep.
    constexpr std::size_t depth = 200000;
    const std::string text = repeat("~[a](p & ", depth) + "q" + repeat(")", depth);
    const form a = only(text);
    const form b = only(text);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(hashof(a), hashof(b));
    // The two formulas differ only in the innermost variable, so the comparison has to get to the
    // very bottom to tell them apart.
    EXPECT_FALSE(a == only(repeat("~[a](p & ", depth) + "r" + repeat(")", depth)));
    // The agent is a number here because lwb refuses named ones with a domain_error, and the loop
    // writes every writable notation.
    const form numbered = only(repeat("~[2](p & ", depth) + "q" + repeat(")", depth));
    for (const notationrow& row : notationtable()) {
        if (!row.writable()) continue;
        EXPECT_FALSE(to_string(numbered, row.name).empty()) << row.name;
    }
    EXPECT_TRUE(only(to_string(a)) == a);
    EXPECT_TRUE(nnf(nnf(a)) == nnf(a));
}

} // namespace
