// Formula handles: construction, node kinds, shared counts, the prefix text, and formulas far
// deeper than the call stack could follow.

#include "formtesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace modal;

// The blocks asked of the heap while `counting` is set: a destructor must not ask for any,
// since it could not report that there was none.
namespace {
std::atomic<bool> counting{false};
std::atomic<std::size_t> asked{0};
} // namespace

// This replaces the global operator new for the whole test program, so requests from inside the
// library are counted as well. A request for zero bytes asks malloc for one, since malloc(0) may
// return null, which would be taken here for a lack of memory.
void* operator new(std::size_t size) {
    if (counting) ++asked;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The blocks come from malloc, so free is their match, whatever the compiler thinks.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may call this form where it knows the size; free has no use for it.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

std::string streamed(const form& f) {
    std::ostringstream out;
    f.printprefix(out);
    return out.str();
}

// The argument is a non-const reference that is moved from, so callers can check what their own
// handle holds afterwards.
std::string streamedandreleased(form& f) {
    std::ostringstream out;
    std::move(f).printprefixandrelease(out);
    return out.str();
}

TEST(Logop, DisplayStrings) {
    // The order must follow the numeric values of logop, since the index is cast straight to the
    // operator.
    const char* names[] = {"FALSE", "TRUE", "~", "&", "|", "->", "<->", "[]", "<>"};
    for (std::int32_t i = 0; i < 9; ++i) {
        EXPECT_STREQ(getcstring(static_cast<logop>(i)), names[i]);
        std::ostringstream out;
        out << static_cast<logop>(i);
        EXPECT_EQ(out.str(), names[i]);
    }
    // 9 is the first value past the table, and the negative ones check that the lower bound is
    // tested as well as the upper.
    for (std::int32_t i : {9, 10, -1, 1000, std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_STREQ(getcstring(static_cast<logop>(i)), "???") << i;
        std::ostringstream out;
        out << static_cast<logop>(i);
        EXPECT_EQ(out.str(), "???");
    }
}

TEST(FormPrint, Notation) {
    form p("p"), q("q"), r("r");
    struct {
        form f;
        std::string expected;
    } cases[] = {
        {form("q"), "q"},
        {form(std::string("NOT FOUND")), "NOT FOUND"},
        {form(""), ""},
        {form(op_true), "TRUE"},
        {form(op_false), "FALSE"},
        {form(op_not, p), "~( p )"},
        {form(op_imp, form(op_and, p, q), r), "->( &( p, q ), r )"},
        {form(op_or, p, form(op_equiv, q, r)), "|( p, <->( q, r ) )"},
        {form(op_and, p, p), "&( p, p )"},
        {form(op_box, agent("a"), p), "[ a ]( p )"},
        {form(op_dia, agent("#1"), form(op_not, p)), "< #1 >( ~( p ) )"},
        {form(op_box, agent("#" + std::to_string(3)), p), "[ #3 ]( p )"},
        {form(op_dia, agent("NOT FOUND"), form(op_false)), "< NOT FOUND >( FALSE )"},
        {form(op_dia, agent("b"),
              form(op_or, form(op_not, form(op_true)),
                   form(op_box, agent("a"), form(op_equiv, form(op_and, p, q), r)))),
         "< b >( |( ~( TRUE ), [ a ]( <->( &( p, q ), r ) ) ) )"},
        {form(static_cast<logop>(9), p, q), "?\?\?( p, q )"},
        {form(static_cast<logop>(-3), p), "?\?\?( p )"},
        {form(static_cast<logop>(12), agent("a"), p), "? a ?( p )"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.f), c.expected);
        EXPECT_EQ(streamed(c.f), c.expected);
    }
}

TEST(FormPrint, AppendsAfterWhatIsThere) {
    std::string s = "formula: ";
    form(op_and, form("p"), form("q")).appendprefix(s);
    EXPECT_EQ(s, "formula: &( p, q )");
    std::ostringstream out;
    out << "x=";
    form("p").printprefix(out);
    EXPECT_EQ(out.str(), "x=p");
}

TEST(FormKinds, GetAnswersOnlyForTheNodesKind) {
    form p("p"), q("q");
    // One formula of each kind. The class has to be written ::modal::modal below, because with the
    // using directive the bare name could mean the namespace or the class.
    form v("v"), c(op_true), u(op_not, p), b(op_imp, p, q), m(op_dia, agent("a"), q);
    // One bit per kind for which get<T> yields a node.
    auto kinds = [](const form& f) {
        return int(f.get<variable>() != nullptr) | int(f.get<nullary>() != nullptr) << 1 |
               int(f.get<unary>() != nullptr) << 2 | int(f.get<binary>() != nullptr) << 3 |
               int(f.get<::modal::modal>() != nullptr) << 4;
    };
    EXPECT_EQ(kinds(v), 1);
    EXPECT_EQ(kinds(c), 2);
    EXPECT_EQ(kinds(u), 4);
    EXPECT_EQ(kinds(b), 8);
    EXPECT_EQ(kinds(m), 16);
    EXPECT_EQ(v.get<variable>()->name, "v");
    EXPECT_EQ(c.get<nullary>()->op, op_true);
    EXPECT_EQ(u.get<unary>()->op, op_not);
    // Comparing node addresses, not names, shows that the operand is the very node p holds and not
    // a copy of it.
    EXPECT_EQ(u.get<unary>()->sub.get<variable>(), p.get<variable>());
    EXPECT_EQ(b.get<binary>()->op, op_imp);
    EXPECT_EQ(b.get<binary>()->left.get<variable>(), p.get<variable>());
    EXPECT_EQ(b.get<binary>()->right.get<variable>(), q.get<variable>());
    EXPECT_EQ(m.get<::modal::modal>()->op, op_dia);
    // Equal addresses mean that two agents made separately from the same name refer to one stored
    // string.
    EXPECT_EQ(&m.get<::modal::modal>()->ag.getstring(), &agent("a").getstring());
    EXPECT_EQ(m.get<::modal::modal>()->sub.get<variable>(), q.get<variable>());
}

// The copies are made inside the library's constructors.
TEST(FormCount, FirstCopyMakesOneCountOfTwo) {
    form f("p");
    EXPECT_EQ(f.use_count(), 1u);
    std::size_t onfirst, onsecond;
    {
        // Until its first copy, f reports one handle without a count having been made for it. The
        // copy into u makes that count, and the copy into v only raises it, so the total is still
        // one at the second reading.
        countallocations c;
        form u(op_not, f);
        onfirst = countsmade();
        EXPECT_EQ(f.use_count(), 2u);
        EXPECT_EQ(u.get<unary>()->sub.use_count(), 2u);
        EXPECT_EQ(u.get<unary>()->sub.get<variable>(), f.get<variable>());
        form v(op_box, agent("a"), f);
        onsecond = countsmade();
        EXPECT_EQ(f.use_count(), 3u);
    }
    EXPECT_EQ(onfirst, 1u);
    EXPECT_EQ(onsecond, 1u);
    // The count stays with the node when it falls back to one.
    EXPECT_EQ(f.use_count(), 1u);
    countallocations c;
    form w(op_not, f);
    EXPECT_EQ(countsmade(), 0u);
    EXPECT_EQ(f.use_count(), 2u);
}

TEST(FormCount, LaterCopiesShareTheCount) {
    form f("p");
    // This copy is made before the watch starts, so the node has its count already and the copy of
    // a copy below finds it there.
    form g(f);
    {
        countallocations c;
        form h(g);
        EXPECT_EQ(countsmade(), 0u);
        EXPECT_EQ(f.use_count(), 3u);
        EXPECT_EQ(h.use_count(), 3u);
    }
    EXPECT_EQ(f.use_count(), 2u);
    EXPECT_EQ(text(g), "p");
}

TEST(FormCount, NodeReleasesItsOperandsOnceWithTheLastHandle) {
    form p("p");
    {
        // Both operands are the same node, so p has three handles: its own and two in u. The copy
        // v is a second handle to the conjunction and leaves the operands' counts alone; they drop
        // from 3 to 1 only when u goes too.
        form u(op_and, p, p);
        EXPECT_EQ(p.use_count(), 3u);
        {
            form v(u);
            EXPECT_EQ(u.use_count(), 2u);
        }
        EXPECT_EQ(u.use_count(), 1u);
        EXPECT_EQ(p.use_count(), 3u);
        EXPECT_EQ(text(u), "&( p, p )");
    }
    EXPECT_EQ(p.use_count(), 1u);
}

TEST(FormCount, MovesLeaveTheCountAlone) {
    form f("p");
    form g(f);
    countallocations c;
    // The moved handle passes on its share: g is left with no node and reports 0, while the total
    // of f and h stays at 2.
    form h(std::move(g));
    EXPECT_EQ(g.use_count(), 0u);
    EXPECT_EQ(h.use_count(), 2u);
    EXPECT_EQ(f.use_count(), 2u);
    form k("q");
    k = std::move(h);
    EXPECT_EQ(text(k), "p");
    EXPECT_EQ(k.use_count(), 2u);
    // The source of a move assignment is left with the target's previous node.
    EXPECT_EQ(text(h), "q");
    EXPECT_EQ(h.use_count(), 1u);
    EXPECT_EQ(countsmade(), 0u);
}

TEST(FormCount, CopyAssignmentSharesAndReleasesThePreviousNode) {
    form p("p"), q("q");
    form x(op_not, q);
    EXPECT_EQ(q.use_count(), 2u);
    // The negation loses its only handle here and in turn releases q, whose count falls from 2 to
    // 1.
    x = p;
    EXPECT_EQ(q.use_count(), 1u);
    EXPECT_EQ(p.use_count(), 2u);
    const form& same = x;
    // Self-assignment through a reference must neither free the node nor count it twice.
    x = same;
    EXPECT_EQ(p.use_count(), 2u);
    EXPECT_EQ(text(x), "p");
}

TEST(FormCount, ConstructorsCopyOrMoveTheirOperands) {
    form p("p");
    countallocations c;
    // Temporaries are moved into the nodes, so no count is ever needed for them.
    form moved(op_not, form("q"));
    form both(op_or, form("q"), form("r"));
    form modalmoved(op_box, agent("a"), form("s"));
    EXPECT_EQ(countsmade(), 0u);
    EXPECT_EQ(moved.get<unary>()->sub.use_count(), 1u);
    EXPECT_EQ(both.get<binary>()->right.use_count(), 1u);
    EXPECT_EQ(modalmoved.get<::modal::modal>()->sub.use_count(), 1u);

    // The left and right operands are both copies of p: the first makes the count and the second
    // shares it.
    form a(op_and, p, p);
    EXPECT_EQ(countsmade(), 1u);
    form b(op_dia, agent("a"), p);
    form d(op_not, p);
    EXPECT_EQ(countsmade(), 1u);
    // The five are p itself, two operands in a, one in b and one in d.
    EXPECT_EQ(p.use_count(), 5u);

    form source("t");
    form taken(op_not, std::move(source));
    EXPECT_EQ(source.use_count(), 0u);
    EXPECT_EQ(taken.get<unary>()->sub.use_count(), 1u);
    EXPECT_EQ(countsmade(), 1u);
}

// Printing and releasing at once frees what only the printed formula held, and leaves shared
// parts to their other owners.
TEST(FormPrint, PrintAndReleaseKeepsSharedParts) {
    // Before printing, g has three handles: its own, one under the box and one under the negation.
    // The handle kept holds the negation alive, so only the conjunction and the box are freed,
    // which leaves g at 2 and kept at 1.
    form g(op_or, form("p"), form(op_true));
    form f(op_and, form(op_box, agent("a"), g), form(op_not, g));
    form kept(f.get<binary>()->right);
    EXPECT_EQ(streamedandreleased(f), "&( [ a ]( |( p, TRUE ) ), ~( |( p, TRUE ) ) )");
    EXPECT_EQ(f.use_count(), 0u);
    EXPECT_EQ(kept.use_count(), 1u);
    EXPECT_EQ(g.use_count(), 2u);
    EXPECT_EQ(streamed(kept), "~( |( p, TRUE ) )");

    form alone(op_imp, form("x"), form(op_dia, agent("#1"), form(op_false)));
    // Here the top node itself is shared, so nothing below it may be taken apart: the alias must
    // still print the whole formula.
    form alias(alone);
    EXPECT_EQ(streamedandreleased(alone), "->( x, < #1 >( FALSE ) )");
    EXPECT_EQ(alias.use_count(), 1u);
    EXPECT_EQ(streamed(alias), "->( x, < #1 >( FALSE ) )");
}

TEST(FormEmpty, MovedFromHandleHasNoNode) {
    form a(op_and, form("p"), form("q"));
    form b(std::move(a));
    EXPECT_EQ(a.get<variable>(), nullptr);
    EXPECT_EQ(a.get<nullary>(), nullptr);
    EXPECT_EQ(a.get<unary>(), nullptr);
    EXPECT_EQ(a.get<binary>(), nullptr);
    EXPECT_EQ(a.get<::modal::modal>(), nullptr);
    EXPECT_EQ(a.use_count(), 0u);
    std::ostringstream out;
    expectdontknow([&] { a.printprefix(out); });
    EXPECT_EQ(out.str(), "");
    std::string s = "kept";
    // With no node at the top the call fails before anything is written, so the string keeps
    // exactly what it had.
    expectdontknow([&] { a.appendprefix(s); });
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(text(b), "&( p, q )");
}

// A delete of a moved-from handle's null node may call the node's operator delete (clang does
// at -Oz): that must leave the pool alone, or it hands out blocks of living nodes again.
TEST(FormEmpty, DeletingNoNodeReturnsNoBlock) {
    form kept(op_and, form("p"), form(op_box, agent("a"), form("q")));
    for (int i = 0; i < 8; ++i)
        node::operator delete(nullptr, sizeof(node));
    // Building further nodes makes the pool hand out blocks after the null deletes; if one of them
    // belonged to a living node, kept would print differently.
    form later(op_or, form("r"), form("s"));
    EXPECT_EQ(text(kept), "&( p, [ a ]( q ) )");
    EXPECT_EQ(text(later), "|( r, s )");
}

TEST(FormEmpty, OperandWithoutNodeFailsWhenItIsReached) {
    form gone("x");
    form keep(std::move(gone));
    // An empty handle is accepted as an operand, so building succeeds and the failure comes only
    // when a walk arrives at it.
    form f(op_or, form(op_box, agent("a"), form("q")), form(op_not, gone));
    std::ostringstream out;
    expectdontknow([&] { f.printprefix(out); });
    // What precedes the missing node has been printed.
    EXPECT_EQ(out.str(), "|( [ a ]( q ), ~( ");

    // Printing and releasing at once fails at the same point; what is left of the formula is
    // still whole enough to be printed up to there and destroyed.
    std::ostringstream again;
    expectdontknow([&] { std::move(f).printprefixandrelease(again); });
    EXPECT_EQ(again.str(), out.str());
    std::ostringstream rest;
    expectdontknow([&] { f.printprefix(rest); });
    // The box had been printed and released before the failure, so the disjunction now lacks its
    // left operand and a new print stops right after opening it.
    EXPECT_EQ(rest.str(), "|( ");
}

// Far below the top, where the walk keeps its own stack, a missing node still fails at the
// point it is reached, after all the text before it; both for the stream and the string.
TEST(FormEmpty, OperandWithoutNodeDeepDownFailsAfterTheTextBeforeIt) {
    form gone("x");
    form keep(std::move(gone));
    form f(op_and, form("p"), form(op_not, gone));
    std::string before = "&( p, ~( ";
    for (int i = 0; i < 200; ++i) {
        f = form(i % 2 ? op_or : op_imp, form("q"), std::move(f));
        // Each new level goes outside the formula, so its text goes in front. The last step, 199,
        // is odd, which makes the outermost operator a disjunction.
        before = (i % 2 ? "|( q, " : "->( q, ") + before;
    }
    std::ostringstream out;
    expectdontknow([&] { f.printprefix(out); });
    EXPECT_EQ(out.str(), before);
    std::string s = "kept ";
    expectdontknow([&] { f.appendprefix(s); });
    // Text appended before the failure stays in the string; it is not cut back to what was there
    // at the start.
    EXPECT_EQ(s, "kept " + before);
}

// Names longer than any buffer in between come out whole, in place.
TEST(FormPrint, LongNames) {
    const std::string name(10000, 'n'), index(5000, 'i');
    form f(op_and, form(op_box, agent(index), form(name)), form(name));
    const std::string expected = "&( [ " + index + " ]( " + name + " ), " + name + " )";
    EXPECT_EQ(text(f), expected);
    EXPECT_EQ(streamed(f), expected);
    // The string starts with 3000 characters of its own, so the long names must be appended after
    // them without disturbing them.
    std::string s(3000, 's');
    f.appendprefix(s);
    EXPECT_EQ(s, std::string(3000, 's') + expected);
}

// Deep formulas: each level wraps the formula below it in one way.
enum class wrap : unsigned char { neg, boxa, diab, andleft, impright };

// The formula `p` under `levels`, the first level outermost; every level that has a second
// operand shares the one node `q`.
form build(const std::vector<wrap>& levels, const form& p, const form& q) {
    form f(p);
    // A formula is built from the inside out, but the levels are listed from the outside in, hence
    // the reverse walk. Moving f at each step keeps a single handle on it, and form(q) copies the
    // handle so that the caller's q stays usable.
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        switch (*it) {
        case wrap::neg: f = form(op_not, std::move(f)); break;
        case wrap::boxa: f = form(op_box, agent("a"), std::move(f)); break;
        case wrap::diab: f = form(op_dia, agent("b"), std::move(f)); break;
        case wrap::andleft: f = form(op_and, std::move(f), form(q)); break;
        case wrap::impright: f = form(op_imp, form(q), std::move(f)); break;
        }
    }
    return f;
}

