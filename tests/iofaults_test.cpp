// Where the program meets the operating system: outputs that fail or fill up, inputs that
// fail or come late, endless white space, and the offset that a seekable input is left at.
// Every case runs the built program as an outside caller would.

#include "program.h"
#include "repeat.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

const std::string accepted = "parser returned Session()\n";

std::string echo(const std::string& prefix) {
    return "    formula: " + prefix + "\n";
}

// A file that holds `contents`, removed again at the end of the test.
class tempfile {
    std::string name = "/tmp/modalrepl-faults-XXXXXX";

  public:
    explicit tempfile(const std::string& contents = "") {
        int fd = mkstemp(name.data());
        std::size_t done = 0;
        while (fd >= 0 && done < contents.size()) {
            ssize_t n = write(fd, contents.data() + done, contents.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (fd >= 0) close(fd);
    }
    ~tempfile() { unlink(name.c_str()); }
    tempfile(const tempfile&) = delete;
    tempfile& operator=(const tempfile&) = delete;

    const char* path() const { return name.c_str(); }
    std::string contents() const {
        std::ifstream in(name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// Starts `argv` (the program by default) in a child whose descriptors `setup` arranges.
pid_t start(const std::function<void()>& setup, std::vector<const char*> argv = {MODALREPL_PATH}) {
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setup();
        execv(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    return pid;
}

constexpr int didnotend = -2;

// The exit status of the child, -1 if a signal ended it, or `didnotend` if it was still
// running after `seconds` and had to be stopped. The time is only a bound for a program that
// hangs; a loaded machine takes a fraction of it.
int finish(pid_t pid, int seconds = 120) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        int wstatus = 0;
        pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return didnotend;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A child that writes `piece` to fd `times` times, or until the reader goes if `times` is 0,
// and then `tail`.
pid_t feed(int fd, const std::string& piece, std::size_t times, const std::string& tail = "") {
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        std::string block = repeat(piece, std::max<std::size_t>(1, 65536 / piece.size()));
        std::size_t perblock = block.size() / piece.size();
        auto put = [fd](const std::string& s) {
            for (std::size_t done = 0; done < s.size();) {
                ssize_t n = write(fd, s.data() + done, s.size() - done);
                if (n <= 0) _exit(1);
                done += static_cast<std::size_t>(n);
            }
        };
        for (std::size_t left = times; times == 0 || left > 0;) {
            std::size_t now = times == 0 ? perblock : std::min(left, perblock);
            put(now == perblock ? block : repeat(piece, now));
            left -= times == 0 ? 0 : now;
        }
        put(tail);
        _exit(0);
    }
    close(fd);
    return pid;
}

void into(int fd, int target) {
    if (fd != target) {
        dup2(fd, target);
        close(fd);
    }
}

void openinto(const char* path, int flags, int target) {
    into(open(path, flags), target);
}

std::string readall(int fd) {
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(n));
    return text;
}

// ---- outputs that fail ----

struct deadoutput {
    const char* name;
    int error;                     // what a write into it fails with
    std::function<void()> arrange; // makes standard output that output, in the child
};

const std::vector<deadoutput> deadoutputs = {
    {"/dev/full", ENOSPC, [] { openinto("/dev/full", O_WRONLY, 1); }},
    {"closed standard output", EBADF, [] { close(1); }},
    {"pipe without a reader, SIGPIPE ignored", EPIPE,
     [] {
         int p[2];
         if (pipe(p) != 0) _exit(126);
         close(p[0]);
         into(p[1], 1);
         signal(SIGPIPE, SIG_IGN);
     }},
};

std::string writeerror(int error) {
    return "modalrepl: write error: " + std::string(std::strerror(error)) + "\n";
}

TEST(DeadOutput, IsReportedOnceWithStatusOne) {
    tempfile input("p;\n[a]q & r;\n");
    for (const deadoutput& o : deadoutputs) {
        SCOPED_TRACE(o.name);
        tempfile err;
        pid_t pid = start([&] {
            openinto(input.path(), O_RDONLY, 0);
            openinto(err.path(), O_WRONLY, 2);
            o.arrange();
        });
        EXPECT_EQ(finish(pid), 1);
        EXPECT_EQ(err.contents(), writeerror(o.error));
    }
}

TEST(DeadOutput, EndlessInputEndsByItself) {
    for (const deadoutput& o : deadoutputs) {
        SCOPED_TRACE(o.name);
        tempfile err;
        int in[2];
        ASSERT_EQ(pipe(in), 0);
        pid_t pid = start([&] {
            close(in[1]);
            into(in[0], 0);
            openinto(err.path(), O_WRONLY, 2);
            o.arrange();
        });
        close(in[0]);
        pid_t feeder = feed(in[1], "p;\n", 0);
        int status = finish(pid);
        kill(feeder, SIGKILL);
        waitpid(feeder, nullptr, 0);
        ASSERT_NE(status, didnotend) << "still reading two minutes after its output died";
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err.contents(), writeerror(o.error));
    }
}

// A file size limit lets a known number of bytes through and fails the write after them.
TEST(DeadOutput, WhatCouldBeWrittenIsWrittenFirst) {
    std::string input = repeat("p & [a]q;\n<>r;\n", 20000);
    std::string complete = runprogram(input).out;
    for (rlim_t limit : {rlim_t{1}, rlim_t{100000}, rlim_t{65536 * 3}}) {
        SCOPED_TRACE(limit);
        ASSERT_GT(complete.size(), limit);
        tempfile in(input), out;
        // The limit holds for every file the program writes, so the message goes to a pipe.
        int err[2];
        ASSERT_EQ(pipe(err), 0);
        pid_t pid = start([&] {
            close(err[0]);
            openinto(in.path(), O_RDONLY, 0);
            openinto(out.path(), O_WRONLY, 1);
            into(err[1], 2);
            signal(SIGXFSZ, SIG_IGN);
            rlimit size{limit, limit};
            setrlimit(RLIMIT_FSIZE, &size);
        });
        close(err[1]);
        EXPECT_EQ(finish(pid), 1);
        EXPECT_EQ(out.contents(), complete.substr(0, limit));
        EXPECT_EQ(readall(err[0]), writeerror(EFBIG));
        close(err[0]);
    }
}

// ---- outputs and inputs that would block ----

void setnonblocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads everything from fd until its end, slowly at first so that the pipe fills up.
std::string drain(int fd) {
    std::string text;
    char chunk[4096];
    for (int round = 0;; ++round) {
        if (round < 200) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 120000) <= 0) break;
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
}

TEST(WouldBlock, NonBlockingOutputLosesNothing) {
    std::string input = repeat("p & [a]q -> <>r | ~s;\n$x = [b]p;\nNNF(~($x & t));\n", 20000);
    std::string complete = runprogram(input).out;
    ASSERT_GT(complete.size(), 1000000u);
    tempfile in(input), err;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    setnonblocking(out[1]);
    pid_t pid = start([&] {
        close(out[0]);
        openinto(in.path(), O_RDONLY, 0);
        into(out[1], 1);
        openinto(err.path(), O_WRONLY, 2);
    });
    close(out[1]);
    std::string received = drain(out[0]);
    close(out[0]);
    EXPECT_EQ(finish(pid), 0);
    EXPECT_EQ(err.contents(), "");
    EXPECT_EQ(received.size(), complete.size());
    EXPECT_TRUE(received == complete) << "the output differs from that of a blocking run";
}

// Reads from fd until the text read ends with `expected`; false if the output ends first.
bool readuntil(int fd, std::string& text, const std::string& expected) {
    char chunk[4096];
    while (text.size() < expected.size() ||
           text.compare(text.size() - expected.size(), expected.size(), expected) != 0) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 120000) <= 0) return false;
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) return false;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

