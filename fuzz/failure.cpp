/*
 * Writes a failed check and at most the last 4000 bytes of the output to standard error, then
 * aborts.
 */
#include "failure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fail(const char* what, std::string_view detail, const std::string& output) {
    // Of 5000 bytes of output, the first 1000 are left out.
    const std::size_t shown = std::min<std::size_t>(output.size(), 4000);
    std::fprintf(stderr, "check failed: %s\n%.*s\noutput%s:\n%.*s\n", what,
                 static_cast<int>(detail.size()), detail.data(),
                 shown < output.size() ? " (its end)" : "", static_cast<int>(shown),
                 output.data() + output.size() - shown);
    std::abort();
}

} // namespace fuzz
