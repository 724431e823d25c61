// modalfmt reading the notations of other tools: errors in their place, what reaches standard
// output, names and roles, and round trips through every notation that it also writes.

#include "notations/infixnotation.h"
#include "program.h"
#include "randomformula.h"
#include "repeat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace modal;

namespace {

struct session {
    const char* from;
    std::string input;
    std::string out;
    std::string err;
    int status;
};

void expectsessions(const std::vector<session>& sessions) {
    for (const session& s : sessions) {
        SCOPED_TRACE(std::string(s.from) + ": " + s.input);
        commandrun run = modalfmt({std::string("--from=") + s.from}, s.input);
        EXPECT_EQ(run.err, s.err);
        EXPECT_EQ(run.out, s.out);
        EXPECT_EQ(run.status, s.status);
    }
}

TEST(ModalfmtReaders, EveryNotationReadsAndReportsErrorsInPlace) {
    expectsessions({
        {"tptp", "tff(a, axiom, {$box(#a)} @ (p) => q).\n", "->( [ a ]( p ), q )\n", "", 0},
        {"tptp", "tff(a, axiom, p & q | r).\ntff(b, axiom, s).\n", "s\n",
         "<stdin>:1:21: error: '|' after '&' needs parentheses\n"
         "tff(a, axiom, p & q | r).\n"
         "                    ^\n",
         1},
        {"tptp", "fof(a, axiom, ![X]: p(X)).\n", "",
         "<stdin>:1:15: error: the quantifier '!' is outside propositional modal logic\n"
         "fof(a, axiom, ![X]: p(X)).\n"
         "              ^\n",
         1},
        {"lwb", "box p -> dia2 q\np v ~q\n", "->( [ #1 ]( p ), < #2 >( q ) )\n|( p, ~( q ) )\n", "",
         0},
        {"lwb", "p & & q\nr\n", "r\n",
         "<stdin>:1:5: error: missing formula before '&'\np & & q\n    ^\n", 1},
        {"intohylo", "begin\n  [r1]p -> <r2>q;\n  p | ~q\nend\n",
         "->( [ r1 ]( p ), < r2 >( q ) )\n|( p, ~( q ) )\n", "", 0},
        {"intohylo", "begin\n  @n1 p;\n  q\nend\n", "q\n",
         "<stdin>:2:3: error: the satisfaction operator @ is outside multi-modal logic K\n"
         "  @n1 p;\n"
         "  ^\n",
         1},
        {"unicode", "□p → ◇p\n¬[a]⊤ ∨ ⟨3⟩⊥\n",
         "->( [ #1 ]( p ), < #1 >( p ) )\n|( ~( [ a ]( TRUE ) ), < #3 >( FALSE ) )\n", "", 0},
        // The column counts bytes; the caret stands under the character.
        {"unicode", "p ∧ ∧ q\n", "",
         "<stdin>:1:7: error: missing formula before '∧'\np ∧ ∧ q\n    ^\n", 1},
        // A writer that cannot say the logic refuses the formula rather than change its
        // meaning.
        {"tptp",
         "tff(l, logic, $modal == [ $modalities == $modal_system_S5 ] ).\ntff(a, axiom, p).\n", "",
         "<stdin>:2:1: error: the formula is meant in the logic S5, which --to=prefix cannot say: "
         "write tptp, fol or json\ntff(a, axiom, p).\n^\n",
         1},
        // A modal session is none of the other notations.
        {"lwb", "p;\n$x = q;\n", "p\n", "<stdin>:2:1: error: unexpected '$'\n$x = q;\n^\n", 1},
    });
}

// Each reader says whether its formula's names are words that the modal language reads as
// names, and the prefix writer quotes the others on that word alone: a name that is a keyword
// there or no word at all must come out quoted, in a formula that has plain names too.
TEST(ModalfmtReaders, NamesThatTheModalLanguageReadsOtherwiseAreQuoted) {
    expectsessions({
        {"tptp",
         "tff(a, axiom, 'TRUE' & 'hello world').\n"
         "tff(b, axiom, {$box(#'b c')} @ ('FALSE') | true).\n",
         "&( 'TRUE', 'hello world' )\n|( [ 'b c' ]( 'FALSE' ), true )\n", "", 0},
        {"lwb", "p & TRUE\nFALSE v NNF\n", "&( p, 'TRUE' )\n|( 'FALSE', NNF )\n", "", 0},
        {"intohylo", "begin\n  p | TRUE;\n  [FALSE]p\nend\n", "|( p, 'TRUE' )\n[ 'FALSE' ]( p )\n",
         "", 0},
        {"unicode", "p ∧ TRUE\n[FALSE]p ∨ true\n", "&( p, 'TRUE' )\n|( [ 'FALSE' ]( p ), true )\n",
         "", 0},
        {"prefix", "&( p, 'TRUE' )\n|( NNF, [ TRUE ]( p ) )\n&( 'x y', q )\n",
         "&( p, 'TRUE' )\n|( NNF, [ 'TRUE' ]( p ) )\n&( 'x y', q )\n", "", 0},
        {"json",
         "{\"op\":\"and\",\"args\":[{\"op\":\"var\",\"name\":\"p\"},{\"op\":\"var\",\"name\":"
         "\"TRUE\"}]}\n"
         "{\"op\":\"box\",\"agent\":\"a b\",\"args\":[{\"op\":\"var\",\"name\":\"p\"}]}\n"
         "{\"op\":\"or\",\"args\":[{\"op\":\"var\",\"name\":\"x y\"},{\"op\":\"true\"}]}\n",
         "&( p, 'TRUE' )\n[ 'a b' ]( p )\n|( 'x y', TRUE )\n", "", 0},
    });
}

// A character that a notation has no use for is named in the same words by every reader,
// the modal language's included: as it stands, or by its value where it prints as nothing.
TEST(ModalfmtReaders, EveryNotationNamesABadCharacterAlike) {
    const std::vector<std::pair<const char*, std::string>> around = {
        {"modal", "p & X;"},
        {"lwb", "p & X"},
        {"tptp", "tff(a, axiom, p & X)."},
        {"intohylo", "begin p & X end"},
        {"unicode", "p ∧ X"},
        {"prefix", "&( p, X )"},
    };
    const std::vector<std::pair<std::string, std::string>> characters = {
        {"`", "unexpected '`'"},
        {"\xC3\xA9", "unexpected '\xC3\xA9'"},
        {"\x01", "unexpected byte 0x01"},
        {"\xFF", "unexpected byte 0xFF"}};
    for (const auto& [from, text] : around)
        for (const auto& [character, message] : characters) {
            std::string input = text;
            const std::size_t column = input.find('X');
            input.replace(column, 1, character);
            SCOPED_TRACE(std::string(from) + ": " + input);
            commandrun run = modalfmt({std::string("--from=") + from}, input + "\n");
            EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
                      "<stdin>:1:" + std::to_string(column + 1) + ": error: " + message);
        }
}