TEST(WouldBlock, NonBlockingInputWaitsForLateData) {
    // A program that has gone fails the write below instead of ending the test.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    setnonblocking(in[0]);
    pid_t pid = start([&] {
        close(in[1]);
        close(out[0]);
        into(in[0], 0);
        into(out[1], 1);
    });
    close(in[0]);
    close(out[1]);
    std::string received;
    // The banner comes before the first read; the input is still empty then.
    ASSERT_TRUE(readuntil(out[0], received, banner)) << received;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(write(in[1], "p & q;\n", 7), 7);
    ASSERT_TRUE(readuntil(out[0], received, echo("&( p, q )"))) << received;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(write(in[1], "[a]r;\n", 6), 6);
    close(in[1]);
    readuntil(out[0], received, accepted);
    close(out[0]);
    EXPECT_EQ(received, banner + echo("&( p, q )") + echo("[ a ]( r )") + accepted);
    EXPECT_EQ(finish(pid), 0);
}

// ---- inputs that cannot be read ----

TEST(ReadError, IsReportedAfterTheSameOutputWithStatusOne) {
    struct unreadable {
        const char* name;
        int error;
        std::function<void()> arrange;
    };
    const unreadable inputs[] = {
        {"a directory", EISDIR, [] { openinto("/", O_RDONLY, 0); }},
        {"closed standard input", EBADF, [] { close(0); }},
        {"a descriptor open for writing only", EBADF, [] { openinto("/dev/null", O_WRONLY, 0); }},
    };
    for (const unreadable& u : inputs) {
        SCOPED_TRACE(u.name);
        tempfile out, err;
        pid_t pid = start([&] {
            openinto(out.path(), O_WRONLY, 1);
            openinto(err.path(), O_WRONLY, 2);
            u.arrange();
        });
        EXPECT_EQ(finish(pid), 1);
        EXPECT_EQ(out.contents(), banner + accepted);
        EXPECT_EQ(err.contents(),
                  "modalrepl: read error: " + std::string(std::strerror(u.error)) + "\n");
    }
}

