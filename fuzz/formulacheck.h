#ifndef MODALREPL_FUZZ_FORMULACHECK_H
#define MODALREPL_FUZZ_FORMULACHECK_H

#include "formulas/form.h"

#include <cstdint>
#include <string>

namespace fuzz {

// Bounds of the sizes of the tree behind a (shared) formula and of its normal form, counted
// over the tree with shared parts repeated, saturating at 2^20.
struct sizes {
    std::uint64_t tree, normal;
};

sizes measure(const modal::form& root);

// The formula in prefix notation.
std::string text(const modal::form& f);

// Checks a formula that a session left behind: its printed forms agree and are well-formed,
// and both normal forms follow their definition and stay as they are when normalised again.
// `where` names the formula in a failure; `output` is the session's output.
void checkformula(const modal::form& f, const char* where, const std::string& output);

} // namespace fuzz

#endif