TEST(ModalfmtReaders, FilesStatusesAndNormalForms) {
    char folder[] = "/tmp/modalfmt-readers-XXXXXX";
    const std::filesystem::path dir = mkdtemp(folder);
    std::ofstream(dir / "good.lwb") << "p -> q\n";
    std::ofstream(dir / "bad.lwb") << "p ->\n";
    commandrun both = modalfmt({"--from=lwb", (dir / "good.lwb").string(),
                                (dir / "bad.lwb").string(), (dir / "none.lwb").string()});
    EXPECT_EQ(both.out, "->( p, q )\n");
    EXPECT_EQ(both.err, (dir / "bad.lwb").string() +
                            ":2:1: error: missing formula before the end of the input\n\n^\n"
                            "modalfmt: " +
                            (dir / "none.lwb").string() + ": No such file or directory\n");
    EXPECT_EQ(both.status, 2);
    std::filesystem::remove_all(dir);

    commandrun nnf = modalfmt({"--from", "unicode", "--nnf"}, "¬(p → □q)\n");
    EXPECT_EQ(nnf.out, "&( p, < #1 >( ~( q ) ) )\n");
    EXPECT_EQ(nnf.status, 0);
}

// Each annotated formula is a problem of its own in tptp and fol, in a file named after it.
TEST(ModalfmtReaders, TptpNamesAndRolesReachTptpJsonAndFol) {
    const std::string input =
        "tff(modal_k, logic, $modal == [ $modalities == $modal_system_K ] ).\n"
        "tff(k, axiom, p).\n"
        "tff('my goal', conjecture, [#a] q).\n";
    char name[] = "/tmp/modalfmt-problems-XXXXXX";
    const std::filesystem::path folder = mkdtemp(name);
    auto files = [&](const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"--from=tptp", "-o", folder.string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        commandrun run = modalfmt(all, input);
        EXPECT_EQ(run.status, 0) << run.err;
        std::string text;
        for (const char* file : {"k.p", "my_goal.p"}) {
            std::ifstream in(folder / file);
            std::ostringstream content;
            content << in.rdbuf();
            text += content.str();
        }
        return text;
    };
    const std::string logicline =
        "tff(modal_k, logic, $modal == [ $constants == $rigid, "
        "$quantification == $constant, $modalities == $modal_system_K ] ).\n";
    EXPECT_EQ(files({"--to=tptp"}), logicline + "tff(k, axiom, p).\n" + logicline +
                                        "tff('my goal', conjecture, {$box(#a)} @ (q)).\n");
    EXPECT_EQ(files({"--to=fol"}),
              "fof(k, conjecture, ![X0]: p(X0)).\n"
              "fof('my goal', conjecture, ![X0]: (![X1]: (r_a(X0,X1) => q(X1)))).\n");
    std::filesystem::remove_all(folder);
    commandrun json = modalfmt({"--from=tptp", "--to=json"}, input);
    EXPECT_EQ(json.out,
              "{\"name\":\"k\",\"role\":\"axiom\",\"formula\":{\"op\":\"var\",\"name\":\"p\"}}\n"
              "{\"name\":\"my goal\",\"role\":\"conjecture\",\"formula\":{\"op\":\"box\",\"agent\":"
              "\"a\",\"args\":[{\"op\":\"var\",\"name\":\"q\"}]}}\n");
    // Without a name of its own, a formula is numbered and takes the role of --role.
    commandrun numbered = modalfmt({"--from=lwb", "--to=tptp", "--role=axiom"}, "p\n");
    EXPECT_EQ(numbered.out.substr(numbered.out.find('\n') + 1), "tff(formula_1, axiom, p).\n");
}

