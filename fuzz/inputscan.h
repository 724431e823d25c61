#ifndef MODALREPL_FUZZ_INPUTSCAN_H
#define MODALREPL_FUZZ_INPUTSCAN_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// How often `what` occurs in `s`, overlapping occurrences included.
std::size_t occurrences(std::string_view s, std::string_view what);

// At most `most` meta-variable names in `s`, in order of first occurrence.
std::vector<std::string> metavariables(std::string_view s, std::size_t most);

} // namespace fuzz

#endif
