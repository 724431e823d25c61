#ifndef MODALREPL_TESTS_PROGRAM_H
#define MODALREPL_TESTS_PROGRAM_H

// Runs the built program as a user would: standard input from a file, standard output captured.

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct programrun {
    std::string out;
    int status; // exit status, or -1 if the program did not exit normally
};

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
    return {text.str(), WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1};
}

// What every session prints before it reads anything.
inline const std::string banner = "tokenizer: filereader( stdin, 0, 0 ) : \n\n"
                                  "type a modal formula followed by (;), or # to quit\n\n";

#endif