// Openings are gathered in order and closings in reverse. Only andleft has text after the nested
// formula, because its q is the right operand; impright writes its q in the opening. For example,
// neg then andleft gives "~( &( p, q ) )".
std::string expectedprint(const std::vector<wrap>& levels) {
    std::string open, close;
    for (wrap w : levels) {
        switch (w) {
        case wrap::neg: open += "~( "; break;
        case wrap::boxa: open += "[ a ]( "; break;
        case wrap::diab: open += "< b >( "; break;
        case wrap::andleft: open += "&( "; break;
        case wrap::impright: open += "->( q, "; break;
        }
    }
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        close += *it == wrap::andleft ? ", q )" : " )";
    return open + "p" + close;
}

// Computes the normal form independently of the library by carrying the sign down. Under an odd
// number of negations box and diamond swap, conjunction and disjunction swap, and q -> f turns
// from ~q | f into q & ~f. For neg then andleft this gives "|( ~( p ), ~( q ) )".
std::string expectednnf(const std::vector<wrap>& levels) {
    std::string open;
    std::vector<const char*> close;
    bool positive = true;
    for (wrap w : levels) {
        switch (w) {
        // A negation only flips the sign and prints nothing itself, so it must skip the common
        // closing at the end of the loop.
        case wrap::neg: positive = !positive; continue;
        case wrap::boxa: open += positive ? "[ a ]( " : "< a >( "; break;
        case wrap::diab: open += positive ? "< b >( " : "[ b ]( "; break;
        case wrap::andleft:
            open += positive ? "&( " : "|( ";
            // The closing is settled here because q takes the sign at this level, which deeper
            // negations may flip again.
            close.push_back(positive ? ", q )" : ", ~( q ) )");
            continue;
        case wrap::impright: open += positive ? "|( ~( q ), " : "&( q, "; break;
        }
        close.push_back(" )");
    }
    std::string s = open + (positive ? "p" : "~( p )");
    for (auto it = close.rbegin(); it != close.rend(); ++it)
        s += *it;
    return s;
}

