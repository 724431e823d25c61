/*
 * Checks the printing and the normal forms of one formula. checkformula has measure bound the
 * sizes first and passes over what is too big, then tests the printed text, and only then uses
 * that text to compare both polarities of nnf with the reference. isnormal tests the shape on the
 * nodes themselves, apart from that comparison. Both walks keep their own stacks, so a deep
 * formula costs heap and not call stack.
 */
#include "formulacheck.h"

#include "failure.h"
#include "prefixnotation.h"
#include "referencenormalform.h"

#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace modal;

namespace fuzz {
namespace {

// Identity of a node: the address of its alternative.
const void* nodeof(const form& f) {
    // Forms that share a node get the same address here, which lets measure work out a shared part
    // once.
    if (auto* p = f.get<variable>()) return p;
    if (auto* p = f.get<nullary>()) return p;
    if (auto* p = f.get<unary>()) return p;
    if (auto* p = f.get<binary>()) return p;
    return f.get<::modal::modal>();
}

// Keeps the sums in measure far from overflow: the largest before saturation is 3 + 2 * (2^20 +
// 2^20). It lies above both limits in checkformula, so a saturated size counts as too big there.
constexpr std::uint64_t toobig = 1u << 20;

std::uint64_t sat(std::uint64_t a) {
    return a < toobig ? a : toobig;
}

// Negations only on variables; no implication or equivalence.
bool isnormal(const form& root) {
    std::vector<const form*> todo{&root};
    while (!todo.empty()) {
        const form* f = todo.back();
        todo.pop_back();
        if (auto* u = f->get<unary>()) {
            // The operand is known to be a variable here, so there is nothing below it to push.
            if (u->op != op_not || !u->sub.get<variable>()) return false;
        } else if (auto* b = f->get<binary>()) {
            if (b->op != op_and && b->op != op_or) return false;
            todo.push_back(&b->left);
            todo.push_back(&b->right);
        } else if (auto* m = f->get<::modal::modal>()) {
            if (m->op != op_box && m->op != op_dia) return false;
            todo.push_back(&m->sub);
        } else if (auto* c = f->get<nullary>()) {
            if (c->op != op_true && c->op != op_false) return false;
        } else if (!f->get<variable>()) {
            return false;
        }
    }
    return true;
}

} // namespace

// Visits each node's operands before the node: the first time an entry is on top it is marked and
// its operands are pushed, the second time their sizes are in `done` and are added up. A shared
// part is worked out once but counted in every place that uses it.
sizes measure(const form& root) {
    std::unordered_map<const void*, sizes> done;
    std::vector<std::pair<const form*, bool>> todo{{&root, false}};
    while (!todo.empty()) {
        // A copy, because the entry is popped before f is last used.
        auto [f, expanded] = todo.back();
        const void* id = nodeof(*f);
        // A node can be waiting twice: if both operands of & are the same node, both get pushed
        // before either is done, and the second is dropped here.
        if (done.count(id)) {
            todo.pop_back();
            continue;
        }
        std::vector<const form*> subs;
        if (auto* u = f->get<unary>()) subs = {&u->sub};
        if (auto* m = f->get<::modal::modal>()) subs = {&m->sub};
        if (auto* b = f->get<binary>()) subs = {&b->left, &b->right};
        if (!expanded) {
            todo.back().second = true;
            for (const form* s : subs)
                if (!done.count(nodeof(*s))) todo.emplace_back(s, false);
            continue;
        }
        todo.pop_back();
        // A variable or a constant is one node; its normal form is allowed two, as a negated
        // variable takes.
        sizes r{1, 2};
        if (f->get<unary>() || f->get<::modal::modal>()) {
            sizes a = done.at(nodeof(*subs[0]));
            r = {sat(1 + a.tree), sat(1 + a.normal)};
        } else if (auto* b = f->get<binary>()) {
            sizes a = done.at(nodeof(*subs[0])), c = done.at(nodeof(*subs[1]));
            // An equivalence may need each side in both polarities under three connectives: p <->
            // q is bounded by 3 + 2 * (2 + 2) = 11. Nested ones double at every level, hence the
            // saturation.
            std::uint64_t n =
                b->op == op_equiv ? 3 + 2 * (a.normal + c.normal) : 1 + a.normal + c.normal;
            r = {sat(1 + a.tree + c.tree), sat(n)};
        }
        done.emplace(id, r);
    }
    return done.at(nodeof(root));
}

std::string text(const form& f) {
    std::string s;
    f.appendprefix(s);
    return s;
}

void checkformula(const form& f, const char* where, const std::string& output) {
    sizes s = measure(f);
    // Formulas of every shape come in small sizes; big ones only cost time.
    if (s.tree > 4096 || s.normal > 16384) return;
    // The text that the comparisons rest on, so it is checked before the normal forms are.
    const std::string t = text(f);
    std::ostringstream streamed;
    f.printprefix(streamed);
    check(streamed.str() == t, "printing to a stream and to a string give the same text", output,
          where);
    std::string problem = prefixproblem(t);
    check(problem.empty(), "a formula prints as well-formed prefix notation", output,
          std::string(where) + ": " + problem + "\n" + t);

    form positive = f.nnf(1);
    form negative = f.nnf(-1);
    check(isnormal(positive), "the normal form has negations only on variables and no -> or <->",
          output, std::string(where) + ": " + text(positive));
    check(isnormal(negative), "the normal form of the negation is a normal form", output,
          std::string(where) + ": " + text(negative));
    const std::string want = referencenormalform(f, true);
    check(text(positive) == want, "the normal form follows its definition", output,
          std::string(where) + ":\n" + text(positive) + "\ninstead of\n" + want);
    const std::string wantnegative = referencenormalform(f, false);
    check(text(negative) == wantnegative, "the normal form with polarity -1 follows its definition",
          output, std::string(where) + ":\n" + text(negative) + "\ninstead of\n" + wantnegative);
    check(text(positive.nnf(1)) == text(positive), "the normal form of a normal form is itself",
          output, where);
    check(text(form(op_not, f).nnf(1)) == text(negative), "polarity -1 normalises the negation",
          output, where);
}

} // namespace fuzz
