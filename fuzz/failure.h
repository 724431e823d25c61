#ifndef MODALREPL_FUZZ_FAILURE_H
#define MODALREPL_FUZZ_FAILURE_H

#include <string>
#include <string_view>

namespace fuzz {

// A failed check stops the run with what was checked, its details and the end of the output of
// the session, so that the fuzzer keeps the input.
[[noreturn]] void fail(const char* what, std::string_view detail, const std::string& output);

inline void check(bool condition, const char* what, const std::string& output,
                  std::string_view detail = {}) {
    if (!condition) fail(what, detail, output);
}

} // namespace fuzz

#endif
