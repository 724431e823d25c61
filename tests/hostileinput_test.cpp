// Inputs made to break modalfmt: each one a fault that it once had (a crash, a scan that went
// on to the end of the input at every step, a byte passed on that the notation does not
// allow), with what it must do instead.

#include "program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
         "<stdin>:1:1: error: comment without its closing '*/'\n/*).\n^\n",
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
         "\xCF\x81\n",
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
    };
    for (const hostile& c : cases) {
        SCOPED_TRACE(c.arguments.back() + ": " + c.input);
        commandrun run = modalfmt(c.arguments, c.input);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.status, c.status);
    }
}

} // namespace
