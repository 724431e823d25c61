// The first-order translation checked by a real first-order prover, E: what is valid in K is
// proved, what is not is never claimed. Skipped where eprover is not installed.

#include "eprover.h"
#include "notations/folnotation.h"
#include "program.h"
#include "randomformula.h"
#include "readers/unicodereader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace modal;

namespace {

// Each call of the prover may take this many seconds of processor time.
constexpr int cpulimit = 30;

form parsed(const std::string& text) {
    std::istringstream input(text);
    unicodereader reader(input, "test");
    reader.onerror = [&](const readerror& e) { ADD_FAILURE() << text << ": " << e.message; };
    auto e = reader.next();
    if (!e) throw std::runtime_error("no formula in " + text);
    return std::move(e->formula);
}

class EProver : public ::testing::Test {
  protected:
    std::string eprover;

    void SetUp() override {
        eprover = findeprover();
        if (eprover.empty()) GTEST_SKIP() << "eprover is not installed";
    }

    // The SZS status that E gives the translation of `f` as a conjecture.
    std::string status(const form& f) {
        std::ostringstream problem;
        folnotation().write(f, problem);
        return status(problem.str() + "\n");
    }

    // The SZS status that E gives a problem.
    std::string status(const std::string& problem) {
        const eproverrun run = runeprover(eprover, problem, cpulimit);
        return run.status.empty() ? "no status in: " + run.output : run.status;
    }
};

TEST_F(EProver, ProvesTheValidFormulasOfK) {
    const std::vector<std::string> valid = {
        // K's axiom, for several agents and operands.
        "□(p → q) → (□p → □q)",
        "[a](p → q) → ([a]p → [a]q)",
        "[b]([a]p → ¬q) → ([b][a]p → [b]¬q)",
        // The dualities.
        "◇p ↔ ¬□¬p",
        "[a]p ↔ ¬⟨a⟩¬p",
        "⟨3⟩(p ∧ q) ↔ ¬[3]¬(p ∧ q)",
        // Distribution.
        "[a](p ∧ q) ↔ ([a]p ∧ [a]q)",
        "⟨a⟩(p ∨ q) ↔ (⟨a⟩p ∨ ⟨a⟩q)",
        "([a]p ∨ [a]q) → [a](p ∨ q)",
        "⟨a⟩(p ∧ q) → (⟨a⟩p ∧ ⟨a⟩q)",
        // Necessitation of a tautology, and the constants.
        "[a](p ∨ ¬p)",
        "[a]⊤",
        "¬⟨b⟩⊥",
    };
    for (const std::string& text : valid)
        EXPECT_EQ(status(parsed(text)), "Theorem") << text;
}

TEST_F(EProver, NeverClaimsAFormulaThatIsNotValid) {
    const std::vector<std::string> invalid = {
        "[a]p → p",       // T holds only on reflexive frames
        "[a]p → [a][a]p", // 4, on transitive ones
        "p → [a]⟨a⟩p",    // B, on symmetric ones
        "[a]p → ⟨a⟩p",    // D, on serial ones
        "[a]p → [b]p",    // agents are independent
        "[a](p ∨ q) → ([a]p ∨ [a]q)",
        "(⟨a⟩p ∧ ⟨a⟩q) → ⟨a⟩(p ∧ q)",
        "p",
        "⊥",
    };
    for (const std::string& text : invalid) {
        const std::string s = status(parsed(text));
        EXPECT_NE(s, "Theorem") << text;
        EXPECT_FALSE(s.starts_with("no status")) << text << ": " << s;
    }
}

TEST_F(EProver, ProvesThatTheNegationNormalFormIsEquivalent) {
    std::mt19937 random(11);
    for (int i = 0; i < 24; ++i) {
        const form f = randomformula(random, 2 + i % 4);
        const form claim(op_equiv, f, f.nnf(1));
        std::string text;
        claim.appendprefix(text);
        EXPECT_EQ(status(claim), "Theorem") << text;
    }
}

// The logic that a TPTP problem declares is the logic in which E proves modalfmt's translation:
// the frame conditions of each agent's system come with it.
TEST_F(EProver, ProvesInTheDeclaredLogic) {
    struct example {
        std::string modalities;
        std::string formula;
        std::string expected;
    };
    const std::vector<example> examples = {
        {"$modal_system_KT", "[#a] p => p", "Theorem"},
        {"$modal_system_K", "[#a] p => p", "CounterSatisfiable"},
        {"$modal_system_K4", "[#a] p => [#a] [#a] p", "Theorem"},
        {"$modal_system_K", "[#a] p => [#a] [#a] p", "CounterSatisfiable"},
        {"$modal_system_KD", "[#a] p => <#a> p", "Theorem"},
        {"$modal_system_KB", "p => [#a] <#a> p", "Theorem"},
        {"$modal_system_K5", "<#a> p => [#a] <#a> p", "Theorem"},
        {"$modal_system_S4", "[.] p => ([.] [.] p & p)", "Theorem"},
        {"$modal_system_S5", "<.> [.] p => p", "Theorem"},
        // A system for one agent leaves the others in the system for all.
        {"[ $modal_system_KT, {$box(#b)} == $modal_system_K ]", "[#a] p => p", "Theorem"},
        {"[ $modal_system_KT, {$box(#b)} == $modal_system_K ]", "[#b] p => p",
         "CounterSatisfiable"},
    };
    for (const example& e : examples) {
        const std::string input = "tff(l, logic, $modal == [ $modalities == " + e.modalities +
                                  " ] ).\ntff(f, conjecture, " + e.formula + ").\n";
        commandrun run = runcommand(MODALFMT_PATH, {"--from=tptp", "--to=fol"}, input);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(status(run.out), e.expected) << input << run.out;
    }
}

// What modalfmt writes from a TPTP file of several formulas is what E reads: a problem in a
// file of its own for each, named after the formula.
TEST_F(EProver, ProvesWhatModalfmtWrites) {
    const std::string input =
        "tff(modal_k, logic, $modal == [ $modalities == $modal_system_K ] ).\n"
        "tff(k, conjecture, {$box(#a)} @ (p => q) => ({$box(#a)} @ (p) => {$box(#a)} @ (q))).\n"
        "tff(duality, conjecture, <#b> p <=> ~ [#b] ~ p).\n"
        "tff(t, conjecture, {$box} @ (p) => p).\n";
    char name[] = "/tmp/modalfol-XXXXXX";
    const std::string folder = mkdtemp(name);
    commandrun run = runcommand(MODALFMT_PATH, {"--from=tptp", "--to=fol", "-o", folder}, input);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    std::vector<std::string> statuses;
    for (const char* file : {"k.p", "duality.p", "t.p"}) {
        std::ifstream problem(folder + "/" + file);
        std::ostringstream text;
        text << problem.rdbuf();
        statuses.push_back(status(text.str()));
    }
    std::filesystem::remove_all(folder);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Theorem", "Theorem", "CounterSatisfiable"}));
    // To one stream, two problems would be read as one: that is an error.
    commandrun both = runcommand(MODALFMT_PATH, {"--from=tptp", "--to=fol"}, input);
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.out, "");
    EXPECT_NE(both.err.find("-o DIR"), std::string::npos) << both.err;
}

} // namespace
