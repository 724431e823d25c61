// The grammar table: its readable forms say what its symbols say, and the actions and
// conditions in the parser's source carry the rule they belong to.

#include "syntax/grammar.h"
#include "syntax/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace modal;

namespace {

// Builds the text from the symbol names, each right-hand symbol preceded by one blank, so a rule
// with lhs L and symbols A and B becomes "L -> A B". The comparison with the readable form is
// exact, so a doubled or missing blank in the table fails too.
std::string written(const grammar::rule& r) {
    std::string text = std::string(getcstring(r.lhs)) + " ->";
    if (r.rhs().empty()) return text + " (empty)";
    for (symboltype x : r.rhs())
        text += std::string(" ") + getcstring(x);
    return text;
}

TEST(Grammar, ReadableFormsAreTheRules) {
    for (std::size_t n = 0; n < grammar::numberofrules; ++n)
        EXPECT_EQ(grammar::rules[n].readable, written(grammar::rules[n])) << "rule " << n;
}

TEST(Grammar, TheCommandLanguage) {
    EXPECT_EQ(grammar::numberofrules, 29u);
    std::map<symboltype, std::size_t> byleftside;
    for (const grammar::rule& r : grammar::rules)
        ++byleftside[r.lhs];
    // The map is compared whole, so a left side that is not listed fails as well as a wrong count.
    // The counts add up to the total above: 2 + 6 + 18 + 1 + 2 = 29.
    EXPECT_EQ(
        byleftside,
        (std::map<symboltype, std::size_t>{
            {sym_Session, 2}, {sym_Command, 6}, {sym_Formula, 18}, {sym_Var, 1}, {sym_Index, 2}}));
    // Only the start symbol derives the empty string.
    for (std::size_t n = 0; n < grammar::numberofrules; ++n) {
        if (grammar::rules[n].rhs().empty()) {
            EXPECT_EQ(grammar::rules[n].lhs, sym_Session) << "rule " << n;
        }
    }
}

// The comment lines directly above each definition `parser::<kind><number>()` in `source`,
// by number.
std::map<std::size_t, std::vector<std::string>> commentsabove(const std::string& source,
                                                              const std::string& kind) {
    // The whole definition must stand on one line, without parameters and with its opening brace
    // at the end: "bool parser::cond10() const {" gives 10. A definition wrapped over two lines is
    // not found and shows up as a missing number.
    const std::regex definition("^[a-z_:0-9]+&? parser::" + kind + "([0-9]+)\\(\\)( const)? \\{$");
    std::map<std::size_t, std::vector<std::string>> found;
    std::vector<std::string> comments;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, definition)) {
            std::size_t n = std::stoul(m[1]);
            EXPECT_FALSE(found.contains(n)) << kind << n << " is defined twice";
            found[n] = comments;
        }
        // This comes after the match because a definition line clears the comments too. A blank
        // line also clears them, so what counts is an unbroken block starting in the first column.
        if (line.starts_with("//"))
            comments.push_back(line);
        else
            comments.clear();
    }
    return found;
}

std::string parsersource() {
    // A file that cannot be opened yields an empty string, which the caller must check for.
    std::ifstream in(SOURCE_DIR "/src/syntax/parser.cpp");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A reader of an action or a condition sees its rule without looking it up.
TEST(Grammar, ActionsAndConditionsCarryTheirRule) {
    const std::string source = parsersource();
    ASSERT_FALSE(source.empty()) << "cannot read src/parser.cpp";
    struct family {
        const char* kind;
        std::size_t first, last;
    };
    // Both bounds are inclusive. Rules 0 and 1 are expected to have no body function.
    for (const family& f : {family{"body", 2, 28}, family{"cond", 10, 20}}) {
        const auto found = commentsabove(source, f.kind);
        std::set<std::size_t> numbers;
        for (const auto& [n, comments] : found) {
            numbers.insert(n);
            // Guards the index into the rule table below. The number is already in the set, so the
            // final comparison fails as well.
            if (n >= grammar::numberofrules) {
                ADD_FAILURE() << f.kind << n << " belongs to no rule";
                continue;
            }
            const std::string wanted = std::string("// ") + grammar::rules[n].readable;
            bool carried = false;
            for (const std::string& c : comments)
                carried = carried || c == wanted;
            EXPECT_TRUE(carried) << f.kind << n << " is not under the line \"" << wanted << "\"";
        }
        std::set<std::size_t> expected;
        for (std::size_t n = f.first; n <= f.last; ++n)
            expected.insert(n);
        // Equality works in both directions: a function that is missing and one outside the range
        // both fail.
        EXPECT_EQ(numbers, expected) << "the " << f.kind << " functions found in src/parser.cpp";
    }
}

} // namespace
