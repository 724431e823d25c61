// Negation normal form: the result for each kind of node, what it shares with its input,
// failures, and random formulas checked against Kripke models.

#include "formtesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace modal;

namespace {

// The helpers take operands by value and move them into the new node, so a temporary leaves no
// second handle behind and the use counts checked below come only from the handles a test can see.
form neg(form f) {
    return form(op_not, std::move(f));
}
form conj(form a, form b) {
    return form(op_and, std::move(a), std::move(b));
}
form disj(form a, form b) {
    return form(op_or, std::move(a), std::move(b));
}
form imp(form a, form b) {
    return form(op_imp, std::move(a), std::move(b));
}
form equiv(form a, form b) {
    return form(op_equiv, std::move(a), std::move(b));
}
form box(const char* ag, form f) {
    return form(op_box, agent(ag), std::move(f));
}
form dia(const char* ag, form f) {
    return form(op_dia, agent(ag), std::move(f));
}

// Each expected text is the whole tree in prefix form, so it also pins that constants are kept
// rather than simplified: for (p -> q) <-> TRUE the first disjunct pair is the negated left side
// with TRUE, the second the plain left side with FALSE, and neither constant is folded away.
TEST(Nnf, Cases) {
    const form p("p"), q("q");
    struct {
        form input;
        int polarity;
        std::string expected;
    } cases[] = {
        {p, 1, "p"},
        {p, -1, "~( p )"},
        {neg(neg(p)), 1, "p"},
        {neg(neg(neg(p))), 1, "~( p )"},
        {form(op_true), 1, "TRUE"},
        {form(op_true), -1, "FALSE"},
        {form(op_false), -1, "TRUE"},
        {neg(form(op_true)), 1, "FALSE"},
        {neg(neg(form(op_false))), 1, "FALSE"},
        {conj(p, q), 1, "&( p, q )"},
        {neg(conj(p, q)), 1, "|( ~( p ), ~( q ) )"},
        {disj(p, neg(q)), 1, "|( p, ~( q ) )"},
        {neg(disj(p, neg(q))), 1, "&( ~( p ), q )"},
        {imp(p, q), 1, "|( ~( p ), q )"},
        {neg(imp(p, q)), 1, "&( p, ~( q ) )"},
        {imp(p, q), -1, "&( p, ~( q ) )"},
        {equiv(p, q), 1, "&( |( ~( p ), q ), |( p, ~( q ) ) )"},
        {neg(equiv(p, q)), 1, "|( &( ~( p ), q ), &( p, ~( q ) ) )"},
        {equiv(imp(p, q), form(op_true)), 1,
         "&( |( &( p, ~( q ) ), TRUE ), |( |( ~( p ), q ), FALSE ) )"},
        {box("a", p), 1, "[ a ]( p )"},
        {neg(box("a", p)), 1, "< a >( ~( p ) )"},
        {neg(dia("#1", disj(p, neg(q)))), 1, "[ #1 ]( &( ~( p ), q ) )"},
        {dia("b", neg(box("a", imp(p, q)))), -1, "[ b ]( [ a ]( |( ~( p ), q ) ) )"},
    };
    for (const auto& c : cases) {
        form n = c.input.nnf(c.polarity);
        EXPECT_EQ(text(n), c.expected) << text(c.input) << " with polarity " << c.polarity;
        // Normalising a normal form again changes nothing.
        EXPECT_EQ(text(n.nnf(1)), c.expected);
    }
}

// Only the sign of the polarity matters, and zero falls on the negative side.
TEST(Nnf, OnlyPositivePolaritiesArePositive) {
    form f = imp(form("p"), form("q"));
    for (int polarity : {1, 2, 1000})
        EXPECT_EQ(text(f.nnf(polarity)), "|( ~( p ), q )") << polarity;
    for (int polarity : {0, -1, -7})
        EXPECT_EQ(text(f.nnf(polarity)), "&( p, ~( q ) )") << polarity;
}

// The input holds nested negations and an equivalence, whose operands are visited under both
// polarities. Its root still has a single handle while n is alive, so the result refers to no node
// above the variables.
TEST(Nnf, InputIsUnchanged) {
    form f = neg(equiv(box("a", form("p")), neg(form("q"))));
    std::string before = text(f);
    form n = f.nnf(1);
    EXPECT_EQ(text(f), before);
    EXPECT_EQ(f.use_count(), 1u);
}

TEST(NnfSharing, VariableNodesAreTheInputsOwn) {
    form p("p"), q("q");
    form f = conj(p, neg(disj(q, p)));
    // p is held by its own handle, by the conjunction and by the disjunction; q by its handle and
    // the disjunction.
    EXPECT_EQ(p.use_count(), 3u);
    EXPECT_EQ(q.use_count(), 2u);
    form n = f.nnf(1);
    ASSERT_EQ(text(n), "&( p, &( ~( q ), ~( p ) ) )");
    // Every occurrence in the result adds one handle: p stands there twice, 3 + 2 = 5, and q once,
    // 2 + 1 = 3.
    EXPECT_EQ(p.use_count(), 5u);
    EXPECT_EQ(q.use_count(), 3u);
    // These pointers are used without a null check because the text asserted above already fixes
    // the shape of the tree.
    const binary* top = n.get<binary>();
    const binary* inner = top->right.get<binary>();
    EXPECT_EQ(top->left.get<variable>(), p.get<variable>());
    EXPECT_EQ(inner->left.get<unary>()->sub.get<variable>(), q.get<variable>());
    EXPECT_EQ(inner->right.get<unary>()->sub.get<variable>(), p.get<variable>());
    // Releasing the normal form gives the input its counts back.
    n = form("x");
    EXPECT_EQ(p.use_count(), 3u);
    EXPECT_EQ(q.use_count(), 2u);
}

TEST(NnfSharing, EverythingElseIsNewAndNotMemoised) {
    form t(op_true);
    form n = t.nnf(1);
    EXPECT_NE(n.get<nullary>(), t.get<nullary>());
    EXPECT_EQ(t.use_count(), 1u);

    // s is one node used as both operands. The result has two separate copies of it, down to the
    // modal node, and only the variable q is the same node in both.
    form s = conj(form("q"), box("a", form("r")));
    form twice(op_or, s, s);
    form m = twice.nnf(1);
    const binary* top = m.get<binary>();
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->left.get<binary>(), top->right.get<binary>());
    EXPECT_NE(top->left.get<binary>(), s.get<binary>());
    // The type is qualified in full because, after the using directive, plain modal could mean the
    // namespace or the type inside it.
    EXPECT_NE(top->left.get<binary>()->right.get<::modal::modal>(),
              top->right.get<binary>()->right.get<::modal::modal>());
    EXPECT_EQ(top->left.get<binary>()->left.get<variable>(),
              top->right.get<binary>()->left.get<variable>());
    EXPECT_EQ(m.use_count(), 1u);
    EXPECT_EQ(top->left.use_count(), 1u);
    // The count is the handle s and the two operands of twice, the same as before normalising.
    EXPECT_EQ(s.use_count(), 3u);
}

