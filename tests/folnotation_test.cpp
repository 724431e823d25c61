// The translation into first-order form, read as text; whether a prover agrees with it is
// tested in eprover_test.cpp.

#include "notations/folnotation.h"
#include "repeat.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace modal;

namespace {

form var(const char* name) {
    return form(std::string(name));
}
form box(const char* ag, form f) {
    return form(op_box, agent(ag), std::move(f));
}
form dia(const char* ag, form f) {
    return form(op_dia, agent(ag), std::move(f));
}

// Each call makes a fresh folnotation, so its numbering starts at one and the text is named
// formula_1, which Translations and MillionLevels both expect.
std::string written(const form& f) {
    folnotation fol;
    std::ostringstream out;
    fol.write(f, out);
    return out.str();
}

TEST(FolNotation, Translations) {
    struct example {
        form f;
        std::string body; // after ![X0]:
    };
    const std::vector<example> examples = {
        {var("p"), "p(X0)"},
        {form(op_true), "$true"},
        {form(op_not, form(op_false)), "~ $false"},
        {form(op_and, var("p"), var("q")), "(p(X0) & q(X0))"},
        {form(op_or, var("p"), var("q")), "(p(X0) | q(X0))"},
        {form(op_imp, var("p"), var("q")), "(p(X0) => q(X0))"},
        {form(op_equiv, var("p"), form(op_not, var("q"))), "(p(X0) <=> ~ q(X0))"},
        {box("a", var("p")), "(![X1]: (r_a(X0,X1) => p(X1)))"},
        {dia("#1", form(op_not, var("p"))), "(?[X1]: (r_1(X0,X1) & ~ p(X1)))"},
        {form(op_and, box("a", dia("b", var("p"))), var("q")),
         "((![X1]: (r_a(X0,X1) => (?[X2]: (r_b(X1,X2) & p(X2))))) & q(X0))"},
        // Worlds are numbered by depth: operands side by side reuse the names in their own
        // scopes.
        {form(op_or, box("a", var("p")), dia("a", var("P"))),
         "((![X1]: (r_a(X0,X1) => p(X1))) | (?[X1]: (r_a(X0,X1) & p_P(X1))))"},
    };
    for (const example& e : examples) {
        // The body is wrapped in what an unannotated first formula gets: the name formula_1, the
        // role conjecture and the quantifier over X0, the world at depth zero.
        EXPECT_EQ(written(e.f), "fof(formula_1, conjecture, ![X0]: " + e.body + ").");
    }
}

// One folnotation writes the whole sequence, so the test sees what is carried from one formula to
// the next. The annotation supplies only the name: the role given is axiom, yet each line comes
// out as a conjecture.
TEST(FolNotation, NamesAndNumbers) {
    folnotation fol;
    std::ostringstream out;
    fol.write(var("p"), out);
    out << '\n';
    fol.annotate({"my goal", "axiom"});
    fol.write(var("q"), out);
    out << '\n';
    // An empty annotation leaves the formula unnamed, so it falls back to its number. That is 3
    // and not 2, because the named formula before it was counted too.
    fol.annotate({});
    fol.write(var("r"), out);
    // Only the first two can stand bare, a lower-case word and a plain number. The others need
    // quotes, with the quote and the backslash escaped inside them; 4a is neither a number nor a
    // word that starts with a lower-case letter.
    for (const char* name : {"k_1", "42", "it's", "a\\b", "Up", "4a"}) {
        out << '\n';
        fol.annotate({name, "axiom"});
        fol.write(var("s"), out);
    }
    EXPECT_EQ(out.str(), "fof(formula_1, conjecture, ![X0]: p(X0)).\n"
                         "fof('my goal', conjecture, ![X0]: q(X0)).\n"
                         "fof(formula_3, conjecture, ![X0]: r(X0)).\n"
                         "fof(k_1, conjecture, ![X0]: s(X0)).\n"
                         "fof(42, conjecture, ![X0]: s(X0)).\n"
                         "fof('it\\'s', conjecture, ![X0]: s(X0)).\n"
                         "fof('a\\\\b', conjecture, ![X0]: s(X0)).\n"
                         "fof('Up', conjecture, ![X0]: s(X0)).\n"
                         "fof('4a', conjecture, ![X0]: s(X0)).");
}

TEST(FolNotation, PredicatesAndRelations) {
    // Letters and digits after a lower-case first letter stay as they are. Other names get the
    // prefix p_, with an underscore doubled and any other byte here written as an underscore and
    // two hex digits, so the space in "a b" gives _20. Doubling keeps the variable r_a, written
    // p_r__a, away from the relation r_a of agent a.
    const std::vector<std::pair<std::string, std::string>> predicates = {
        {"p", "p"},
        {"pQ2", "pQ2"},
        {"P", "p_P"},
        {"x_1", "p_x__1"},
        {"it's", "p_it_27s"},
        {"a b", "p_a_20b"},
        {"\xC3\xA9", "p__C3_A9"},
        {"r_a", "p_r__a"},
    };
    for (const auto& [name, functor] : predicates)
        EXPECT_EQ(folnotation::predicate(name), functor) << name;
    // A # followed by digits alone gives r_ and the number, and a name of letters and digits that
    // starts with a letter gives r_ and the name. The rest take r__ and the escapes, so agent 1
    // becomes r__1 and cannot meet #1, which is r_1.
    const std::vector<std::pair<std::string, std::string>> relations = {
        {"#1", "r_1"},      {"#12", "r_12"}, {"a", "r_a"},  {"Ab3", "r_Ab3"},
        {"a_b", "r__a__b"}, {"#", "r___23"}, {"1", "r__1"}, {"#1a", "r___231a"},
    };
    for (const auto& [name, functor] : relations)
        EXPECT_EQ(folnotation::relation(agent(name)), functor) << name;
}

// No two names give one functor, and no predicate is a relation: the prover would otherwise
// identify what the formula keeps apart.
TEST(FolNotation, FunctorsAreUniqueToTheirNames) {
    // A small alphabet with one character of each sort the escaping treats differently makes
    // near-collisions frequent.
    const std::string alphabet = "aZ9_#' ";
    std::set<std::string> functors;
    std::size_t names = 0;
    // The fixed seed gives the same names in each run, so a failure can be repeated.
    std::mt19937 random(5);
    std::set<std::string> seen;
    for (int i = 0; i < 20000; ++i) {
        std::string name;
        const std::size_t length = 1 + random() % 5;
        for (std::size_t k = 0; k < length; ++k)
            name += alphabet[random() % alphabet.size()];
        // Short names come up repeatedly, and a name counted twice would still add its functors to
        // the set only once, which would spoil the total below.
        if (!seen.insert(name).second) continue;
        ++names;
        functors.insert(folnotation::predicate(name));
        functors.insert(folnotation::relation(agent(name)));
    }
    // Each distinct name owes two functors. A smaller set means that two predicates, two
    // relations, or a predicate and a relation came out alike.
    EXPECT_EQ(functors.size(), 2 * names);
    for (const std::string& f : functors) {
        ASSERT_FALSE(f.empty());
        EXPECT_TRUE(f[0] >= 'a' && f[0] <= 'z') << f;
        // The cast is needed because isalnum is undefined for negative char values.
        for (char c : f)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << f;
    }
}

TEST(FolNotation, MillionLevels) {
    constexpr std::size_t depth = 1000000;
    form f = var("p");
    // Even steps negate and odd steps add a box, so the last step, 999999, puts a box on the
    // outside. The 500000 boxes bring the innermost world to X500000.
    for (std::size_t i = 0; i < depth; ++i)
        f = i % 2 ? box("a", std::move(f)) : form(op_not, std::move(f));
    const std::string text = written(f);
    EXPECT_TRUE(text.starts_with("fof(formula_1, conjecture, ![X0]: (![X1]: (r_a(X0,X1) => ~ "
                                 "(![X2]: (r_a(X1,X2) => ~ "))
        << text.substr(0, 100);
    // Each box closes two parentheses. The innermost has one in the literal and one in the final
    // ")).", whose other parenthesis closes fof; the repeat covers the remaining 499999 boxes.
    EXPECT_TRUE(text.ends_with("(r_a(X499999,X500000) => ~ p(X500000))" +
                               repeat("))", depth / 2 - 1) + "))."))
        << text.substr(text.size() - 100);
}

} // namespace
