#include "infixnotation.h"

#include "../formulas/precedence.h"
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

bool infixnotation::parenthesised(const form& f, const form& sub, int which) const {
    // Every prefix operator binds as ~ does.
    const binary* b = f.get<binary>();
    return ::modal::parenthesised(b ? b->op : op_not, which, levelof(sub));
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
    if (m.ag.isunindexed()) {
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
