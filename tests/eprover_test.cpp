// The first-order translation checked by a real first-order prover, E: what is valid in K is
// proved, what is not is never claimed. Skipped where eprover is not installed.

#include "folnotation.h"
#include "unicodereader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each call of the prover may take this many seconds of processor time.
constexpr int cpulimit = 30;

std::string findeprover() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::string candidate = (folder.empty() ? "." : folder) + "/eprover";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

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
        char name[] = "/tmp/modalfol-XXXXXX";
        const int fd = mkstemp(name);
        {
            std::ofstream problem(name);
            folnotation().write(f, problem);
            problem << '\n';
        }
        const std::string command =
            eprover + " --auto --cpu-limit=" + std::to_string(cpulimit) + " -s " + name + " 2>&1";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                output.append(buffer, n);
            pclose(pipe);
        }
        close(fd);
        unlink(name);
        const std::string marker = "# SZS status ";
        const std::size_t at = output.find(marker);
        if (at == std::string::npos) return "no status in: " + output;
        const std::size_t start = at + marker.size();
        return output.substr(start, output.find('\n', start) - start);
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

// A random formula of about `nodes` nodes over three variables and two agents.
form randomformula(std::mt19937& random, int nodes) {
    if (nodes <= 1) {
        const char* names[] = {"p", "q", "r"};
        return form(std::string(names[random() % 3]));
    }
    switch (random() % 8) {
    case 0: return form(op_not, randomformula(random, nodes - 1));
    case 1: return form(op_box, agent(random() % 2 ? "a" : "b"), randomformula(random, nodes - 1));
    case 2: return form(op_dia, agent(random() % 2 ? "a" : "b"), randomformula(random, nodes - 1));
    default: {
        const logop ops[] = {op_and, op_or, op_imp, op_equiv};
        const int left = 1 + static_cast<int>(random() % static_cast<unsigned>(nodes - 1));
        return form(ops[random() % 4], randomformula(random, left),
                    randomformula(random, nodes - left));
    }
    }
}

TEST_F(EProver, ProvesThatTheNegationNormalFormIsEquivalent) {
    std::mt19937 random(11);
    for (int i = 0; i < 12; ++i) {
        const form f = randomformula(random, 4 + i % 6);
        const form claim(op_equiv, f, f.nnf(1));
        std::string text;
        claim.appendprefix(text);
        EXPECT_EQ(status(claim), "Theorem") << text;
    }
}

} // namespace