// The normal form moves the nodes it builds, so the only counts it creates are those of
// input variables copied for the first time.
TEST(NnfSharing, BuildsNoCounts) {
    // Building f may create counts of its own, so the counter is reset only afterwards.
    form f = conj(form("p"), equiv(form("q"), neg(dia("a", form("r")))));
    resetcounts();
    form first = f.nnf(1);
    std::size_t onfirst = countsmade();
    resetcounts();
    form second = f.nnf(-1);
    form third = first.nnf(1);
    // One count each for p, q and r. The equivalence copies q and r twice, but the second copy
    // finds the count already there, and the later runs meet the same variable nodes again, which
    // gives zero.
    EXPECT_EQ(onfirst, 3u);
    EXPECT_EQ(countsmade(), 0u);
    EXPECT_EQ(text(third), text(first));
}

TEST(NnfFailure, BinaryWithAnotherOperator) {
    form p("p"), q("q");
    for (std::int32_t op : {0, 1, 2, 7, 8, 9, -1}) {
        form bad(static_cast<logop>(op), p, q);
        expectdontknow([&] { bad.nnf(1); });
        expectdontknow([&] { bad.nnf(-1); });
    }
}

// The invalid node lies inside the right operand, next to subformulas that normalise well. The
// counts are read after f is built, since f itself holds p and q; a handle kept by an abandoned
// partial result would leave them higher.
TEST(NnfFailure, PartialResultsAreReleased) {
    form p("p"), q("q");
    form bad(static_cast<logop>(42), q, q);
    form f = conj(equiv(p, box("a", p)), disj(neg(p), imp(p, bad)));
    std::uint64_t ps = p.use_count(), qs = q.use_count();
    expectdontknow([&] { f.nnf(1); });
    expectdontknow([&] { f.nnf(-1); });
    EXPECT_EQ(p.use_count(), ps);
    EXPECT_EQ(q.use_count(), qs);
}

