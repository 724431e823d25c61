// The decision procedure against a first-order prover, E, on modalfmt's translation of random
// formulas of several agents: what E proves is a theorem here, and what is not a theorem here
// comes with a countermodel that this test evaluates itself, and that E never proves.
// Skipped where eprover is not installed.

#include "decision/decider.h"
#include "eprover.h"
#include "notations/folnotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace modal;

namespace {

// E's SZS status for the translation of f as a conjecture, within a few seconds.
std::string estatus(const std::string& eprover, const form& f) {
    std::ostringstream problem;
    folnotation().write(f, problem);
    problem << '\n';
    return runeprover(eprover, problem.str(), 5).status;
}

// The test's own evaluation, by the definition of truth in a Kripke model.
bool truth(const form& f, const kripkemodel& m, std::size_t w) {
    if (const variable* v = f.get<variable>()) {
        const auto& atoms = m.true_atoms.at(w);
        return std::find(atoms.begin(), atoms.end(), v->name) != atoms.end();
    }
    if (const nullary* n = f.get<nullary>()) return n->op == op_true;
    if (const unary* u = f.get<unary>()) return !truth(u->sub, m, w);
    if (const binary* b = f.get<binary>()) {
        const bool l = truth(b->left, m, w), r = truth(b->right, m, w);
        switch (b->op) {
        case op_and: return l && r;
        case op_or: return l || r;
        case op_imp: return !l || r;
        default: return l == r;
        }
    }
    const struct modal* md = f.get<struct modal>();
    const bool box = md->op == op_box;
    auto edges = m.edges.find(md->ag.getstring());
    if (edges != m.edges.end())
        for (const auto& [from, to] : edges->second)
            if (from == w && truth(md->sub, m, to) != box) return !box;
    return box;
}

form atom(std::mt19937& random) {
    static const char* const names[] = {"p", "q", "r"};
    return form(std::string(names[random() % 3]));
}

agent someagent(std::mt19937& random) {
    static const char* const names[] = {"a", "b", "#1"};
    return agent(names[random() % 3]);
}

form randomformula(std::mt19937& random, int depth) {
    if (depth <= 0) return atom(random);
    switch (random() % 8) {
    case 0: return atom(random);
    case 1: return form(op_not, randomformula(random, depth - 1));
    case 2:
    case 3:
        return form(random() % 2 ? op_box : op_dia, someagent(random),
                    randomformula(random, depth - 1));
    default: {
        static const logop ops[] = {op_and, op_or, op_imp, op_equiv};
        return form(ops[random() % 4], randomformula(random, depth - 1),
                    randomformula(random, depth - 1));
    }
    }
}

// A random formula, or a random instance of a schema of which some are valid in K and some
// are not, so that both answers come up often.
form candidate(std::mt19937& random) {
    const form a = randomformula(random, 2), b = randomformula(random, 2);
    const agent x = someagent(random), y = random() % 3 ? x : someagent(random);
    switch (random() % 6) {
    case 0: // K
        return form(op_imp, form(op_box, x, form(op_imp, a, b)),
                    form(op_imp, form(op_box, y, a), form(op_box, x, b)));
    case 1: // distribution of a diamond over a disjunction, or of a box over one
        return form(op_imp, form(random() % 2 ? op_dia : op_box, x, form(op_or, a, b)),
                    form(op_or, form(op_dia, y, a), form(op_dia, x, b)));
    case 2: // T, 4 and B, none valid in K unless the instance happens to be
        return form(op_imp, form(op_box, x, a),
                    random() % 2 ? a : form(op_box, y, form(op_box, x, a)));
    default: return randomformula(random, 4);
    }
}

TEST(DeciderAgainstE, TheoremsAgreeAndCountermodelsHold) {
    const std::string eprover = findeprover();
    if (eprover.empty()) GTEST_SKIP() << "eprover is not installed";
    std::mt19937 random(2026);
    int theorems = 0, countermodels = 0, eproved = 0;
    for (int i = 0; i < 160; ++i) {
        const form f = candidate(random);
        std::string text;
        f.appendprefix(text);
        const decision d = decider().decide(f, question::valid);
        ASSERT_TRUE(d.result == answer::yes || d.result == answer::no) << text << ": " << d.reason;
        const std::string e = estatus(eprover, f);
        if (d.result == answer::yes) {
            ++theorems;
        } else {
            ++countermodels;
            ASSERT_TRUE(d.model.has_value()) << text;
            EXPECT_FALSE(truth(f, *d.model, d.model->root)) << "countermodel fails: " << text;
            EXPECT_NE(e, "Theorem") << "E proves what was refuted: " << text;
        }
        if (e == "Theorem") {
            ++eproved;
            EXPECT_EQ(d.result, answer::yes) << "E proves it: " << text;
        }
    }
    // Both answers are exercised.
    EXPECT_GT(theorems, 20);
    EXPECT_GT(countermodels, 20);
    EXPECT_GT(eproved, 10);
}

} // namespace
