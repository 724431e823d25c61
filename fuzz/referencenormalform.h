#ifndef MODALREPL_FUZZ_REFERENCENORMALFORM_H
#define MODALREPL_FUZZ_REFERENCENORMALFORM_H

#include "formulas/form.h"

#include <string>

namespace fuzz {

// The text of the negation normal form of `root` (of its negation unless `positive`), straight
// from the definition of the normal form.
std::string referencenormalform(const modal::form& root, bool positive);

} // namespace fuzz

#endif
