// The program must show what it has to say before it waits for more input: a user at a
// terminal, or a program that waits for our output before it writes the next line.

#include "program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <string>

namespace {

class pipedprogram {
    pid_t pid = -1;
    int tochild = -1;
    int fromchild = -1;

  public:
    std::string received;

    pipedprogram() {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl(MODALREPL_PATH, MODALREPL_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        tochild = in[1];
        fromchild = out[0];
    }

    ~pipedprogram() {
        closeinput();
        if (fromchild >= 0) close(fromchild);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    void send(const std::string& text) {
        ASSERT_EQ(write(tochild, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    void closeinput() {
        if (tochild >= 0) close(tochild);
        tochild = -1;
    }

    // Reads until `received` ends with `expected` or nothing arrives for `seconds`.
    bool waitfor(const std::string& expected, int seconds = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (received.size() < expected.size() ||
               received.compare(received.size() - expected.size(), expected.size(), expected) !=
                   0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fromchild, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char chunk[4096];
            ssize_t n = read(fromchild, chunk, sizeof chunk);
            if (n <= 0) return false;
            received.append(chunk, static_cast<std::size_t>(n));
        }
        return true;
    }

    int exitstatus() {
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        pid = -1;
        return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
};

TEST(Interactive, EchoArrivesBeforeTheNextLineIsSent) {
    pipedprogram program;
    ASSERT_TRUE(program.waitfor(banner))
        << "banner and prompt before any input, got: " << program.received;

    program.send("p & [a]q;\n");
    std::string echo = "    formula: &( p, [ a ]( q ) )\n";
    ASSERT_TRUE(program.waitfor(banner + echo)) << "got: " << program.received;

    // An assignment prints nothing; the next echo must still come while input stays open.
    program.send("$x = <>r;\n$x | s;\n");
    std::string second = "    formula: |( < #1 >( r ), s )\n";
    ASSERT_TRUE(program.waitfor(banner + echo + second)) << "got: " << program.received;

    // An error line is shown once the line that recovers has been read.
    program.send("& ;\n");
    ASSERT_TRUE(program.waitfor(banner + echo + second + "unexpected AND\n"))
        << "got: " << program.received;

    program.send("#\n");
    ASSERT_TRUE(program.waitfor("parser returned Session()\n")) << "got: " << program.received;
    EXPECT_EQ(program.received,
              banner + echo + second + "unexpected AND\n" + "parser returned Session()\n");
    EXPECT_EQ(program.exitstatus(), 0);
}

TEST(Interactive, ReturnEndsWithoutWaitingForEndOfInput) {
    pipedprogram program;
    program.send("RETURN p;\n");
    ASSERT_TRUE(program.waitfor("returning pparser returned Command((no print))\n"))
        << "got: " << program.received;
    EXPECT_EQ(program.exitstatus(), 0);
}

} // namespace
