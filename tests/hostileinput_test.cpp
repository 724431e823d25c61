// Inputs made to break modalfmt: each one a fault that it once had (a crash, a scan that went
// on to the end of the input at every step, a byte passed on that the notation does not
// allow), with what it must do instead.

#include "program.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A session that makes $x a conjunction of 2^`levels` copies of p, and echoes it.
std::string doubling(int levels) {
    std::string text = "$x = p;";
    for (int i = 0; i < levels; ++i)
        text += " $x = $x & $x;";
    return text + " $x;\n";
}

// `levels` equivalences, each the right operand of the next.
std::string nestedequivalences(int levels) {
    std::string text = "p0";
    for (int i = 1; i <= levels; ++i)
        text = "(p" + std::to_string(i) + " <-> " + text + ")";
    return text + ";\n";
}

std::string stopped(const std::string& bytes) {
    return "modalfmt: the output would pass --max-output=" + bytes + " bytes; it stops there\n";
}

struct hostile {
    std::vector<std::string> arguments;
    std::string input;
    std::string out;
    std::string err;
    int status;
};

TEST(HostileInput, EachReproducerIsReportedInItsPlace) {
    using namespace std::string_literals;
    const std::vector<hostile> cases = {
        // Recovery once stepped over a backslash that ends the input, and read past it.
        {{"--from=tptp"},
         "tff('it\\",
         "",
         "<stdin>:1:5: error: quoted atom without its closing quote\ntff('it\\\n    ^\n",
         1},
        {{"--from=tptp"},
         "tff(a, axiom, p q 'x\\",
         "",
         "<stdin>:1:17: error: missing connective before 'q'\ntff(a, axiom, p q 'x\\\n"
         "                ^\n",
         1},
        {{"--from=tptp"},
         "tff(a, axiom, \"x\\",
         "",
         "<stdin>:1:15: error: a distinct object is outside propositional modal logic\n"
         "tff(a, axiom, \"x\\\n              ^\n",
         1},
        // A comment without its end takes the rest of the input: nothing in it is a formula.
        {{"--from=tptp"},
         "/*).\n/*).\ntff(a, axiom, p).\n",
         "",
         "<stdin>:1:1: error: unterminated comment\n/*).\n^\n",
         1},
        {{"--from=tptp"},
         "tff(a, axiom, p q /*).\ntff(b, axiom, r).\n",
         "",
         "<stdin>:1:17: error: missing connective before 'q'\ntff(a, axiom, p q /*).\n"
         "                ^\n",
         1},
        // A comment passed over in recovery ends nothing with a ). of its own.
        {{"--from=tptp"},
         "tff(a, axiom, p q /* ). */ r).\ntff(b, axiom, s).\n",
         "s\n",
         "<stdin>:1:17: error: missing connective before 'q'\n"
         "tff(a, axiom, p q /* ). */ r).\n                ^\n",
         1},
        // A broken logic line ends where the next annotated formula starts, and that formula,
        // whose logic is unknown, is not taken for one of K.
        {{"--from=tptp"},
         "tff(l, logic, (\ntff(a, axiom, p).\n",
         "",
         "<stdin>:1:15: error: missing the logic\ntff(l, logic, (\n              ^\n"
         "<stdin>:2:1: error: the logic of this formula is unknown: its logic line has an error\n"
         "tff(a, axiom, p).\n^\n",
         1},
        // Quoted atoms hold printable characters and UTF-8 alone; a bad byte is named in hex.
        {{"--from=tptp"},
         "tff(a, axiom, 'p\0q').\n"s,
         "",
         "<stdin>:1:17: error: control byte 0x00 in a quoted atom\ntff(a, axiom, 'p q').\n"
         "                ^\n",
         1},
        {{"--from=tptp"},
         "tff(a, axiom, '\xCF\x81' & '\x1B').\n",
         "",
         "<stdin>:1:23: error: control byte 0x1B in a quoted atom\n"
         "tff(a, axiom, '\xCF\x81' & ' ').\n                     ^\n",
         1},
        {{"--from=tptp"},
         "tff(a, axiom, 'p\xC0\x80').\ntff(b, axiom, '\xCF\x81').\n",
         "'\xCF\x81'\n",
         "<stdin>:1:17: error: byte 0xC0 in a quoted atom is not UTF-8\n"
         "tff(a, axiom, 'p\xC0\x80').\n                ^\n",
         1},
        {{"--from=tptp"},
         "tff(a, axiom, [#'\xED\xA0\x80'] p).\n",
         "",
         "<stdin>:1:18: error: byte 0xED in a quoted atom is not UTF-8\n"
         "tff(a, axiom, [#'\xED\xA0\x80'] p).\n                 ^\n",
         1},
        // Overlong forms, surrogates and code points past U+10FFFF are bytes, not characters.
        {{"--from=unicode"},
         "p \xC0\xAF\n",
         "",
         "<stdin>:1:3: error: unexpected byte 0xC0\np \xC0\xAF\n  ^\n",
         1},
        {{"--from=unicode"},
         "p \xED\xA0\x80\n",
         "",
         "<stdin>:1:3: error: unexpected byte 0xED\np \xED\xA0\x80\n  ^\n",
         1},
        {{"--from=unicode"},
         "p \xF4\x90\x80\x80\n",
         "",
         "<stdin>:1:3: error: unexpected byte 0xF4\np \xF4\x90\x80\x80\n  ^\n",
         1},
        {{"--from=unicode"},
         "p \xE2\x82\xAC q\n",
         "",
         "<stdin>:1:3: error: unexpected '\xE2\x82\xAC'\np \xE2\x82\xAC q\n  ^\n",
         1},
        {{"--from=lwb"},
         "p \x1B q\nq\n",
         "q\n",
         "<stdin>:1:3: error: unexpected byte 0x1B\np   q\n  ^\n",
         1},
        // In the modal language a stray byte is named by its value too, a character whole.
        {{"-"},
         "p \x01 q;\np \xC0\xAF;\np \xE2\x82\xAC;\np % q;\n",
         "",
         "<stdin>:1:3: error: unexpected byte 0x01\np   q;\n  ^\n"
         "<stdin>:2:3: error: unexpected byte 0xC0\np \xC0\xAF;\n  ^\n"
         "<stdin>:3:3: error: unexpected '\xE2\x82\xAC'\np \xE2\x82\xAC;\n  ^\n"
         "<stdin>:4:3: error: unexpected '%'\np % q;\n  ^\n",
         1},
        // So does the title of an LWB file, which names its formulas.
        {{"--from=lwb"},
         "benchmark formulas k\x13r\n1: p\n",
         "p\n",
         "<stdin>:1:21: error: control byte 0x13 in the title\nbenchmark formulas k r\n"
         "                    ^\n",
         1},
        // Output far larger than its input stops at the limit, cut where it passes it.
        {{"--nnf", "--max-output=40"},
         "(p <-> q) <-> r;\n",
         "&( |( |( &( ~( p ), q ), &( p, ~( q ) ) ",
         stopped("40"),
         1},
        // What a writer checks before it writes looks at each shared node once: the first
        // bytes of 4^40 nodes come at once.
        {{"--nnf", "--max-output=64", "--to=prefix"},
         nestedequivalences(40),
         "&( |( ~( p40 ), &( |( ~( p39 ), &( |( ~( p38 ), &( |( ~( p37 ), ",
         stopped("64"),
         1},
        {{"--nnf", "--max-output=64", "--to=fol"},
         nestedequivalences(40),
         "fof(formula_1, conjecture, ![X0]: ((~ p40(X0) | ((~ p39(X0) | ((",
         stopped("64"),
         1},
        {{"--nnf", "--max-output=64", "--to=lwb"},
         nestedequivalences(40),
         "(~p40 v (~p39 v (~p38 v (~p37 v (~p36 v (~p35 v (~p34 v (~p33 v ",
         stopped("64"),
         1},
        // A shared formula is written as the tree it is, in any notation.
        {{"--to=json", "--max-output=64"},
         doubling(40),
         "{\"op\":\"and\",\"args\":[{\"op\":\"and\",\"args\":[{\"op\":\"and\",\"args\":[{\"op",
         stopped("64"),
         1},
        {{"--max-output=1K", "--nnf"},
         doubling(3) + "~(p <-> q);\n",
         "&( &( &( p, p ), &( p, p ) ), &( &( p, p ), &( p, p ) ) )\n"
         "|( &( ~( p ), q ), &( p, ~( q ) ) )\n",
         "",
         0},
        {{"--max-output=1x"},
         "",
         "",
         "modalfmt: invalid byte count '1x' (see modalfmt --help)\n",
         2},
    };
    for (const hostile& c : cases) {
        SCOPED_TRACE(c.arguments.back() + ": " + c.input);
        commandrun run = modalfmt(c.arguments, c.input);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.status, c.status);
    }
}

// The normal form of 30 nested equivalences has about 4^30 nodes: it is written in the memory
// of its input, under a limit of address space that the unshared tree would pass at once.
TEST(HostileInput, NestedEquivalencesWriteTheirNormalFormInLittleMemory) {
#ifdef MODAL_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve far more address space than they use";
#endif
    if (access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "needs /usr/bin/time";
    commandrun run = runcommand(
        "/bin/sh",
        {"-c", "ulimit -v 200000 && exec /usr/bin/time -f %M \"$0\" --nnf --max-output=64M",
         MODALFMT_PATH},
        nestedequivalences(30), "/dev/null");
    EXPECT_EQ(run.status, 1);
    const std::string message = stopped(std::to_string(64 << 20));
    ASSERT_EQ(run.err.substr(0, message.size()), message);
    // time's own lines come after the program's: the peak is the last.
    const long kilobytes =
        std::stol(run.err.substr(run.err.find_last_of('\n', run.err.size() - 2) + 1));
    EXPECT_LT(kilobytes, 16 * 1024);
}

} // namespace
