#include "prover.h"
#include "proveroptions.h"

#include <algorithm>
#include <exception>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace modal;

namespace {

// As for a file that cannot be read.
constexpr int wrongcommandline = 2;

int run(const std::vector<std::string>& arguments, fdoutbuf& output, std::ostream& errors) {
    const proveroptions settings(arguments);
    std::ostream out(&output);
    int status = 0;
    switch (settings.what) {
    case proveroptions::request::wrong:
        errors << "modalprove: " << settings.problem << " (see modalprove --help)\n";
        return wrongcommandline;
    case proveroptions::request::help: out << proveroptions::usage(); break;
    case proveroptions::request::version:
        formulainput::writeversion(out, "modalprove", MODALPROVE_VERSION);
        break;
    case proveroptions::request::prove: {
        prover p(settings, output, errors, STDIN_FILENO);
        for (const std::string& file : settings.files)
            status = std::max(status, p.provefile(file));
        break;
    }
    }
    out.flush();
    formulainput::checkoutput(output);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    return formulainput::runmain("modalprove", argc, argv, run);
}
