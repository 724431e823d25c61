#include "unicodenotation.h"

#include "names.h"

#include <ostream>

namespace modal {

const infixnotation::spellings& unicodenotation::spelling() const {
    static constexpr spellings spelled = {"⊥", "⊤", "¬", " ∧ ", " ∨ ", " → ", " ↔ "};
    return spelled;
}

// The reader of this notation has no keywords that are words.
void unicodenotation::name(const std::string& variable, std::ostream& out) const {
    out << names::spelled(variable, {});
}

void unicodenotation::openmodality(const modal& m, std::ostream& out) const {
    const bool box = m.op == op_box;
    if (m.ag.isunindexed()) {
        out << (box ? "□" : "◇");
        return;
    }
    std::string_view number = agentnumber(m.ag);
    out << (box ? "[" : "⟨");
    if (number.empty())
        name(m.ag.getstring(), out);
    else
        out << number;
    out << (box ? "]" : "⟩");
}

} // namespace modal
