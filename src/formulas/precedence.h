#ifndef MODALREPL_PRECEDENCE_H
#define MODALREPL_PRECEDENCE_H

#include "form.h"

#include <cstdint>
#include <iterator>

namespace modal {

// How the operators of the modal language bind, stated once: the parser decides its shifts and
// reductions by it, and the writers that leave parentheses out put in the ones it needs.
// Prefix operators bind tightest, then & | -> <->; & and | group to the left, -> to the
// right, and <-> to neither side, so that p <-> q <-> r is a syntax error.

// Of two connectives of one level, the grouping of the first decides.
enum class grouping : std::uint8_t { left, right, none };

// Levels, higher binding tighter; a token that is no connective has none.
constexpr int nolevel = 0;
constexpr int prefixlevel = 5;
constexpr int atomlevel = 6;

struct binding {
    int level;
    grouping group;
};

// By operator, in the order of logop. A prefix operator's operand follows it: it groups to
// the right.
constexpr binding bindings[] = {
    {atomlevel, grouping::none},    // op_false
    {atomlevel, grouping::none},    // op_true
    {prefixlevel, grouping::right}, // op_not
    {4, grouping::left},            // op_and
    {3, grouping::left},            // op_or
    {2, grouping::right},           // op_imp
    {1, grouping::none},            // op_equiv
    {prefixlevel, grouping::right}, // op_box
    {prefixlevel, grouping::right}, // op_dia
};
static_assert(std::size(bindings) == op_dia + 1);

constexpr binding bindingof(logop op) {
    return bindings[op];
}

// The level of a formula's top operator; a variable is an atom.
inline int levelof(const form& f) {
    if (const binary* b = f.get<binary>()) return bindingof(b->op).level;
    if (f.get<unary>() || f.get<modal>()) return prefixlevel;
    return atomlevel;
}

// Whether the operand `which` (0 for the left or only one, 1 for the right) of an operator
// `op` needs parentheses when it binds at `sublevel`: the operand on the side that the
// operator groups to may bind as loosely as the operator itself, the other must bind tighter.
constexpr bool parenthesised(logop op, int which, int sublevel) {
    const binding b = bindingof(op);
    if (b.level == prefixlevel) return sublevel < prefixlevel;
    const bool sameallowed = b.group == (which == 0 ? grouping::left : grouping::right);
    return sublevel < (sameallowed ? b.level : b.level + 1);
}

// What a parse does when `op` has its operands and a token of level `nextlevel` follows
// (nolevel for one that is no connective): 1 applies `op` now, 0 reads on, as the next
// connective takes the last operand first, and -1 allows neither.
constexpr int decide(logop op, int nextlevel) {
    const binding b = bindingof(op);
    if (nextlevel != b.level) return nextlevel > b.level ? 0 : 1;
    return b.group == grouping::left ? 1 : b.group == grouping::right ? 0 : -1;
}

} // namespace modal

#endif
