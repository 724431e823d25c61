/*
 * Gives the infix notation its Unicode symbols; the walk and parentheses are the base class's.
 */
#include "unicodenotation.h"

namespace modal {

namespace {

const infixnotation::style unicode = {
    {"⊥", "⊤", "¬", " ∧ ", " ∨ ", " → ", " ↔ "}, {"□", "◇", "[", "]", "⟨", "⟩"}, {}};

} // namespace

unicodenotation::unicodenotation() : infixnotation(unicode) {}

} // namespace modal