// Moving from gone leaves it without a node. An empty form can still be put into a larger formula,
// so the error appears only when nnf reaches it, both at the root and nested.
TEST(NnfFailure, FormWithoutNode) {
    form p("p");
    form gone("x");
    form kept(std::move(gone));
    expectdontknow([&] { gone.nnf(1); });
    form f = disj(p, neg(box("a", gone)));
    std::uint64_t ps = p.use_count();
    expectdontknow([&] { f.nnf(1); });
    EXPECT_EQ(p.use_count(), ps);
}

// Random formulas, compared with a direct transcription of the rules and evaluated in random
// Kripke models.

const char* const agents[] = {"#1", "a", "b"};
// Formulas and models draw on the same agents and names: holds looks them up with at, which throws
// for a key the kripke constructor did not fill.
const char* const names[] = {"p", "q", "r"};

class generator {
    std::mt19937 rng;
    // Handles given out again and again, so that one variable node can stand at several places of
    // a formula.
    std::vector<form> shared{form("p"), form("q"), form("r")};

  public:
    explicit generator(std::uint32_t seed) : rng(seed) {}
    unsigned pick(unsigned n) { return rng() % n; }

    // At depth 0 only the four leaf cases can be drawn, which ends the recursion; the starting
    // depth must therefore not be negative. Above that, 5 of the 14 draws (6 to 9 and 13) reach
    // the default and build a binary node.
    form make(int depth) {
        switch (depth == 0 ? pick(4) : pick(14)) {
        case 0:
        case 1: return shared[pick(3)];
        // A fresh node, unlike the shared ones above, so equal names may also belong to different
        // nodes.
        case 2: return form(names[pick(3)]);
        case 3: return form(pick(2) ? op_true : op_false);
        case 4:
        case 5: return neg(make(depth - 1));
        case 10: return form(op_box, agent(agents[pick(3)]), make(depth - 1));
        case 11: return form(op_dia, agent(agents[pick(3)]), make(depth - 1));
        // Uses up a level without adding an operator, so branches end at uneven depths.
        case 12: return make(depth - 1);
        default: {
            logop ops[] = {op_and, op_or, op_imp, op_equiv};
            logop op = ops[pick(4)];
            // Separate statements draw the left operand before the right one; as arguments of one
            // call they could be drawn in either order.
            form a = make(depth - 1);
            form b = make(depth - 1);
            return form(op, std::move(a), std::move(b));
        }
        }
    }
};

// The rules of the normal form written out recursively, giving the expected text.
std::string reference(const form& f, bool positive) {
    if (auto* v = f.get<variable>()) return positive ? v->name : "~( " + v->name + " )";
    // The constant flips when the polarity is negative: FALSE gives false == false, hence "TRUE".
    if (auto* c = f.get<nullary>()) return (c->op == op_true) == positive ? "TRUE" : "FALSE";
    if (auto* u = f.get<unary>()) return reference(u->sub, !positive);
    if (auto* m = f.get<::modal::modal>()) {
        // A negative polarity swaps the modalities: for a diamond, false == false makes it a box.
        bool box = (m->op == op_box) == positive;
        return (box ? "[ " : "< ") + m->ag.getstring() + (box ? " ]( " : " >( ") +
               reference(m->sub, positive) + " )";
    }
    const binary& b = *f.get<binary>();
    auto join = [](const char* op, const std::string& l, const std::string& r) {
        return std::string(op) + "( " + l + ", " + r + " )";
    };
    // Under negation & and | change places, so each rule below is written once for both
    // polarities.
    const char* both = positive ? "&" : "|";
    const char* either = positive ? "|" : "&";
    switch (b.op) {
    case op_and: return join(both, reference(b.left, positive), reference(b.right, positive));
    case op_or: return join(either, reference(b.left, positive), reference(b.right, positive));
    case op_imp: return join(either, reference(b.left, !positive), reference(b.right, positive));
    default:
        // Positive, this is (~l | r) & (l | ~r); negative, with the connectives swapped, (~l & r)
        // | (l & ~r), which is the negation. The operand polarities are the same in both. Each
        // operand is written twice, so nested equivalences double the text at every level.
        return join(both, join(either, reference(b.left, false), reference(b.right, true)),
                    join(either, reference(b.left, true), reference(b.right, false)));
    }
}

