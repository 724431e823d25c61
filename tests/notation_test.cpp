// The notations that modalfmt writes: each one on formulas read from the input language, the
// infix ones read back, and all of them on formulas a million levels deep.

#include "notations/decimal.h"
#include "notations/dotnotation.h"
#include "notations/infixnotation.h"
#include "notations/jsonnotation.h"
#include "notations/latexnotation.h"
#include "notations/prefixnotation.h"
#include "notations/tptpnotation.h"
#include "notations/unicodenotation.h"
#include "randomformula.h"
#include "readers/notationtable.h"
#include "repeat.h"
#include "syntax/parser.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace modal;

namespace {

// The formulas of the echo commands of `text`, which must have no error.
std::vector<form> formulas(const std::string& text) {
    std::istringstream input(text);
    varstore<form> store;
    tokenizer tok(filereader(&input, "test"));
    std::ostringstream unused;
    parser p(tok, store, unused);
    std::vector<form> found;
    p.onerror = [&](const errorreport& e) { ADD_FAILURE() << e.message << " in " << text; };
    p.oncommand = [&](const parser::command& c) {
        if (c.what == parser::command::kind::assignment)
            store.assign(std::string(c.name), *c.formula);
        else if (c.formula)
            found.push_back(std::move(*c.formula));
    };
    p.parse(sym_Session);
    EXPECT_EQ(unused.str(), "");
    return found;
}

form formula(const std::string& text) {
    std::vector<form> all = formulas(text + ";");
    EXPECT_EQ(all.size(), 1u) << text;
    return all.empty() ? form(op_false) : all.front();
}

std::string written(notation& n, const form& f) {
    std::ostringstream out;
    n.write(f, out);
    return out.str();
}

std::string prefix(const form& f) {
    std::string text;
    f.appendprefix(text);
    return text;
}

struct example {
    const char* input;
    const char* expected;
};

void expectwritten(notation& n, const std::vector<example>& examples) {
    for (const example& e : examples)
        EXPECT_EQ(written(n, formula(e.input)), e.expected) << "input: " << e.input;
}

TEST(InfixNotation, ParenthesesOnlyWherePrecedenceAndGroupingNeedThem) {
    infixnotation infix;
    expectwritten(infix, {
                             // & and | group to the left, -> to the right.
                             {"p & q & r", "p & q & r"},
                             {"p & (q & r)", "p & (q & r)"},
                             {"p | q | r", "p | q | r"},
                             {"p | (q | r)", "p | (q | r)"},
                             {"p -> q -> r", "p -> q -> r"},
                             {"(p -> q) -> r", "(p -> q) -> r"},
                             // <-> groups to neither side.
                             {"(p <-> q) <-> r", "(p <-> q) <-> r"},
                             {"p <-> (q <-> r)", "p <-> (q <-> r)"},
                             // Each level below binds looser than the one above it.
                             {"p | q & r", "p | q & r"},
                             {"(p | q) & r", "(p | q) & r"},
                             {"p & q | r", "p & q | r"},
                             {"p & (q | r)", "p & (q | r)"},
                             {"p -> q | r", "p -> q | r"},
                             {"(p -> q) | r", "(p -> q) | r"},
                             {"p <-> q -> r", "p <-> q -> r"},
                             {"(p <-> q) -> r", "(p <-> q) -> r"},
                             {"p -> (q <-> r)", "p -> (q <-> r)"},
                             {"~p & q | r -> s <-> t", "~p & q | r -> s <-> t"},
                             // Prefix operators bind tightest and take a binary operand in
                             // parentheses.
                             {"~(p & q)", "~(p & q)"},
                             {"~~[a]<>~p", "~~[a]<>~p"},
                             {"[a](p -> q)", "[a](p -> q)"},
                             {"((((p))))", "p"},
                         });
}

TEST(InfixNotation, ModalitiesAgentsAndNames) {
    infixnotation infix;
    expectwritten(infix, {
                             {"[]p", "[]p"},
                             {"[1]p", "[]p"},
                             {"<>1 p", "<>p"},
                             {"[4294967297]p", "[]p"},
                             {"[a]p", "[a]p"},
                             {"[]a p", "[a]p"},
                             {"[]a", "[]a"},
                             {"<3>p", "<3>p"},
                             {"<>7 p", "<7>p"},
                             {"[0]p", "[0]p"},
                             {"<4294967296>p", "<0>p"},
                             {"<agent_2>q", "<agent_2>q"},
                             {"TRUE & true & FALSE | false", "TRUE & TRUE & FALSE | FALSE"},
                             {"True & nnf & TRUE1 & RETURNED", "True & nnf & TRUE1 & RETURNED"},
                             {"p -> <>q", "p -> <>q"},
                             {"p <-> <a>q", "p <-> <a>q"},
                         });
}

TEST(InfixNotation, MetaVariablesAndNormalFormsAreExpanded) {
    infixnotation infix;
    std::vector<form> all = formulas("$x = p | q; $x & r; NNF(~($x -> []s));");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(written(infix, all[0]), "(p | q) & r");
    EXPECT_EQ(written(infix, all[1]), "(p | q) & <>~s");
}

// Reading the written text back must give the formula that was written.
void expectreadsback(notation& n, std::string (*toinput)(std::string)) {
    std::mt19937 random(20261224);
    std::string input, expected;
    std::vector<form> originals;
    for (int i = 0; i < 3000; ++i) {
        form f = randomformula(random, 1 + i % 8);
        std::string text = written(n, f);
        input += toinput(text) + ";\n";
        originals.push_back(f);
    }
    std::vector<form> back = formulas(input);
    ASSERT_EQ(back.size(), originals.size());
    for (std::size_t i = 0; i < back.size(); ++i)
        ASSERT_EQ(prefix(back[i]), prefix(originals[i])) << "written: " << written(n, originals[i]);
}

std::string asitis(std::string text) {
    return text;
}

// Unicode text turned back into the input language by replacing each symbol.
std::string unicodetoinput(std::string text) {
    const std::pair<std::string, std::string> symbols[] = {
        {"¬", "~"},     {"∧", "&"},  {"∨", "|"},  {"→", "->"}, {"↔", "<->"}, {"⊤", "TRUE"},
        {"⊥", "FALSE"}, {"□", "[]"}, {"◇", "<>"}, {"⟨", "<"},  {"⟩", ">"},
    };
    for (const auto& [symbol, ascii] : symbols)
        for (std::size_t at = text.find(symbol); at != std::string::npos;
             at = text.find(symbol, at + ascii.size()))
            text.replace(at, symbol.size(), ascii);
    return text;
}

TEST(InfixNotation, RandomFormulasReadBack) {
    infixnotation infix;
    expectreadsback(infix, asitis);
}

TEST(UnicodeNotation, RandomFormulasReadBackWithTheSymbolsReplaced) {
    unicodenotation unicode;
    expectreadsback(unicode, unicodetoinput);
}

TEST(UnicodeNotation, Symbols) {
    unicodenotation unicode;
    expectwritten(unicode, {
                               {"~p & TRUE | []q -> <>FALSE <-> [a]r & <3>s",
                                "¬p ∧ ⊤ ∨ □q → ◇⊥ ↔ [a]r ∧ ⟨3⟩s"},
                               {"~(p -> [1](q <-> r))", "¬(p → □(q ↔ r))"},
                           });
}

TEST(LatexNotation, CommandsSubscriptsAndEscapedNames) {
    latexnotation latex;
    expectwritten(
        latex,
        {
            {"~p & q | r -> s <-> t", "\\neg p \\land q \\lor r \\rightarrow s \\leftrightarrow t"},
            {"TRUE -> ~FALSE", "\\top \\rightarrow \\neg \\bot"},
            {"[]p & <>(q | r)", "\\Box p \\land \\Diamond (q \\lor r)"},
            {"[a]p & <3>q & [agent_2]r", "\\Box_{a} p \\land \\Diamond_{3} q \\land "
                                         "\\Box_{\\mathit{agent\\_2}} r"},
            {"x_1 & True & P", "\\mathit{x\\_1} \\land \\mathit{True} \\land P"},
        });
}

TEST(TptpNotation, ConnectivesModalitiesAndQuotedNames) {
    tptpnotation tptp("axiom");
    const std::string logic = "tff(modal_k, logic, $modal == [ $constants == $rigid, "
                              "$quantification == $constant, $modalities == $modal_system_K ] ).";
    const std::vector<example> examples = {
        // Only chains of & or of | to the left go without parentheses.
        {"p & q & r", "p & q & r"},
        {"p & (q & r)", "p & (q & r)"},
        {"p | q | r", "p | q | r"},
        {"p | q & r", "p | (q & r)"},
        {"p & q | r", "(p & q) | r"},
        {"p -> q -> r", "p => (q => r)"},
        {"(p <-> q) <-> r", "(p <=> q) <=> r"},
        {"~p & ~(q -> r)", "~ p & ~ (q => r)"},
        {"~~TRUE | FALSE", "~ ~ $true | $false"},
        // A modality has its operand in parentheses, and is in parentheses as an operand.
        {"[]p", "{$box} @ (p)"},
        {"<>(p & q)", "{$dia} @ (p & q)"},
        {"~[]p -> <a>[3]q", "~ ({$box} @ (p)) => ({$dia(#a)} @ ({$box(#3)} @ (q)))"},
        // Names that do not start with a lower-case letter are quoted.
        {"P & x_1 & True & [Bob]q", "'P' & x_1 & 'True' & ({$box(#'Bob')} @ (q))"},
    };
    std::string expected = logic + "\n";
    std::string got;
    for (std::size_t i = 0; i < examples.size(); ++i) {
        expected +=
            "tff(formula_" + std::to_string(i + 1) + ", axiom, " + examples[i].expected + ").\n";
        got += written(tptp, formula(examples[i].input)) + "\n";
    }
    EXPECT_EQ(got, expected);
}

TEST(TptpNotation, Roles) {
    for (const char* role : {"axiom", "conjecture", "negated_conjecture", "hypothesis", "plain"})
        EXPECT_TRUE(tptpnotation::validrole(role)) << role;
    for (const char* role : {"", "Axiom", "logic", "type", "conjecture "})
        EXPECT_FALSE(tptpnotation::validrole(role)) << role;
}

TEST(JsonNotation, OperatorsAgentsAndVariablesByName) {
    jsonnotation json;
    expectwritten(json,
                  {
                      {"p", R"({"op":"var","name":"p"})"},
                      {"TRUE | false", R"({"op":"or","args":[{"op":"true"},{"op":"false"}]})"},
                      {"~p -> q <-> r & s",
                       R"({"op":"equiv","args":[{"op":"imp","args":[{"op":"not","args":)"
                       R"([{"op":"var","name":"p"}]},{"op":"var","name":"q"}]},{"op":)"
                       R"("and","args":[{"op":"var","name":"r"},{"op":"var","name":"s"}]}]})"},
                      // An agent as the input had it: a number, or a name.
                      {"[]p", R"({"op":"box","agent":1,"args":[{"op":"var","name":"p"}]})"},
                      {"<12>p", R"({"op":"dia","agent":12,"args":[{"op":"var","name":"p"}]})"},
                      {"[bob]p", R"({"op":"box","agent":"bob","args":[{"op":"var","name":"p"}]})"},
                  });
}

TEST(DotNotation, OneNodePerOperatorAgentAndVariable) {
    dotnotation dot;
    const form f = formula("p & [a]~q");
    EXPECT_EQ(
        written(dot, f),
        "digraph formulas {\nsubgraph cluster_1 { ordering=out; label=\"formula 1\"; n1 "
        "[label=\"&\"]; n2 [label=\"p\", shape=plaintext]; n1 -> n2; n3 [label=\"[]\"]; n4 "
        "[label=\"a\", shape=box]; n3 -> n4 [style=dashed]; n1 -> n3; n5 [label=\"~\"]; n3 -> "
        "n5; n6 [label=\"q\", shape=plaintext]; n5 -> n6; }");
    // Subgraphs are numbered on, and so are the nodes, which are the graph's; the constant is
    // drawn apart from an atom of its name.
    EXPECT_EQ(written(dot, formula("<3>TRUE & TRUE_")),
              "subgraph cluster_2 { ordering=out; label=\"formula 2\"; n7 [label=\"&\"]; n8 "
              "[label=\"<>\"]; n9 [label=\"3\", shape=box]; n8 -> n9 [style=dashed]; n7 -> n8; "
              "n10 [label=\"TRUE\", shape=box, style=\"rounded,bold\"]; n8 -> n10; n11 "
              "[label=\"TRUE_\", shape=plaintext]; n7 -> n11; }");
    std::ostringstream end;
    dot.finish(end);
    EXPECT_EQ(end.str(), "}\n");
}

// A node is written in stretches of a known most length, with the names between them: a name
// longer than the output's buffer, and one that needs escapes, written aside.
TEST(DotNotation, NamesOfAnyLengthAndEscapesBetweenTheFixedParts) {
    const std::string longname(3000, 'x');
    dotnotation dot;
    const form f(op_and, form(longname),
                 form(op_box, agent(longname + "\\"), form(std::string("a\"b"))));
    EXPECT_EQ(written(dot, f),
              "digraph formulas {\nsubgraph cluster_1 { ordering=out; label=\"formula 1\"; n1 "
              "[label=\"&\"]; n2 [label=\"" +
                  longname + "\", shape=plaintext]; n1 -> n2; n3 [label=\"[]\"]; n4 [label=\"" +
                  longname +
                  "\\\\\", shape=box]; n3 -> n4 [style=dashed]; n1 -> n3; n5 [label=\"a\\\"b\", "
                  "shape=plaintext]; n3 -> n5; }");
    // A byte that is no character, a control byte or one that starts none, is written in hex.
    dotnotation bytes;
    EXPECT_EQ(written(bytes, form(std::string("\x01\xC3\xA9\xFF"))),
              "digraph formulas {\nsubgraph cluster_1 { ordering=out; label=\"formula 1\"; n1 "
              "[label=\"\\\\x01\xC3\xA9\\\\xFF\", shape=plaintext]; }");
}

// The node counter writes its digits as they are, from one width to the next, and refuses a
// count of more digits than it holds rather than write a wrong one.
TEST(Decimal, CountsUpAcrossEveryWidth) {
    for (std::uint64_t n : {0ull, 8ull, 9ull, 99ull, 1234ull, 999999999ull, 99999999999999ull}) {
        decimal d = decimal::of(n);
        d.countup();
        EXPECT_EQ(d.text(), std::to_string(n + 1));
        EXPECT_EQ(d.next().text(), std::to_string(n + 2));
    }
    decimal last = decimal::of(999999999999999ull);
    EXPECT_EQ(last.text(), "999999999999999");
    EXPECT_THROW(last.countup(), std::length_error);
    EXPECT_THROW(decimal::of(1000000000000000ull), std::length_error);
}

TEST(PrefixNotation, TheSessionsEcho) {
    prefixnotation pre;
    const form f = formula("~p & [a]q -> <>3 r");
    EXPECT_EQ(written(pre, f), prefix(f));
    std::ostringstream out;
    form copy = f;
    pre.writeandrelease(std::move(copy), out);
    EXPECT_EQ(out.str(), prefix(f));
    EXPECT_EQ(copy.use_count(), 0u);
    EXPECT_EQ(f.use_count(), 1u);
}

TEST(Notations, AFormulaWithoutANodeIsAnError) {
    form f(op_true);
    form moved(std::move(f));
    infixnotation infix;
    jsonnotation json;
    dotnotation dot;
    for (notation* n : std::initializer_list<notation*>{&infix, &json, &dot}) {
        std::ostringstream out;
        EXPECT_THROW(n->write(f, out), std::logic_error);
    }
}

// ---- a million levels ----

constexpr int depth = 1000000;

// One shape at a time, so that only one deep tree is alive.
TEST(Notations, MillionLevelsDeep) {
    const form p(std::string("p"));
    infixnotation infix;
    tptpnotation tptp("axiom");
    jsonnotation json;
    dotnotation dot;
    unicodenotation unicode;
    latexnotation latex;
    {
        form negations = p;
        for (int i = 0; i < depth; ++i)
            negations = form(op_not, std::move(negations));
        EXPECT_TRUE(written(infix, negations) == repeat("~", depth) + "p");
        EXPECT_TRUE(written(unicode, negations) == repeat("¬", depth) + "p");
    }
    {
        form boxes = p;
        for (int i = 0; i < depth; ++i)
            boxes = form(op_box, agent("a"), std::move(boxes));
        EXPECT_TRUE(written(infix, boxes) == repeat("[a]", depth) + "p");
        EXPECT_TRUE(
            written(json, boxes).ends_with(R"({"op":"var","name":"p"})" + repeat("]}", depth)));
    }
    {
        form rightnested(std::string("q"));
        for (int i = 0; i < depth; ++i)
            rightnested = form(op_imp, p, std::move(rightnested));
        EXPECT_TRUE(written(infix, rightnested) == repeat("p -> ", depth) + "q");
        EXPECT_TRUE(
            written(tptp, rightnested).ends_with("p => (p => q" + repeat(")", depth - 1) + ")."));
        EXPECT_FALSE(written(latex, rightnested).empty());
    }
    {
        form leftnested = p;
        for (int i = 0; i < depth; ++i)
            leftnested = form(op_and, std::move(leftnested), p);
        EXPECT_TRUE(written(infix, leftnested) == repeat("p & ", depth) + "p");
        // The last of its 2 * depth + 1 nodes is the right operand of the top.
        EXPECT_TRUE(written(dot, leftnested)
                        .ends_with(" n" + std::to_string(2 * depth + 1) +
                                   " [label=\"p\", shape=plaintext]; n1 -> n" +
                                   std::to_string(2 * depth + 1) + "; }"));
    }
}

// Every writer can give its formula up as it writes it: the text is what write writes, the
// formula is left without a node, and what it shares with other handles stays theirs, also
// for trees far deeper than the call stack could follow.
TEST(Notations, EveryWriterReleasesWhatItWrites) {
    const form shared = formula("[a](p | ~q) & <b>TRUE");
    using make = form (*)(const form&);
    const make shapes[] = {
        [](const form&) { return formula("~p & [a]q -> <>3 r | (s <-> FALSE)"); },
        [](const form& s) { return form(op_or, form(op_not, s), form(op_imp, s, form("p"))); },
        [](const form& s) { return form(s); },
        [](const form& s) {
            form f(s);
            for (int i = 0; i < 100000; ++i)
                f = i % 3 == 0   ? form(op_and, std::move(f), form("q"))
                    : i % 3 == 1 ? form(op_dia, agent("c"), std::move(f))
                                 : form(op_imp, form(op_not, form("r")), std::move(f));
            return f;
        },
    };
    for (const notationrow& row : notationtable()) {
        if (!row.writable()) continue;
        for (make shape : shapes) {
            SCOPED_TRACE(row.name);
            std::unique_ptr<notation> writer = row.writer({}), releaser = row.writer({});
            const std::string expected = written(*writer, shape(shared));
            form f = shape(shared);
            std::ostringstream out;
            releaser->writeandrelease(std::move(f), out);
            EXPECT_TRUE(out.str() == expected) << out.str().substr(0, 200);
            EXPECT_EQ(f.use_count(), 0u);
            EXPECT_EQ(shared.use_count(), 1u);
        }
    }
}

} // namespace
