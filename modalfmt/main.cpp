#include "commandline.h"
#include "formatter.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

int run(const commandline& settings) {
    switch (settings.what) {
    case commandline::request::wrong:
        std::cerr << "modalfmt: " << settings.problem << " (see modalfmt --help)\n";
        return formatter::unreadable;
    case commandline::request::help: std::cout << commandline::usage(); break;
    case commandline::request::version: std::cout << "modalfmt " MODALFMT_VERSION "\n"; break;
    case commandline::request::format: {
        formatter f(settings, std::cout, std::cerr, *std::cin.rdbuf());
        int status = 0;
        for (const std::string& file : settings.files)
            status = std::max(status, f.formatfile(file));
        std::cout.flush();
        formatter::checkoutput(std::cout);
        return status;
    }
    }
    std::cout.flush();
    formatter::checkoutput(std::cout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Our own buffering on both streams.
    std::ios::sync_with_stdio(false);
    try {
        return run(commandline(std::vector<std::string>(argv + 1, argv + argc)));
    } catch (const formatter::writeerror& e) {
        std::cerr << "modalfmt: write error: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        // Only a broken invariant or exhausted memory gets here: say so instead of aborting.
        std::cerr << "modalfmt: internal error: " << e.what() << "\n";
        return 1;
    }
}