// Collects the addresses of nodes, not names, so two variables called p count as two. The pointers
// own nothing and hold only while the formula lives.
void variablenodes(const form& f, std::set<const variable*>& out) {
    if (auto* v = f.get<variable>()) out.insert(v);
    if (auto* u = f.get<unary>()) variablenodes(u->sub, out);
    if (auto* m = f.get<::modal::modal>()) variablenodes(m->sub, out);
    if (auto* b = f.get<binary>()) {
        variablenodes(b->left, out);
        variablenodes(b->right, out);
    }
}

// True if negations stand only on variables and only & and | join subformulas.
bool isnormal(const form& f) {
    if (f.get<variable>() || f.get<nullary>()) return true;
    if (auto* u = f.get<unary>()) return u->op == op_not && u->sub.get<variable>();
    if (auto* m = f.get<::modal::modal>())
        return (m->op == op_box || m->op == op_dia) && isnormal(m->sub);
    const binary* b = f.get<binary>();
    return b && (b->op == op_and || b->op == op_or) && isnormal(b->left) && isnormal(b->right);
}

// A finite model: access[agent][w][v] says whether v is reachable from w, and valuation[name][w]
// whether the atom is true at w.
struct kripke {
    std::size_t worlds;
    std::map<std::string, std::vector<std::vector<bool>>> access;
    std::map<std::string, std::vector<bool>> valuation;

    // There are 1 to 4 worlds, never none. Each pair is related for 2 of 5 remainders, so worlds
    // without successors occur too.
    kripke(std::mt19937& rng) : worlds(1 + rng() % 4) {
        for (const char* a : agents) {
            auto& r = access[a];
            r.assign(worlds, std::vector<bool>(worlds));
            for (auto& row : r)
                for (std::size_t v = 0; v < worlds; ++v)
                    row[v] = rng() % 5 < 2;
        }
        for (const char* n : names) {
            auto& val = valuation[n];
            for (std::size_t w = 0; w < worlds; ++w)
                val.push_back(rng() % 2);
        }
    }

    bool holds(const form& f, std::size_t w) const {
        if (auto* v = f.get<variable>()) return valuation.at(v->name)[w];
        if (auto* c = f.get<nullary>()) return c->op == op_true;
        if (auto* u = f.get<unary>()) return !holds(u->sub, w);
        if (auto* m = f.get<::modal::modal>()) {
            const auto& row = access.at(m->ag.getstring())[w];
            bool box = m->op == op_box;
            // Stops at the first successor that settles the answer: one where the operand fails
            // for a box, one where it holds for a diamond. Without such a world, or without any
            // successor, a box is true and a diamond false.
            for (std::size_t v = 0; v < worlds; ++v)
                if (row[v] && holds(m->sub, v) != box) return !box;
            return box;
        }
        const binary& b = *f.get<binary>();
        bool l = holds(b.left, w), r = holds(b.right, w);
        switch (b.op) {
        case op_and: return l && r;
        case op_or: return l || r;
        case op_imp: return !l || r;
        default: return l == r;
        }
    }
};

TEST(NnfProperty, RandomFormulasKeepTheirMeaning) {
    // Fixed seeds, so that a failure can be met again by running the same program.
    generator gen(20240611);
    std::mt19937 modelrng(7);
    std::vector<kripke> models;
    for (int i = 0; i < 8; ++i)
        models.emplace_back(modelrng);
    for (int i = 0; i < 3000; ++i) {
        form f = gen.make(1 + gen.pick(5));
        std::set<const variable*> inputvars;
        variablenodes(f, inputvars);
        for (int polarity : {1, -1}) {
            form n = f.nnf(polarity);
            std::string shown = text(n);
            // The text is compared with the rules as written out above, while the models below
            // test the meaning without them, and so would catch a mistake made in both nnf and
            // reference.
            ASSERT_EQ(shown, reference(f, polarity > 0)) << text(f);
            ASSERT_TRUE(isnormal(n)) << shown;
            std::set<const variable*> resultvars;
            variablenodes(n, resultvars);
            // Names alone would not show a copied variable, so each variable node of the result
            // must be one of the input's by address.
            for (const variable* v : resultvars)
                ASSERT_EQ(inputvars.count(v), 1u) << shown;
            ASSERT_EQ(text(n.nnf(1)), shown);
            // For polarity 1 the result must be true exactly where f is, for -1 exactly where f is
            // false, at every world of every model.
            for (const kripke& k : models)
                for (std::size_t w = 0; w < k.worlds; ++w)
                    ASSERT_EQ(k.holds(n, w), k.holds(f, w) == (polarity > 0))
                        << text(f) << " at world " << w;
        }
    }
}

} // namespace
