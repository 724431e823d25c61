// Traces against golden files in tests/traces. NAME.levelN.in is parsed as one session at trace
// level N; NAME.levelN.reset.in as a session, a reset of the parser and a second session on what
// the first left of the input. Everything the parser prints must be NAME.levelN[.reset].out,
// byte for byte.
//
// To rewrite the expected files on purpose, once the new output has been checked by reading:
//     MODAL_REGENERATE_TRACES=1 build-test/tests/trace_test
// and review the change of tests/traces/ before committing it. A new NAME.levelN.in gets its
// .out the same way.

#include "syntax/parser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace modal;

namespace {

namespace fs = std::filesystem;

const fs::path tracefolder = fs::path(SOURCE_DIR) / "tests" / "traces";

bool regenerating() {
    const char* v = std::getenv("MODAL_REGENERATE_TRACES");
    return v && *v && std::string(v) != "0";
}

std::string contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What the name of an input file asks for.
struct tracecase {
    fs::path input, expected;
    std::uint16_t level;
    bool reset;
};

// Nothing if the name does not follow NAME.levelN.in or NAME.levelN.reset.in.
std::optional<tracecase> caseof(const fs::path& input) {
    std::string stem = input.stem().string();
    tracecase c{input, fs::path(input).replace_extension(".out"), 0, false};
    if (fs::path(stem).extension() == ".reset") {
        c.reset = true;
        stem = fs::path(stem).stem().string();
    }
    const std::string level = fs::path(stem).extension().string();
    if (level.size() != 7 || level.rfind(".level", 0) != 0 || level[6] < '0' || level[6] > '9')
        return std::nullopt;
    c.level = static_cast<std::uint16_t>(level[6] - '0');
    return c;
}

// With `topsize`, the parser keeps only that many symbols in the top of its stacks, and the
// rest in their deep part: the trace must not show the difference.
std::string trace(const tracecase& c, std::optional<std::size_t> topsize = std::nullopt) {
    std::istringstream input(contents(c.input));
    varstore<form> store;
    tokenizer tok(filereader(&input, "test"));
    std::ostringstream out;
    parser p(tok, store, out);
    if (topsize) p.settopsize(*topsize);
    p.tracelevel = c.level;
    p.parse(sym_Session);
    if (c.reset) {
        p.reset();
        p.parse(sym_Session);
    }
    return out.str();
}

TEST(Traces, MatchTheirGoldenFiles) {
    std::vector<fs::path> inputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(tracefolder)) {
        const fs::path& path = entry.path();
        if (path.extension() == ".in") inputs.push_back(path);
        if (path.extension() == ".out") {
            EXPECT_TRUE(fs::exists(fs::path(path).replace_extension(".in")))
                << path << " has no input beside it";
        }
    }
    ASSERT_FALSE(inputs.empty()) << "no traces in " << tracefolder;
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const std::optional<tracecase> c = caseof(input);
        if (!c) {
            ADD_FAILURE() << "the name says neither NAME.levelN.in nor NAME.levelN.reset.in";
            continue;
        }
        const std::string printed = trace(*c);
        if (regenerating()) {
            std::ofstream(c->expected, std::ios::binary) << printed;
            std::cerr << "rewrote " << c->expected.string() << "\n";
            continue;
        }
        ASSERT_TRUE(fs::exists(c->expected))
            << "no expected output; MODAL_REGENERATE_TRACES=1 writes it";
        const std::string expected = contents(c->expected);
        EXPECT_EQ(printed, expected);
        for (std::size_t topsize : {2, 5, 9})
            EXPECT_EQ(trace(*c, topsize), expected) << "with a top of " << topsize << " symbols";
    }
}

} // namespace
