/*
 * Repeats a session with a parser whose top is small and compares output and result type with the
 * usual run.
 */
#include "topcheck.h"

#include "failure.h"

using namespace modal;

namespace fuzz {

void checksmalltop(std::string_view input, const sessionrun& usual) {
    varstore<form> fresh;
    // The size depends on the input's length and lies between 2 and 8: ten bytes give 5.
    const std::optional<sessionrun> small = runsession(
        input, chunkfor(input), fresh, [input](parser& p) { p.settopsize(2 + input.size() % 7); },
        "a parse with a small top never throws");
    if (!small) return;
    check(small->output == usual.output, "a small top prints the same", small->output,
          "with the usual top:\n" + usual.output);
    check(small->result.type == usual.result.type, "a small top ends the session the same way",
          small->output);
}

} // namespace fuzz
