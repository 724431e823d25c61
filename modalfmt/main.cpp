#include "commandline.h"
#include "formatter.h"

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
    const commandline settings(arguments);
    std::ostream out(&output);
    int status = 0;
    switch (settings.what) {
    case commandline::request::wrong:
        errors << "modalfmt: " << settings.problem << " (see modalfmt --help)\n";
        return wrongcommandline;
    case commandline::request::help: out << commandline::usage(); break;
    case commandline::request::version:
        formulainput::writeversion(out, "modalfmt", MODALFMT_VERSION);
        break;
    case commandline::request::format: {
        formatter f(settings, output, errors, STDIN_FILENO);
        for (const std::string& file : settings.files)
            status = std::max(status, f.formatfile(file));
        status = std::max(status, f.finish());
        break;
    }
    }
    out.flush();
    formatter::checkoutput(output);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    return formulainput::runmain("modalfmt", argc, argv, run);
}
