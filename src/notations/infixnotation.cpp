#include "infixnotation.h"

#include "names.h"

#include <ostream>

namespace modal {

struct infixnotation::visitor {
    const infixnotation& notation;
    const spellings& spelled;
    std::ostream& out;

    void open(const form& f, const bool& parenthesised) {
        if (parenthesised) out << '(';
        if (const variable* v = f.get<variable>())
            notation.name(v->name, out);
        else if (const nullary* c = f.get<nullary>())
            out << spelled[c->op];
        else if (f.get<unary>())
            out << spelled[op_not];
        else if (const modal* m = f.get<modal>())
            notation.openmodality(*m, out);
    }
    bool operand(const form& f, const bool&, const form& sub, int which) {
        return notation.parenthesised(f, sub, which);
    }
    void between(const form& f, const bool&) { out << spelled[f.get<binary>()->op]; }
    void close(const form& f, const bool& parenthesised) {
        if (const modal* m = f.get<modal>()) notation.closemodality(*m, out);
        if (parenthesised) out << ')';
    }
};

void infixnotation::write(const form& f, std::ostream& out) {
    visitor v{*this, spelling(), out};
    walker.walk(f, v, false);
}

infixnotation::level infixnotation::levelof(const form& f) {
    if (const binary* b = f.get<binary>()) {
        switch (b->op) {
        case op_and: return conjunction;
        case op_or: return disjunction;
        case op_imp: return implication;
        default: return equivalence;
        }
    }
    if (f.get<unary>() || f.get<modal>()) return prefix;
    return atom;
}

bool infixnotation::parenthesised(const form& f, const form& sub, int which) const {
    const binary* b = f.get<binary>();
    if (!b) return levelof(sub) < prefix;
    // The operand on the side that an operator groups to may bind as loosely as the operator
    // itself; the other side must bind tighter. <-> groups to neither side.
    const level own = levelof(f);
    const bool groupsleft = b->op == op_and || b->op == op_or;
    const bool groupsright = b->op == op_imp;
    const bool sameallowed = which == 0 ? groupsleft : groupsright;
    const int needed = sameallowed ? own : own + 1;
    return levelof(sub) < needed;
}

void infixnotation::name(const std::string& variable, std::ostream& out) const {
    out << names::spelled(variable, {"TRUE", "true", "FALSE", "false", "NNF", "RETURN"});
}

const infixnotation::spellings& infixnotation::spelling() const {
    static constexpr spellings spelled = {"FALSE", "TRUE", "~", " & ", " | ", " -> ", " <-> "};
    return spelled;
}

// [] and <> for agent #1, the number of a numbered agent in the brackets, [3]p, and a named
// agent's name: [a]p. Neither a number nor a name can start with the - of a <-.
void infixnotation::openmodality(const modal& m, std::ostream& out) const {
    const bool box = m.op == op_box;
    if (defaultagent(m.ag)) {
        out << (box ? "[]" : "<>");
        return;
    }
    std::string_view number = agentnumber(m.ag);
    out << (box ? '[' : '<');
    if (number.empty())
        name(m.ag.getstring(), out);
    else
        out << number;
    out << (box ? ']' : '>');
}

void infixnotation::closemodality(const modal&, std::ostream&) const {}

} // namespace modal