// Deep enough that a walk using one call frame per level would exhaust an ordinary stack.
constexpr std::size_t depth = 1000000;

struct shape {
    const char* name;
    std::vector<wrap> levels;
};

// Repeats the cycle, which must not be empty, up to exactly depth levels, cutting the last round
// short if need be: the nine steps of "mixed" fit 111111 times, and one more andleft makes up the
// million.
std::vector<wrap> repeat(std::vector<wrap> cycle) {
    std::vector<wrap> levels;
    levels.reserve(depth);
    while (levels.size() < depth)
        levels.push_back(cycle[levels.size() % cycle.size()]);
    return levels;
}

// GoogleTest finds this by argument lookup and shows the name; otherwise it would dump the bytes
// of the struct as the parameter.
void PrintTo(const shape& s, std::ostream* out) {
    *out << s.name;
}

class DeepFormula : public ::testing::TestWithParam<shape> {};

// Printing, normalising and destroying must not take a call frame per level; all handles of
// the shared leaves are released again once the formula and its normal form are gone.
TEST_P(DeepFormula, PrintsNormalisesAndIsDestroyed) {
    const std::vector<wrap>& levels = GetParam().levels;
    form p("p"), q("q");
    {
        form f = build(levels, p, q);
        // The number of handles on q depends on the shape, 1 where no level uses it and far more
        // for the conjunctions, so it is recorded and compared once the normal form is gone.
        std::uint64_t qs = q.use_count();
        std::string s;
        f.appendprefix(s);
        // The comparison is made inside EXPECT_TRUE so that a failure does not print strings of
        // millions of characters.
        EXPECT_TRUE(s == expectedprint(levels));
        EXPECT_TRUE(streamed(f) == s);
        {
            form n = f.nnf(1);
            std::string t;
            n.appendprefix(t);
            EXPECT_TRUE(t == expectednnf(levels));
            EXPECT_GT(p.use_count(), 1u);
        }
        EXPECT_EQ(q.use_count(), qs);
        // f is the only handle on the top node, so printing with release frees the whole chain and
        // leaves p and q with just the handles declared above.
        EXPECT_TRUE(streamedandreleased(f) == s);
        EXPECT_EQ(f.use_count(), 0u);
        EXPECT_EQ(p.use_count(), 1u);
        EXPECT_EQ(q.use_count(), 1u);
    }
    EXPECT_EQ(p.use_count(), 1u);
    EXPECT_EQ(q.use_count(), 1u);
}

