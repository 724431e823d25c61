#include "commandline.h"
#include "formatter.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// As for a file that cannot be read.
constexpr int wrongcommandline = 2;

int run(const commandline& settings, fdoutbuf& output) {
    std::ostream out(&output);
    int status = 0;
    switch (settings.what) {
    case commandline::request::wrong:
        std::cerr << "modalfmt: " << settings.problem << " (see modalfmt --help)\n";
        return wrongcommandline;
    case commandline::request::help: out << commandline::usage(); break;
    case commandline::request::version: out << "modalfmt " MODALFMT_VERSION "\n"; break;
    case commandline::request::format: {
        formatter f(settings, output, std::cerr, STDIN_FILENO);
        for (const std::string& file : settings.files)
            status = std::max(status, f.formatfile(file));
        break;
    }
    }
    out.flush();
    formatter::checkoutput(output);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Our own buffer over standard output: a write that fails is then ours to report.
    fdoutbuf output(STDOUT_FILENO);
    std::ios::sync_with_stdio(false);
    try {
        return run(commandline(std::vector<std::string>(argv + 1, argv + argc)), output);
    } catch (const formatter::writeerror& e) {
        std::cerr << "modalfmt: write error: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        // Only a broken invariant or exhausted memory gets here: say so instead of aborting.
        std::cerr << "modalfmt: internal error: " << e.what() << "\n";
        return 1;
    }
}