TEST(ModalfmtReaders, MillionLevelsInEveryNotation) {
    constexpr int depth = 1000000;
    const std::string expected = repeat("~( ", depth) + "p" + repeat(" )", depth) + "\n";
    const std::pair<const char*, std::string> inputs[] = {
        {"tptp", "tff(f, axiom, " + repeat("~ ", depth) + "p)."},
        {"lwb", repeat("~", depth) + "p"},
        {"intohylo", "begin " + repeat("~", depth) + "p end"},
        {"unicode", repeat("¬", depth) + "p"},
    };
    for (const auto& [from, input] : inputs) {
        commandrun run = modalfmt({std::string("--from=") + from}, input);
        EXPECT_EQ(run.err, "") << from;
        EXPECT_EQ(run.status, 0) << from;
        EXPECT_TRUE(run.out == expected) << from;
    }
}

// Peak resident size in KB of modalfmt --from=`from` on `input`, as /usr/bin/time reports it.
long peakkilobytes(const std::string& from, const std::string& input) {
    commandrun run = runcommand("/usr/bin/time", {"-f", "%M", MODALFMT_PATH, "--from=" + from},
                                input, "/dev/null");
    EXPECT_EQ(run.status, 0) << run.err;
    return std::stol(run.err.substr(run.err.find_last_of('\n', run.err.size() - 2) + 1));
}

