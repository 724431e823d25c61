#ifndef MODALREPL_FUZZ_SESSIONCHECK_H
#define MODALREPL_FUZZ_SESSIONCHECK_H

#include "session.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace fuzz {

// Runs a whole session over `input` as the program runs it and compares it line by line with
// the reference reading, with further checks on every output line (well-formed prefix
// notation, error lines naming a token, echoes written as soon as their ";" has been read)
// and on the formulas left in the meta-variables and in a returned command. `unclosed` is
// where the first comment that is never closed starts. Returns the run, or nothing if it was
// cut short at the output limit.
std::optional<sessionrun> checksession(std::string_view input, std::size_t unclosed);

} // namespace fuzz

#endif
