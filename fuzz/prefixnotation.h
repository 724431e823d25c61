#ifndef MODALREPL_FUZZ_PREFIXNOTATION_H
#define MODALREPL_FUZZ_PREFIXNOTATION_H

#include <string>
#include <string_view>

namespace fuzz {

// Checks that `s` is exactly one formula in prefix notation: a variable or constant, "~( f )",
// "op( f, g )" for the four binary operators, "[ agent ]( f )" or "< agent >( f )".
// Returns an empty string or what is wrong.
std::string prefixproblem(std::string_view s);

} // namespace fuzz

#endif
