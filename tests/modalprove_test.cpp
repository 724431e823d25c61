// modalprove as its users run it: the statuses and names of its answers, the roles and logics of
// TPTP, models, limits, errors and exit statuses, and the LWB benchmark for K, every answer of
// which must be the one that its file's name says.

#include "program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

commandrun prove(const std::vector<std::string>& arguments, const std::string& input = "") {
    return runcommand(MODALPROVE_PATH, arguments, input);
}

struct provecase {
    std::vector<std::string> arguments;
    std::string input;
    std::string out;
    int status;
};

TEST(Modalprove, StatusesNamesAndExitStatuses) {
    const std::string tptp = "tff(k, conjecture, [#a] (p => q) => ([#a] p => [#a] q)).\n"
                             "tff(t, conjecture, [#a] p => p).\n"
                             "tff(s, axiom, <#a> p & [#a] ~ p).\n"
                             "tff(h, hypothesis, p).\n";
    const std::vector<provecase> cases = {
        {{},
         "[]p -> p;\n[](p -> q) -> []p -> []q;\n",
         "% SZS status CounterSatisfiable for -:1\n% SZS status Theorem for -:2\n",
         0},
        {{"--sat"},
         "<a>p & [a]~p;\n<a>p;\n",
         "% SZS status Unsatisfiable for -:1\n% SZS status Satisfiable for -:2\n",
         0},
        // The role in the file wins over --sat.
        {{"--from=tptp", "--sat"},
         tptp,
         "% SZS status Theorem for k\n% SZS status CounterSatisfiable for t\n"
         "% SZS status Unsatisfiable for s\n% SZS status Satisfiable for h\n",
         0},
        // Another logic is never decided as K.
        {{"--from=tptp"},
         "tff(l, logic, $modal == [ $modalities == $modal_system_S4 ] ).\n"
         "tff(t, conjecture, [#a] p => p).\n",
         "% SZS status Inappropriate for t\n",
         1},
        // A formula with an error has its status, and the others are decided.
        {{}, "p -> ;\np | ~p;\n", "% SZS status Error for -:1\n% SZS status Theorem for -:2\n", 1},
        {{"--jobs=3", "--sat"},
         "p;\n~p & p;\n<>p;\n[]false;\np & q & ~q;\n",
         "% SZS status Satisfiable for -:1\n% SZS status Unsatisfiable for -:2\n"
         "% SZS status Satisfiable for -:3\n% SZS status Satisfiable for -:4\n"
         "% SZS status Unsatisfiable for -:5\n",
         0},
        {{"--model=json"},
         "<b>p -> <a>p;\n",
         "% SZS status CounterSatisfiable for -:1\n"
         "% SZS output start FiniteModel for -:1\n"
         "{\"worlds\":2,\"root\":0,\"true\":[[],[\"p\"]],\"edges\":{\"b\":[[0,1]]}}\n"
         "% SZS output end FiniteModel for -:1\n",
         0},
        {{"--model=text", "--sat"},
         "<a>(p & <3>q);\n",
         "% SZS status Satisfiable for -:1\n% SZS output start FiniteModel for -:1\n"
         "3 worlds, root w0\nw0: (no atom true)\nw1: p\nw2: q\n#3: w1->w2\na: w0->w1\n"
         "% SZS output end FiniteModel for -:1\n",
         0},
        {{"--time-limit=0"}, "p;\n", "", 2},
        {{"--model=xml"}, "p;\n", "", 2},
        {{"--bogus"}, "p;\n", "", 2},
        {{"--without=cardinality,magic"}, "p;\n", "", 2},
        {{"--without=cardinality,satcache"}, "p | ~p;\n", "% SZS status Theorem for -:1\n", 0},
        {{"--version"},
         "",
         "modalprove 1.0.0\n"
         "Copyright (C) 2026 the modalrepl authors\n"
         "License MIT: <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n",
         0},
    };
    for (const provecase& c : cases) {
        const commandrun run = prove(c.arguments, c.input);
        EXPECT_EQ(run.out, c.out) << c.input;
        EXPECT_EQ(run.status, c.status) << c.input << run.err;
    }
    // The short forms, as GNU programs have them.
    const commandrun help = prove({"--help"}, "");
    EXPECT_NE(help.out.find("Usage: modalprove"), std::string::npos);
    EXPECT_EQ(prove({"-h"}, "").out, help.out);
    EXPECT_EQ(prove({"-V"}, "").out, prove({"--version"}, "").out);
}

