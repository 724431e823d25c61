#ifndef MODALREPL_FUZZ_TOPCHECK_H
#define MODALREPL_FUZZ_TOPCHECK_H

#include "session.h"

#include <string_view>

namespace fuzz {

// Runs the session over `input` once more with a parser that keeps only a few symbols in the
// top of its stacks and the rest in their deep part, so that they move between the two all
// the time: it must print the same bytes as the session `usual` and end the same way.
void checksmalltop(std::string_view input, const sessionrun& usual);

} // namespace fuzz

#endif
