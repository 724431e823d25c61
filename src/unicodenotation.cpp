/*
 * Spells constants, negation, connectives and modal operators in Unicode, returning strings or
 * writing straight to a stream.
 */
#include "unicodenotation.h"

#include <ostream>

std::string_view unicodenotation::constant(logop op) const {
    return op == op_true ? "⊤" : "⊥";
}

std::string_view unicodenotation::negation() const {
    return "¬";
}

std::string_view unicodenotation::connective(logop op) const {
    switch (op) {
    case op_and: return " ∧ ";
    case op_or: return " ∨ ";
    case op_imp: return " → ";
    // Every op not listed above ends up as ↔.
    default: return " ↔ ";
    }
}

void unicodenotation::openmodality(const modal& m, std::ostream& out) const {
    const bool box = m.op == op_box;
    if (defaultagent(m.ag)) {
        out << (box ? "□" : "◇");
        return;
    }
    // When this comes back empty, the agent's own string goes between the brackets instead.
    std::string_view number = agentnumber(m.ag);
    out << (box ? "[" : "⟨");
    if (number.empty())
        out << m.ag.getstring();
    else
        out << number;
    out << (box ? "]" : "⟩");
}
