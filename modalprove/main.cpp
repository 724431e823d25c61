/*
 * Hands the files of the command line to one prover and exits with the highest status.
 */
#include "prover.h"
#include "proveroptions.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <unistd.h>

using namespace modal;

namespace {

int prove(const proveroptions& settings, fdoutbuf& output, std::ostream& errors) {
    prover p(settings, output, errors, STDIN_FILENO);
    int status = 0;
    // A nonzero status does not end the loop: later files still get their turn.
    for (const std::string& file : settings.files)
        status = std::max(status, p.provefile(file));
    return status;
}

} // namespace

int main(int argc, char** argv) {
    return formulainput::runmain("modalprove", MODALPROVE_VERSION, argc, argv, prove);
}