// ---- memory ----

// Peak resident size in KiB of a session on what `arrange` makes standard input, and the
// session's output.
struct peakrun {
    long kilobytes = -1;
    std::string out;
    int status = didnotend;
};

peakrun peakof(const std::string& piece, std::size_t times, const std::string& tail) {
    tempfile out, report;
    int in[2];
    if (pipe(in) != 0) return {};
    pid_t pid = start(
        [&] {
            close(in[1]);
            into(in[0], 0);
            openinto(out.path(), O_WRONLY, 1);
        },
        {"/usr/bin/time", "-f", "%M", "-o", report.path(), MODALREPL_PATH});
    close(in[0]);
    pid_t feeder = feed(in[1], piece, times, tail);
    peakrun run;
    run.status = finish(pid);
    finish(feeder);
    std::istringstream(report.contents()) >> run.kilobytes;
    run.out = out.contents();
    return run;
}

constexpr std::size_t mebibyte = 1 << 20;

TEST(Memory, SkippedWhiteSpaceAndCommentsTakeNoRoom) {
    if (access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "needs /usr/bin/time";
    peakrun small = peakof("p;\n", 1, "");
    ASSERT_EQ(small.status, 0);
    struct filler {
        const char* name;
        std::string piece;
    };
    const filler fillers[] = {
        {"line ends", "\n"},
        {"blanks and tabs", " \t  \t"},
        {"every kind of white space", " \t\n\v\f\r"},
        {"line comments", "// a comment /* that */ goes on\n"},
        {"block comments", "/* a comment // that\n goes on */ "},
    };
    for (const filler& f : fillers) {
        SCOPED_TRACE(f.name);
        std::size_t times = 64 * mebibyte / f.piece.size();
        peakrun run = peakof(f.piece, times, "p;\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, banner + echo("p") + accepted);
        EXPECT_LT(run.kilobytes, small.kilobytes + 8 * 1024)
            << "64 MiB of it after a session of " << small.kilobytes << " KiB";
    }
}

TEST(Memory, LongTokenIsHeldOnce) {
#ifdef MODAL_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator keeps freed memory in quarantine";
#endif
    if (access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "needs /usr/bin/time";
    peakrun small = peakof("p;\n", 1, "");
    ASSERT_EQ(small.status, 0);
    const std::size_t size = 96 * mebibyte;
    peakrun run = peakof("a", size, ";\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.size(), banner.size() + echo("").size() + size + accepted.size());
    EXPECT_EQ(run.out.substr(0, banner.size() + 16), banner + "    formula: aaa");
    // The reader's storage becomes the name: the token is held once, and a doubling of the
    // storage holds the part read so far twice for a moment.
    long token = static_cast<long>(size / 1024);
    EXPECT_LT(run.kilobytes - small.kilobytes, token * 3 / 2)
        << "a token of " << token << " KiB after a session of " << small.kilobytes << " KiB";
}

// ---- where a seekable input is left ----

TEST(SeekableInput, IsLeftJustPastTheLastToken) {
    struct ending {
        const char* name;
        std::string input;
        std::string rest;
    };
    const std::string far = repeat("p & q;\n", 20000);
    const ending endings[] = {
        {"hash", "p;\n#rest\nmore\n", "rest\nmore\n"},
        {"hash at the start", "#", ""},
        {"hash after a blank", "p; # q;", " q;"},
        {"hash in an unfinished command", "p & #r;", "r;"},
        {"return", "RETURN p; q;\nmore", " q;\nmore"},
        {"return after a name", "RETURN [a]long_name;r", "r"},
        {"hash after more than a buffer", far + "#" + far, far},
        {"return after more than a buffer", far + "RETURN p;" + far, far},
        {"end of input", "p;\n", ""},
    };
    for (const ending& e : endings) {
        SCOPED_TRACE(e.name);
        tempfile input(e.input);
        std::string command =
            std::string("(") + MODALREPL_PATH + " >/dev/null; cat) < " + input.path();
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string rest;
        char chunk[4096];
        std::size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
            rest.append(chunk, n);
        EXPECT_EQ(pclose(pipe), 0);
        EXPECT_EQ(rest.size(), e.rest.size());
        EXPECT_TRUE(rest == e.rest) << rest.substr(0, 200);
    }
}

TEST(SeekableInput, PipeIsLeftAlone) {
    tempfile out, err;
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    pid_t pid = start([&] {
        close(in[1]);
        into(in[0], 0);
        openinto(out.path(), O_WRONLY, 1);
        openinto(err.path(), O_WRONLY, 2);
    });
    close(in[0]);
    pid_t feeder = feed(in[1], "p;\n", 1, "# q;\n");
    EXPECT_EQ(finish(pid), 0);
    finish(feeder);
    EXPECT_EQ(out.contents(), banner + echo("p") + accepted);
    EXPECT_EQ(err.contents(), "");
}

} // namespace
