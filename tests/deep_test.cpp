// Formulas a million levels deep: parsed, echoed, normalised, stored, fetched and released on
// the default stack, and linear-time traps in the input, all through the program itself.

#include "program.h"
#include "repeat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int depth = 1000000;

std::string echo(const std::string& prefix) {
    return "    formula: " + prefix + "\n";
}
const std::string accepted = "parser returned Session()\n";

struct deepcase {
    const char* name;
    std::string input;
    std::string output;
};

TEST(Deep, MillionLevels) {
    const std::string close = repeat(" )", depth);
    const std::string negated = repeat("~( ", depth) + "p" + close;
    const std::vector<deepcase> cases = {
        {"negations", repeat("~", depth) + "p;", echo(repeat("~( ", depth) + "p" + close)},
        {"boxes", repeat("[a]", depth) + "p;", echo(repeat("[ a ]( ", depth) + "p" + close)},
        {"diamonds", repeat("<>", depth) + "q;", echo(repeat("< #1 >( ", depth) + "q" + close)},
        {"indexed after the operator", repeat("[]b ", depth) + "q;",
         echo(repeat("[ b ]( ", depth) + "q" + close)},
        {"parentheses", repeat("(", depth) + "p" + repeat(")", depth) + ";", echo("p")},
        {"right-nested implication", repeat("p -> ", depth) + "q;",
         echo(repeat("->( p, ", depth) + "q" + close)},
        {"left-nested conjunction", repeat("p & ", depth) + "p;",
         echo(repeat("&( ", depth) + "p" + repeat(", p )", depth))},
        {"mixture", repeat("(~[a]<>", depth) + "p" + repeat(")", depth) + ";",
         echo(repeat("~( [ a ]( < #1 >( ", depth) + "p" + repeat(" ) ) )", depth))},
        {"normal form", "NNF(" + repeat("~[a]", 2 * (depth / 2)) + "p);",
         echo(repeat("< a >( [ a ]( ", depth / 2) + "p" + repeat(" )", 2 * (depth / 2)))},
        {"normal form of implications", "NNF(" + repeat("p -> ", depth) + "q);",
         echo(repeat("|( ~( p ), ", depth) + "q" + close)},
        {"stored and fetched", "$x = " + repeat("~", depth) + "p; $y = $x & $x; $x; $y;",
         echo(negated) + echo("&( " + negated + ", " + negated + " )")},
    };
    for (const deepcase& c : cases) {
        SCOPED_TRACE(c.name);
        programrun run = runprogram(c.input);
        EXPECT_EQ(run.status, 0);
        // Compare sizes first: a mismatch of megabytes is useless to print.
        ASSERT_EQ(run.out.size(), banner.size() + c.output.size() + accepted.size());
        EXPECT_TRUE(run.out == banner + c.output + accepted);
    }
}

TEST(Deep, ErrorsInsideDeepNestingRecoverInLinearTime) {
    // Every ")" closes one of a million parentheses after an error inside it.
    std::string input = repeat("(", depth) + "p" + repeat(" & )", depth) + ";";
    programrun run = runprogram(input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, banner + "unexpected RIGHTPAR\n" + echo("< ERROR >( FALSE )") + accepted);
}

TEST(LinearTime, CommentTrapsAndBadBytes) {
    const int n = 1000000;
    const std::vector<deepcase> cases = {
        // An unclosed comment leaves the rest of the input buffered; every later "/*" or "//"
        // must not search it again.
        {"unclosed block comments", repeat("/*;", n), "unexpected ERROR\n" + accepted},
        {"unclosed line comments", repeat("//;", n), "unexpected ERROR\n" + accepted},
        {"closed block comments", repeat("/*/*/p;", n / 4), repeat(echo("p"), n / 4) + accepted},
        {"bad bytes", repeat(std::string("\x80;\0;", 4), n / 2), "unexpected ERROR\n" + accepted},
    };
    for (const deepcase& c : cases) {
        SCOPED_TRACE(c.name);
        programrun run = runprogram(c.input);
        EXPECT_EQ(run.status, 0);
        ASSERT_EQ(run.out.size(), banner.size() + c.output.size());
        EXPECT_TRUE(run.out == banner + c.output);
    }
}

// Peak resident size of the program in KB, as /usr/bin/time reports it. The program must not
// be our own child: a forked child starts with this test's (large) resident set.
long peakkilobytes(const std::string& input) {
    char inname[] = "/tmp/modalrepl-mem-in-XXXXXX";
    char errname[] = "/tmp/modalrepl-mem-err-XXXXXX";
    int infd = mkstemp(inname);
    int errfd = mkstemp(errname);
    EXPECT_EQ(write(infd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    lseek(infd, 0, SEEK_SET);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(infd, 0);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(errfd, 2);
        execl("/usr/bin/time", "time", "-f", "%M", MODALREPL_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream err(errname);
    long kilobytes = -1;
    err >> kilobytes;
    close(infd);
    close(errfd);
    unlink(inname);
    unlink(errname);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return kilobytes;
}

TEST(Memory, ManyShortCommandsDoNotGrowTheProcess) {
#ifdef MODAL_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator keeps freed memory in quarantine";
#endif
    if (access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "needs /usr/bin/time";
    long small = peakkilobytes(repeat("p & [a]q;\n", 10000));
    long large = peakkilobytes(repeat("p & [a]q;\n", 1000000));
    EXPECT_LE(large, small + 2048) << "peak resident size in KB: " << small << " then " << large;
}

TEST(Memory, DeepNestingTakesLittleMoreThanItsFormula) {
#ifdef MODAL_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator keeps freed memory in quarantine";
#endif
    if (access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "needs /usr/bin/time";
    // Bytes per level beyond the nodes of the formula: two nodes of 48 bytes per level for the
    // implications, three for the mixture. The stacks hold three and four symbols per level
    // while the formula is read.
    struct {
        const char* name;
        const char* open;
        const char* inner;
        const char* close;
        long nodes;
    } cases[] = {
        {"implications", "p -> (", "q", ")", 96},
        {"mixture", "(~[a]<>", "p", ")", 144},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto nested = [&](int n) { return repeat(c.open, n) + c.inner + repeat(c.close, n) + ";"; };
        const int few = 100000, many = 1000000;
        long small = peakkilobytes(nested(few));
        long large = peakkilobytes(nested(many));
        const long perlevel = (large - small) * 1024 / (many - few);
        EXPECT_LE(perlevel, c.nodes + 48)
            << "bytes per level, from " << small << " KB and " << large << " KB peak";
    }
}

} // namespace