TEST(ModalfmtReaders, MemoryIsBoundedByTheLargestFormulaNotByTheInput) {
#ifdef MODAL_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator keeps freed memory in quarantine";
#endif
    if (access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "needs /usr/bin/time";
    struct notationinput {
        const char* from;
        std::string start;
        std::string formula; // with what ends it
        std::string end;
    } inputs[] = {
        {"tptp", "", "tff(f, axiom, {$box(#a)} @ (p) & ~ (q | <.> r)).", ""},
        {"lwb", "", "box2 p & ~(q v dia r); ", ""},
        {"intohylo", "begin\n", "[r1]p & ~(q | <r2>r); ", "end\n"},
        {"unicode", "", "⟨a⟩p ∧ ¬(q ∨ ◇r)\n", ""},
    };
    for (const notationinput& n : inputs) {
        long small = peakkilobytes(n.from, n.start + repeat(n.formula + "\n", 10000) + n.end);
        long large = peakkilobytes(n.from, n.start + repeat(n.formula + "\n", 200000) + n.end);
        // All on one line where the notation allows it.
        long oneline = peakkilobytes(n.from, n.start + repeat(n.formula, 200000) + n.end);
        EXPECT_LE(large, small + 2048) << n.from << ": peak in KB " << small << " then " << large;
        EXPECT_LE(oneline, small + 2048)
            << n.from << ": peak in KB " << small << " then " << oneline;
    }
}

// Writes `input` in `notation` and reads it back from there; the prefix forms must be those of
// the input. An input may use a meta-variable that it never defines, an error that writes
// nothing: what is written is the same either way.
void expectroundtrip(const std::string& path, const std::string& notation) {
    SCOPED_TRACE(path + " through " + notation);
    char written[] = "/tmp/modalfmt-written-XXXXXX";
    const int fd = mkstemp(written);
    commandrun direct = modalfmt({path});
    commandrun there = runcommand(MODALFMT_PATH, {"--to=" + notation, path}, "", written);
    commandrun back = modalfmt({"--from=" + notation, written});
    close(fd);
    unlink(written);
    ASSERT_LE(direct.status, 1) << direct.err;
    ASSERT_EQ(there.status, direct.status) << there.err;
    EXPECT_EQ(back.err, "");
    EXPECT_EQ(back.status, 0);
    ASSERT_EQ(back.out.size(), direct.out.size());
    EXPECT_TRUE(back.out == direct.out);
}

// tptp writes one problem to an output: its round trip is in readerroundtrip_test.cpp.
TEST(ModalfmtRoundTrip, RandomFormulasThroughTheNotationsThatStream) {
    std::mt19937 random(20261226);
    infixnotation infix;
    std::ostringstream text;
    for (int i = 0; i < 3000; ++i) {
        infix.write(randomformula(random, 1 + i % 8), text);
        text << ";\n";
    }
    char path[] = "/tmp/modalfmt-random-XXXXXX";
    const int fd = mkstemp(path);
    std::ofstream(path) << text.str();
    for (const char* notation : {"unicode", "prefix", "json", "modal"})
        expectroundtrip(path, notation);
    close(fd);
    unlink(path);
}

// The benchmark's inputs, made small, by the generator that is kept beside the repository.
TEST(ModalfmtRoundTrip, BenchmarkInputsThroughTheNotationsThatStream) {
    const std::filesystem::path generator = std::filesystem::path(SHARED_DIR) / "bench" / "gen.py";
    if (!std::filesystem::exists(generator)) GTEST_SKIP() << "no " << generator;
    char folder[] = "/tmp/modalfmt-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(folder);
    const std::string command =
        "python3 " + generator.string() + " " + dir.string() + " --scale 0.02 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* file : {"mixed.txt", "wide.txt", "deep.txt", "nnf.txt", "lwb.txt"})
        for (const char* notation : {"unicode", "prefix", "json", "modal"})
            expectroundtrip((dir / file).string(), notation);
    std::filesystem::remove_all(dir);
}

} // namespace
