/*
 * Answers questions about the top node of a formula, and compares or hashes whole formulas. The
 * kind comes from the node's type, with the logop telling apart operators that share one. Equality
 * and hashing build on those queries and walk with a stack of pointers into the formulas, so the
 * handles passed in must keep their nodes meanwhile.
 */
#include "formview.h"

#include <type_traits>
#include <utility>
#include <vector>

namespace modal {

namespace {

// Indexed by the numeric value of formkind, so the order must match the enum: diamond is 9 and
// gives "dia".
constexpr std::string_view kindnames[] = {"var", "true", "false", "not", "and",
                                          "or",  "imp",  "equiv", "box", "dia"};

[[noreturn]] void notof(const char* what) {
    throw std::logic_error(std::string("not ") + what);
}

formkind binarykind(logop op) {
    switch (op) {
    case op_and: return formkind::conjunction;
    case op_or: return formkind::disjunction;
    case op_imp: return formkind::implication;
    case op_equiv: return formkind::equivalence;
    default: throw std::logic_error("dont know");
    }
}

} // namespace

std::string_view kindname(formkind k) {
    return kindnames[static_cast<std::size_t>(k)];
}

formkind kindof(const form& f) {
    return visit(f, [](const auto& n) {
        using node = std::decay_t<decltype(n)>;
        // A nullary other than op_true counts as falsity and a modal other than op_box as diamond;
        // binarykind throws on an operator it doesn't list.
        if constexpr (std::is_same_v<node, variable>)
            return formkind::variable;
        else if constexpr (std::is_same_v<node, nullary>)
            return n.op == op_true ? formkind::truth : formkind::falsity;
        else if constexpr (std::is_same_v<node, unary>)
            return formkind::negation;
        else if constexpr (std::is_same_v<node, binary>)
            return binarykind(n.op);
        else
            return n.op == op_box ? formkind::box : formkind::diamond;
    });
}

std::size_t arity(const form& f) {
    if (f.get<binary>()) return 2;
    if (f.get<unary>() || f.get<modal>()) return 1;
    if (f.get<variable>() || f.get<nullary>()) return 0;
    throw std::logic_error("dont know");
}

const form& operand(const form& f, std::size_t which) {
    if (const binary* b = f.get<binary>()) {
        // A larger index leaves the chain and reaches the throw below, as a leaf does.
        if (which < 2) return which == 0 ? b->left : b->right;
    } else if (const unary* u = f.get<unary>()) {
        if (which == 0) return u->sub;
    } else if (const modal* m = f.get<modal>()) {
        if (which == 0) return m->sub;
    }
    notof("an operand of this formula");
}

const std::string& nameof(const form& f) {
    if (const variable* v = f.get<variable>()) return v->name;
    notof("a variable");
}

agent agentof(const form& f) {
    if (const modal* m = f.get<modal>()) return m->ag;
    notof("a modality");
}

form nnf(const form& f, polarity p) {
    return f.nnf(p == polarity::positive ? 1 : -1);
}

// Pairs of operands still to compare wait on a stack; nodes that both sides share are equal
// without a look inside, which makes comparing a formula with a copy of it immediate.
bool operator==(const form& a, const form& b) {
    std::vector<std::pair<const form*, const form*>> todo{{&a, &b}};
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        // Two handles without a node match here; if just one lacks a node, kindof throws.
        if (x->samenode(*y)) continue;
        const formkind k = kindof(*x);
        if (kindof(*y) != k) return false;
        if (k == formkind::variable && nameof(*x) != nameof(*y)) return false;
        if ((k == formkind::box || k == formkind::diamond) && !(agentof(*x) == agentof(*y)))
            return false;
        // Equal kinds have equal arity, so x's count fits y too. The left pair is pushed last and
        // compared first: p & q against p & r passes p, then fails on q against r.
        for (std::size_t i = arity(*x); i-- > 0;)
            todo.push_back({&operand(*x, i), &operand(*y, i)});
    }
    return true;
}

// The kinds, names and agents in the order of a walk from the top, left before right, mixed
// into one number.
std::size_t hashof(const form& f) {
    std::size_t h = 0;
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    std::vector<const form*> todo{&f};
    while (!todo.empty()) {
        const form& x = *todo.back();
        todo.pop_back();
        const formkind k = kindof(x);
        mix(static_cast<std::size_t>(k));
        if (k == formkind::variable) mix(std::hash<std::string>()(nameof(x)));
        if (k == formkind::box || k == formkind::diamond)
            mix(std::hash<std::string>()(agentof(x).getstring()));
        // Operands come off left first, as in operator==. A shared node is mixed in again at each
        // place it occurs, so equal formulas hash alike whether or not they share nodes.
        for (std::size_t i = arity(x); i-- > 0;)
            todo.push_back(&operand(x, i));
    }
    return h;
}

} // namespace modal
