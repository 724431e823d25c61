#ifndef MODALREPL_INFIXWALK_H
#define MODALREPL_INFIXWALK_H

// The walk of the notations of infixnotation's shape, for the files that write one: each of
// them is compiled with the hooks of its notation, which are then called without a virtual
// call and inlined where they are small.

#include "infixnotation.h"
#include "names.h"

namespace modal {

// The context of an operand is its place; each parenthesis is a mark.
template <typename Notation> struct infixnotation::visitor {
    const Notation& notation;
    textout& out;
    const spellings& connectives;
    const parentheses& parenthesised;

    using context = std::uint8_t;
    std::size_t opened(context at, logop sub) {
        const bool parenthesis = parenthesised[at][sub];
        if (parenthesis) out.put('(');
        return parenthesis;
    }
    std::size_t open(const variable& v, context&) {
        notation.name(v.name, out);
        return 0;
    }
    std::size_t open(const nullary& n, context&) {
        out.put(connectives[n.op]);
        return 0;
    }
    std::size_t open(const unary&, context& at) {
        std::size_t marks = opened(at, op_not);
        out.put(connectives[op_not]);
        return marks;
    }
    std::size_t open(const binary& b, context& at) { return opened(at, b.op); }
    std::size_t open(const modal& m, context& at) {
        std::size_t marks = opened(at, op_box);
        return marks + notation.openmodality(m, out);
    }
    context operand(const unary&, const context&, const form&, int) { return place(op_not, 0); }
    context operand(const modal&, const context&, const form&, int) { return place(op_box, 0); }
    context operand(const binary& b, const context&, const form&, int which) {
        return place(b.op, which);
    }
    void between(const binary& b, const context&) { out.put(connectives[b.op]); }
    void close(std::size_t marks) { out.repeat(")", marks); }
};

template <typename Notation>
void infixnotation::printwith(const Notation& n, form& f, bool release, textout& out) {
    const infixnotation& base = n;
    visitor<Notation> v{n, out, base.spelled.connectives, base.spelled.parenthesised};
    walk(f, release, v, top);
}

// The number of a numbered agent in the brackets, [3]p, and a named agent's name: [a]p. Neither
// a number nor a name can start with the - of a <-.
template <typename Notation>
void infixnotation::bracketed(const Notation& n, const modal& m, textout& out) {
    const modalities& spelled = static_cast<const infixnotation&>(n).spelled.modality;
    const bool box = m.op == op_box;
    if (m.ag.isunindexed()) {
        out.put(box ? spelled.box : spelled.dia);
        return;
    }
    std::string_view number = m.ag.number();
    out.put(box ? spelled.openbox : spelled.opendia);
    if (number.empty())
        n.name(m.ag.getstring(), out);
    else
        out.put(number);
    out.put(box ? spelled.closebox : spelled.closedia);
}

} // namespace modal

#endif