// The graph is what Graphviz reads, where it is installed; the TPTP interpretation names every
// world, the root, each agent's pairs and each world's atoms.
TEST(Modalprove, ModelsInDotAndTptp) {
    const std::string formula = "tff(f, axiom, <#a> (p & q & <#3> q)).\n";
    const commandrun dot = prove({"--from=tptp", "--model=dot"}, formula);
    const std::string graph = "digraph model {\n"
                              "  w0 [label=\"w0\", peripheries=2];\n"
                              "  w1 [label=\"w1\\np, q\"];\n"
                              "  w2 [label=\"w2\\nq\"];\n"
                              "  w1 -> w2 [label=\"#3\"];\n"
                              "  w0 -> w1 [label=\"a\"];\n"
                              "}\n";
    EXPECT_EQ(dot.out, "% SZS status Satisfiable for f\n% SZS output start FiniteModel for f\n" +
                           graph + "% SZS output end FiniteModel for f\n");
    if (access("/usr/bin/dot", X_OK) == 0) {
        const commandrun canon = runcommand("/usr/bin/dot", {"-Tcanon"}, graph);
        EXPECT_EQ(canon.status, 0) << canon.err;
    }
    const commandrun tptp = prove({"--from=tptp", "--model=tptp"}, formula);
    for (const char* part :
         {"! [W: $ki_world] : (W = w0 | W = w1 | W = w2)", "$ki_local_world = w0",
          "{$ki_accessible(#a)} @ (W, V) <=> ((W = w0 & V = w1))",
          "{$ki_accessible(#3)} @ (W, V) <=> ((W = w1 & V = w2))", "$ki_world_is(w0, $true)",
          "$ki_world_is(w1, p & q)", "$ki_world_is(w2, q)"})
        EXPECT_NE(tptp.out.find(part), std::string::npos) << part << " in\n" << tptp.out;
}

TEST(Modalprove, ErrorsGoToStandardErrorWithTheirPlace) {
    const commandrun bad = prove({}, "p -> ;\n");
    EXPECT_EQ(bad.err.substr(0, 15), "<stdin>:1:6: er") << bad.err;
    EXPECT_NE(bad.err.find("^"), std::string::npos) << bad.err;
    // A file that cannot be read is 2, and the files after it are still done.
    const commandrun missing = prove({"/nonexistent/file", "-"}, "p | ~p;\n");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "% SZS status Theorem for -:1\n");
    EXPECT_NE(missing.err.find("modalprove: /nonexistent/file: "), std::string::npos);
}

TEST(Modalprove, GivesUpAtItsTimeLimit) {
    // Ten pigeons and nine holes, too many to search through without counting them.
    std::string f;
    for (int p = 0; p <= 9; ++p) {
        f += p ? " & (" : "(";
        for (int h = 0; h < 9; ++h)
            f += (h ? " | <>q" : "<>q") + std::to_string(p * 10 + h);
        f += ")";
    }
    for (int h = 0; h < 9; ++h)
        for (int p = 0; p <= 9; ++p)
            for (int o = p + 1; o <= 9; ++o)
                f += " & ([]~q" + std::to_string(p * 10 + h) + " | []~q" +
                     std::to_string(o * 10 + h) + ")";
    const commandrun run = prove({"--sat", "--time-limit=0.2", "--without=cardinality"}, f + ";\n");
    EXPECT_EQ(run.out, "% SZS status Timeout for -:1\n");
    EXPECT_EQ(run.err, "modalprove: -:1: time limit reached\n");
    EXPECT_EQ(run.status, 1);
}

// A second each, so that the test stays short; a formula not decided in time is allowed,
// a status other than the label never.
TEST(Modalprove, EveryLwbAnswerIsTheLabel) {
    const std::filesystem::path folder = std::filesystem::path(SHARED_DIR) / "lwb-k";
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no " << folder;
    int files = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().extension() != ".txt") continue;
        ++files;
        const std::string stem = file.path().stem().string();
        const std::string expected = stem.ends_with("_p") ? "Theorem" : "CounterSatisfiable";
        const commandrun run =
            prove({"--from=lwb", "--time-limit=1", "--jobs=2", file.path().string()});
        std::istringstream lines(run.out);
        int n = 0;
        for (std::string line; std::getline(lines, line);) {
            ++n;
            const std::string tail = " for " + stem + "_" + std::to_string(n);
            EXPECT_TRUE(line == "% SZS status " + expected + tail ||
                        line == "% SZS status Timeout" + tail)
                << line;
        }
        EXPECT_EQ(n, 21) << stem << run.err;
    }
    EXPECT_EQ(files, 18);
}

} // namespace
