#ifndef MODALREPL_FORMVIEW_H
#define MODALREPL_FORMVIEW_H

#include "agent.h"
#include "form.h"

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace modal {

// A formula seen from outside the library: what its top is, by name, and its operands by
// number, so that a caller walks it without knowing how the nodes are laid out.
//
//     switch (kindof(f)) {
//     case formkind::variable: use(nameof(f)); break;
//     case formkind::box: use(agentof(f)); walk(operand(f, 0)); break;
//     ...
//     }
enum class formkind {
    variable,
    truth,       // TRUE
    falsity,     // FALSE
    negation,    // ~
    conjunction, // &
    disjunction, // |
    implication, // ->
    equivalence, // <->
    box,         // [a]
    diamond      // <a>
};

// The names of the kinds, as the JSON notation names its operators: "var", "true", "false",
// "not", "and", "or", "imp", "equiv", "box", "dia".
std::string_view kindname(formkind k);

// Each throws std::logic_error for a handle without a node, and the last three for a formula
// of another kind or an operand that is not there.
formkind kindof(const form& f);
// The number of operands: 0, 1 or 2.
std::size_t arity(const form& f);
// Operand `which`, 0 for the left or only one.
const form& operand(const form& f, std::size_t which);
// The name of a variable.
const std::string& nameof(const form& f);
// The agent of a box or a diamond.
agent agentof(const form& f);

// Calls `v` with the node of `f` as one of variable, nullary, unary, binary or modal, for a
// visitor with an overload for each (or a generic lambda), and returns what it returns.
template <typename Visitor> decltype(auto) visit(const form& f, Visitor&& v) {
    if (const variable* n = f.get<variable>()) return std::invoke(v, *n);
    if (const nullary* n = f.get<nullary>()) return std::invoke(v, *n);
    if (const unary* n = f.get<unary>()) return std::invoke(v, *n);
    if (const binary* n = f.get<binary>()) return std::invoke(v, *n);
    if (const modal* n = f.get<modal>()) return std::invoke(v, *n);
    throw std::logic_error("dont know");
}

// Which formula a normal form is made for: the formula itself or its negation.
enum class polarity { positive, negative };

// The negation normal form of `f`, or of its negation.
form nnf(const form& f, polarity p = polarity::positive);

// The same formula: the same operators, names and agents in the same places, whether or not
// the two share nodes. Both compare and hash without recursion, at any depth.
bool operator==(const form& a, const form& b);
std::size_t hashof(const form& f);

} // namespace modal

template <> struct std::hash<modal::form> {
    std::size_t operator()(const modal::form& f) const { return modal::hashof(f); }
};

#endif
