#include "infixnotation.h"

#include "../formulas/precedence.h"
#include "names.h"

namespace modal {

const infixnotation::style infixnotation::infix = {
    {"FALSE", "TRUE", "~", " & ", " | ", " -> ", " <-> "},
    {"[]", "<>", "[", "]", "<", ">"},
    {"TRUE", "true", "FALSE", "false", "NNF", "RETURN"}};

// The context of an operand is whether it stands in parentheses; each of them is a mark.
struct infixnotation::visitor {
    const infixnotation& notation;
    textout& out;

    using context = bool;
    std::size_t opened(bool parenthesised) {
        if (parenthesised) out.put('(');
        return parenthesised;
    }
    std::size_t open(const variable& v, context& c) {
        std::size_t marks = opened(c);
        notation.name(v.name, out);
        return marks;
    }
    std::size_t open(const nullary& n, context& c) {
        std::size_t marks = opened(c);
        out.put(notation.spelled.connectives[n.op]);
        return marks;
    }
    std::size_t open(const unary&, context& c) {
        std::size_t marks = opened(c);
        out.put(notation.spelled.connectives[op_not]);
        return marks;
    }
    std::size_t open(const binary&, context& c) { return opened(c); }
    std::size_t open(const modal& m, context& c) {
        std::size_t marks = opened(c);
        notation.openmodality(m, out);
        return marks + notation.closemodality();
    }
    bool operand(const unary&, const context&, const form& sub, int) {
        return notation.parenthesised(op_not, sub, 0);
    }
    bool operand(const modal&, const context&, const form& sub, int) {
        return notation.parenthesised(op_box, sub, 0);
    }
    bool operand(const binary& b, const context&, const form& sub, int which) {
        return notation.parenthesised(b.op, sub, which);
    }
    void between(const binary& b, const context&) { out.put(notation.spelled.connectives[b.op]); }
    void close(std::size_t marks) { out.repeat(")", marks); }
};

void infixnotation::print(form& f, bool release, textout& out) {
    visitor v{*this, out};
    walk(f, release, v, false);
}

bool infixnotation::parenthesised(logop op, const form& sub, int which) const {
    return ::modal::parenthesised(op, which, levelof(sub));
}

void infixnotation::name(const std::string& variable, textout& out) const {
    names::spell(out, variable, spelled.keywords);
}

// The modalities of agent #1, the number of a numbered agent in the brackets, [3]p, and a
// named agent's name: [a]p. Neither a number nor a name can start with the - of a <-.
void infixnotation::openmodality(const modal& m, textout& out) const {
    const bool box = m.op == op_box;
    if (m.ag.isunindexed()) {
        out.put(box ? spelled.modality.box : spelled.modality.dia);
        return;
    }
    std::string_view number = agentnumber(m.ag);
    out.put(box ? spelled.modality.openbox : spelled.modality.opendia);
    if (number.empty())
        name(m.ag.getstring(), out);
    else
        out.put(number);
    out.put(box ? spelled.modality.closebox : spelled.modality.closedia);
}

} // namespace modal