TEST_P(DeepFormula, IsDestroyedWithoutAskingForMemory) {
    form p("p"), q("q");
    form f = build(GetParam().levels, p, q);
    // Counting starts only after the formula has been built. The block then moves it into a local
    // handle, whose destructor does the whole release while counting is on.
    asked = 0;
    counting = true;
    { form gone(std::move(f)); }
    // Counting stops before the checks, so that allocations made by the test framework cannot be
    // added to the total.
    counting = false;
    EXPECT_EQ(asked, 0u);
    EXPECT_EQ(p.use_count(), 1u);
    EXPECT_EQ(q.use_count(), 1u);
}

// The final argument names each case after its shape. GoogleTest wants such names to be unique and
// free of spaces and hyphens, which is why they are written as single words.
INSTANTIATE_TEST_SUITE_P(
    Chains, DeepFormula,
    ::testing::Values(shape{"negations", repeat({wrap::neg})}, shape{"boxes", repeat({wrap::boxa})},
                      shape{"modalities", repeat({wrap::boxa, wrap::diab, wrap::neg})},
                      shape{"rightimplications", repeat({wrap::impright})},
                      shape{"leftconjunctions", repeat({wrap::andleft})},
                      shape{"mixed", repeat({wrap::andleft, wrap::neg, wrap::impright, wrap::boxa,
                                             wrap::andleft, wrap::diab, wrap::impright, wrap::neg,
                                             wrap::neg})}),
    [](const ::testing::TestParamInfo<shape>& info) { return info.param.name; });

