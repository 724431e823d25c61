/*
 * Formats the files of the command line with one formatter and exits with the highest status.
 */
#include "commandline.h"
#include "formatter.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <unistd.h>

using namespace modal;

namespace {

int format(const commandline& settings, fdoutbuf& output, std::ostream& errors) {
    formatter f(settings, output, errors, STDIN_FILENO);
    int status = 0;
    for (const std::string& file : settings.files)
        status = std::max(status, f.formatfile(file));
    // finish() must follow the last file, and can still raise the status.
    return std::max(status, f.finish());
}

} // namespace

int main(int argc, char** argv) {
    return formulainput::runmain("modalfmt", MODALFMT_VERSION, argc, argv, format);
}
