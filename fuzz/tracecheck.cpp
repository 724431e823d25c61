/*
 * Repeats a session with tracing on, picks the session's own lines out of the mixed output, and
 * compares them with the output of the untraced run.
 */
#include "tracecheck.h"

#include "failure.h"

#include <string>

using namespace modal;

namespace fuzz {

void checktracedsession(std::string_view input, const sessionrun& untraced) {
    varstore<form> fresh;
    const std::optional<sessionrun> traced = runsession(
        input, 1, fresh,
        [](parser& p) {
            p.tracelevel = 3;
            p.checkattributes = 1;
            p.checkmovable = 1;
        },
        "a traced parse never throws");
    // Tracing every step of a blown-up formula says nothing new.
    if (!traced) return;
    const std::string& out = untraced.output;
    // What follows the last newline. Without a newline, rfind gives npos, and adding 1 wraps to 0,
    // so that the whole output is the rest.
    const std::string_view rest = std::string_view(out).substr(out.rfind('\n') + 1);
    const std::string& tout = traced->output;
    check(traced->result.type == untraced.result.type,
          "tracing does not change how the session ends", tout, "untraced output:\n" + out);
    // Only complete lines with one of the two prefixes are kept, newline included, so they can be
    // compared byte for byte with the untraced output up to its last newline.
    std::string kept;
    for (std::size_t start = 0, end; (end = tout.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::string_view line(tout.data() + start, end + 1 - start);
        if (line.rfind("    formula: ", 0) == 0 || line.rfind("unexpected ", 0) == 0) kept += line;
    }
    check(kept == out.substr(0, out.size() - rest.size()),
          "tracing prints the same echoes and error reports", tout, "untraced output:\n" + out);
    // The rest has no newline of its own, so it is searched for separately, at the start of a
    // line.
    if (!rest.empty())
        check(tout.find("\n" + std::string(rest)) != std::string::npos,
              "tracing prints the same returned command", tout, "untraced output:\n" + out);
    check(tout.find("tokenizer created symbol with incorrect attribute") == std::string::npos,
          "the tokenizer gives every symbol the right attribute", tout);
}

} // namespace fuzz
