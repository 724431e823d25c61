#ifndef MODALREPL_UNICODENOTATION_H
#define MODALREPL_UNICODENOTATION_H

#include "infixnotation.h"

namespace modal {

// The infix notation with the logical symbols of print, in UTF-8: ¬p ∧ □q → ◇⊤. Agent #1 has
// the plain □ and ◇; any other agent stands in brackets that say which modality it is, [a]p
// and ⟨a⟩p, with a number for a numbered agent: [3]p. A name that is not a word is written in
// the escape of names.h; the notation's reader has no keywords that are words.
class unicodenotation : public infixnotation {
  public:
    unicodenotation();
};

} // namespace modal

#endif
