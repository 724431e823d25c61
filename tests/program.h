#ifndef MODALREPL_TESTS_PROGRAM_H
#define MODALREPL_TESTS_PROGRAM_H

// Runs the built program as a user would: standard input from a file, standard output captured.
// Every session run so is parsed in this process too with a small top of the parser's stacks.

#include "syntax/parser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct programrun {
    std::string out;
    int status; // exit status, or -1 if the program did not exit normally
};

// The session that modalrepl runs, in this process: what it prints, banner included.
inline std::string sessionoutput(const std::string& input, std::uint16_t tracelevel,
                                 std::optional<std::size_t> topsize) {
    std::istringstream in(input);
    std::ostringstream out;
    modal::varstore<modal::form> store;
    modal::tokenizer tok(modal::filereader(&in, "stdin"));
    out << tok << "\n";
    out << "type a modal formula followed by (;), or # to quit\n\n";
    modal::parser p(tok, store, out);
    if (topsize) p.settopsize(*topsize);
    p.tracelevel = tracelevel;
    modal::symbol result = p.parse(modal::sym_Session);
    out << "parser returned " << result << "\n";
    return out.str();
}

// With a top of three symbols the stacks spill to their deep part and come back all the time:
// untraced, the session must print what the program printed; traced, what the usual top
// traces (only for inputs short enough that tracing each step stays cheap).
inline void expectsmalltopagrees(const std::string& input, const std::string& printed) {
    constexpr std::size_t smalltop = 3;
    constexpr std::size_t traceable = 4096;
    const std::string untraced = sessionoutput(input, 0, smalltop);
    // Compare sizes first: a mismatch of megabytes is useless to print.
    EXPECT_EQ(untraced.size(), printed.size()) << "untraced with a small top";
    if (untraced.size() == printed.size()) {
        EXPECT_TRUE(untraced == printed) << "untraced with a small top:\n"
                                         << untraced.substr(0, traceable);
    }
    if (input.size() <= traceable) {
        EXPECT_EQ(sessionoutput(input, 1, smalltop), sessionoutput(input, 1, std::nullopt))
            << "traced with a small top";
    }
}

inline programrun runprogram(const std::string& input,
                             const std::string& program = MODALREPL_PATH) {
    char inname[] = "/tmp/modalrepl-in-XXXXXX";
    char outname[] = "/tmp/modalrepl-out-XXXXXX";
    int infd = mkstemp(inname);
    int outfd = mkstemp(outname);
    {
        std::ofstream in(inname, std::ios::binary);
        in << input;
    }
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(inname, 0);
        dup2(fd, 0);
        dup2(outfd, 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    std::ifstream out(outname, std::ios::binary);
    std::stringstream text;
    text << out.rdbuf();
    close(infd);
    close(outfd);
    unlink(inname);
    unlink(outname);
    programrun run{text.str(), WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1};
    if (program == MODALREPL_PATH && run.status == 0) expectsmalltopagrees(input, run.out);
    return run;
}

struct commandrun {
    std::string out;
    std::string err;
    int status; // exit status, or -1 if the program did not exit normally
};

// Runs `program` with `arguments`, `input` on standard input and both outputs captured, or
// standard output sent to the file `outputpath` if it is given.
inline commandrun runcommand(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& input, const char* outputpath = nullptr) {
    char inname[] = "/tmp/modalfmt-in-XXXXXX";
    char outname[] = "/tmp/modalfmt-out-XXXXXX";
    char errname[] = "/tmp/modalfmt-err-XXXXXX";
    int infd = mkstemp(inname);
    int outfd = mkstemp(outname);
    int errfd = mkstemp(errname);
    {
        std::ofstream in(inname, std::ios::binary);
        in << input;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(inname, O_RDONLY);
        dup2(fd, 0);
        dup2(outputpath ? open(outputpath, O_WRONLY) : outfd, 1);
        dup2(errfd, 2);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    auto slurp = [](const char* name) {
        std::ifstream file(name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    commandrun run{slurp(outname), slurp(errname), WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1};
    for (int fd : {infd, outfd, errfd})
        close(fd);
    for (const char* name : {inname, outname, errname})
        unlink(name);
    return run;
}

// modalfmt with `arguments` and `input` on its standard input.
inline commandrun modalfmt(const std::vector<std::string>& arguments,
                           const std::string& input = "") {
    return runcommand(MODALFMT_PATH, arguments, input);
}

// What every session prints before it reads anything.
inline const std::string banner = "tokenizer: filereader( stdin, 0, 0 ) : \n\n"
                                  "type a modal formula followed by (;), or # to quit\n\n";

#endif
