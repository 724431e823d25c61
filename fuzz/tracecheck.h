#ifndef MODALREPL_FUZZ_TRACECHECK_H
#define MODALREPL_FUZZ_TRACECHECK_H

#include "session.h"

#include <string_view>

namespace fuzz {

// Runs the session over `input` once more with every trace message and every check of the
// parser: it must print the same echoes and error reports as the session `untraced` and end
// the same way.
void checktracedsession(std::string_view input, const sessionrun& untraced);

} // namespace fuzz

#endif