TEST(DeepFormulaRelease, SharedMiddleOutlivesTheTop) {
    form q("q");
    form middle("p");
    form top("p");
    {
        form f("p");
        for (std::size_t i = 0; i < depth; ++i) {
            f = i % 2 ? form(op_and, std::move(f), form(q)) : form(op_not, std::move(f));
            // This copy is taken after 500000 levels, halfway up, and the next step builds on the
            // same node. It therefore has two owners: middle and the node above it.
            if (i + 1 == depth / 2) middle = f;
        }
        top = std::move(f);
    }
    EXPECT_EQ(middle.use_count(), 2u);
    // Replacing the top frees the upper half. The release has to stop at the middle node, which
    // merely loses one of its two handles.
    top = form("r");
    EXPECT_EQ(middle.use_count(), 1u);
    // Half of the 500000 surviving levels are conjunctions, each holding q once; with the local
    // handle that makes 250001.
    EXPECT_EQ(q.use_count(), depth / 4 + 1);
    std::vector<wrap> levels;
    // Runs from 499999 down to 0, since expectedprint wants the outermost level first. The test
    // comes before the decrement, so the unsigned index ends the loop at zero without being used
    // after it wraps.
    for (std::size_t i = depth / 2; i-- > 0;)
        levels.push_back(i % 2 ? wrap::andleft : wrap::neg);
    std::string s;
    middle.appendprefix(s);
    EXPECT_TRUE(s == expectedprint(levels));
}

// Wide sharing: the formula is small as a graph and huge as a tree.
TEST(DeepFormulaRelease, SharedOperandsAreReleasedNotRevisited) {
    form p("p");
    {
        form f(p);
        // Each round adds two nodes but uses f twice, so 120 nodes stand for a tree with 2^60
        // leaves. A release that followed every path would not finish in any useful time.
        for (int i = 0; i < 60; ++i)
            f = form(op_or, f, form(op_not, f));
        // Only the first round touches p directly: one handle in its disjunction, one in its
        // negation, and the local one.
        EXPECT_EQ(p.use_count(), 3u);
    }
    EXPECT_EQ(p.use_count(), 1u);
}

} // namespace
