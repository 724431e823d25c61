#ifndef MODALREPL_TESTS_EPROVER_H
#define MODALREPL_TESTS_EPROVER_H

// E, Debian's first-order prover, as the tests call it: on a TPTP problem written to a file
// of its own, with a limit of processor time, its SZS status read from what it prints.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// The path of eprover on PATH, or "" where it is not installed.
inline std::string findeprover() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::string candidate = (folder.empty() ? "." : folder) + "/eprover";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

struct eproverrun {
    // The word after "SZS status", or "" where E printed none.
    std::string status;
    // All that E printed, for a message.
    std::string output;
};

inline eproverrun runeprover(const std::string& eprover, const std::string& problem,
                             int cpuseconds) {
    char name[] = "/tmp/modaleprover-XXXXXX";
    const int fd = mkstemp(name);
    std::ofstream(name) << problem;
    const std::string command =
        eprover + " --auto --cpu-limit=" + std::to_string(cpuseconds) + " -s " + name + " 2>&1";
    eproverrun run;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            run.output.append(buffer, n);
        pclose(pipe);
    }
    close(fd);
    unlink(name);
    const std::string marker = "# SZS status ";
    const std::size_t at = run.output.find(marker);
    if (at != std::string::npos) {
        const std::size_t start = at + marker.size();
        run.status = run.output.substr(start, run.output.find('\n', start) - start);
    }
    return run;
}

#endif
