// What the tptp and unicode notations write, their readers read back to the same formula, and
// TPTP's names and roles go through with it.

#include "notations/tptpnotation.h"
#include "notations/unicodenotation.h"
#include "randomformula.h"
#include "readers/tptpreader.h"
#include "readers/unicodereader.h"
#include "readertesting.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace modal;

namespace {

// Writes random formulas one per line in `n`, reads them back with `Reader` and compares.
template <typename Reader> void expectreadsback(notation& n) {
    std::mt19937 random(20261225);
    std::vector<std::string> originals;
    std::ostringstream text;
    for (int i = 0; i < 3000; ++i) {
        form f = randomformula(random, 1 + i % 8);
        originals.push_back(prefixof(f));
        n.write(f, text);
        text << '\n';
    }
    std::istringstream input(text.str());
    Reader reader(input, "written");
    reader.onerror = [&](const readerror& e) {
        ADD_FAILURE() << e.at.line << ":" << e.at.column << ": " << e.message;
    };
    std::size_t i = 0;
    while (auto e = reader.next()) {
        ASSERT_LT(i, originals.size());
        ASSERT_EQ(prefixof(e->formula), originals[i]) << "formula " << i + 1;
        ++i;
    }
    EXPECT_EQ(i, originals.size());
}

TEST(ReaderRoundTrip, Tptp) {
    tptpnotation tptp("axiom");
    expectreadsback<tptpreader>(tptp);
}

TEST(ReaderRoundTrip, Unicode) {
    unicodenotation unicode;
    expectreadsback<unicodereader>(unicode);
}

TEST(ReaderRoundTrip, TptpNamesAndRoles) {
    const std::vector<std::pair<std::string, std::string>> labels = {
        {"k", "axiom"}, {"my goal", "conjecture"}, {"42", "lemma"}, {"it's \\ odd", "plain"},
        {"", ""}, // none: a name of its own and the notation's role
    };
    tptpnotation tptp("hypothesis");
    std::ostringstream text;
    for (const auto& [name, role] : labels) {
        tptp.annotate({name, role});
        tptp.write(form(std::string("p")), text);
        text << '\n';
    }
    std::istringstream input(text.str());
    tptpreader reader(input, "written");
    for (const auto& [name, role] : labels) {
        auto e = reader.next();
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->name, name.empty() ? "formula_5" : name);
        EXPECT_EQ(e->role, role.empty() ? "hypothesis" : role);
    }
    EXPECT_FALSE(reader.next().has_value());
}

} // namespace
