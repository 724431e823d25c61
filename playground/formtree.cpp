/*
 * Counts the nodes of a formula, as it stands or in negation normal form, and writes them as JSON.
 * Each traversal keeps its own stack of pointers into the formula instead of recursing, so the
 * formula must outlive the call. The counts stop just past a limit, which lets a caller find out
 * that a formula is too large before it builds or writes anything; appendnodes() has no limit of
 * its own.
 */
#include "formtree.h"

#include "json.h"

#include <vector>

using namespace modal;

namespace formtree {

namespace {

// Visits the nodes in prefix order without recursion: a formula may be nested a million deep.
template <typename Visit> void walk(const form& top, Visit visit) {
    std::vector<const form*> todo{&top};
    while (!todo.empty()) {
        const form* f = todo.back();
        todo.pop_back();
        // A false from the visitor ends the whole walk, not just this branch.
        if (!visit(*f)) return;
        if (const auto* u = f->get<unary>()) {
            todo.push_back(&u->sub);
        } else if (const auto* m = f->get<::modal::modal>()) {
            todo.push_back(&m->sub);
        } else if (const auto* b = f->get<binary>()) {
            // The right operand goes on first so that the left one comes off first, which gives
            // prefix order.
            todo.push_back(&b->right);
            todo.push_back(&b->left);
        }
    }
}

} // namespace

std::uint64_t countnodes(const form& f, std::uint64_t limit) {
    std::uint64_t count = 0;
    walk(f, [&](const form&) { return ++count <= limit; });
    return count;
}

// Follows each subformula with its polarity, false meaning that it stands under an odd number of
// negations.
std::uint64_t countnnfnodes(const form& top, std::uint64_t limit) {
    struct task {
        const form* f;
        bool positive;
    };
    std::vector<task> todo{{&top, true}};
    std::uint64_t count = 0;
    std::uint64_t steps = 0;
    // Negations add steps but no nodes, so steps have their own bound: a limit of 100000 allows
    // 800064.
    const std::uint64_t maxsteps = 8 * limit + 64;
    while (!todo.empty()) {
        if (count > limit || ++steps > maxsteps) return limit + 1;
        auto [f, positive] = todo.back();
        todo.pop_back();
        if (f->get<variable>()) {
            count += positive ? 1 : 2; // p or ~p
        } else if (f->get<nullary>()) {
            ++count;
        } else if (const auto* u = f->get<unary>()) {
            // The negation itself vanishes: it is pushed inwards and shows up only at a variable.
            todo.push_back({&u->sub, !positive});
        } else if (const auto* m = f->get<::modal::modal>()) {
            ++count;
            todo.push_back({&m->sub, positive});
        } else if (const auto* b = f->get<binary>()) {
            if (b->op == op_equiv) {
                // (~l | r) & (l | ~r), or its dual: each operand under both polarities.
                count += 3;
                for (bool p : {true, false}) {
                    todo.push_back({&b->left, p});
                    todo.push_back({&b->right, p});
                }
            } else {
                ++count;
                todo.push_back({&b->right, positive});
                // p -> q becomes ~p | q, hence the flipped left side: 1 + 2 + 1 = 4 nodes.
                todo.push_back({&b->left, b->op == op_imp ? !positive : positive});
            }
        }
    }
    // The last step may overshoot by more than one, so the result is cut to limit + 1.
    return count > limit ? limit + 1 : count;
}

// For p -> q this appends [["b","->"],["v","p"],["v","q"]].
void appendnodes(std::string& out, const form& f) {
    out += '[';
    bool first = true;
    walk(f, [&](const form& g) {
        if (!first) out += ',';
        first = false;
        out += '[';
        if (const auto* v = g.get<variable>()) {
            out += "\"v\",";
            json::appendstring(out, v->name);
        } else if (const auto* c = g.get<nullary>()) {
            out += "\"c\",";
            json::appendstring(out, getcstring(c->op));
        } else if (const auto* u = g.get<unary>()) {
            out += "\"u\",";
            json::appendstring(out, getcstring(u->op));
        } else if (const auto* m = g.get<::modal::modal>()) {
            out += "\"m\",";
            json::appendstring(out, getcstring(m->op));
            out += ',';
            json::appendstring(out, m->ag.getstring());
        } else if (const auto* b = g.get<binary>()) {
            out += "\"b\",";
            json::appendstring(out, getcstring(b->op));
        }
        out += ']';
        return true;
    });
    out += ']';
}

} // namespace formtree
