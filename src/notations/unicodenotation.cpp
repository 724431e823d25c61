#include "unicodenotation.h"

#include <ostream>

namespace modal {

const infixnotation::spellings& unicodenotation::spelling() const {
    static constexpr spellings spelled = {"⊥", "⊤", "¬", " ∧ ", " ∨ ", " → ", " ↔ "};
    return spelled;
}

void unicodenotation::openmodality(const modal& m, std::ostream& out) const {
    const bool box = m.op == op_box;
    if (defaultagent(m.ag)) {
        out << (box ? "□" : "◇");
        return;
    }
    std::string_view number = agentnumber(m.ag);
    out << (box ? "[" : "⟨");
    if (number.empty())
        out << m.ag.getstring();
    else
        out << number;
    out << (box ? "]" : "⟩");
}

} // namespace modal
