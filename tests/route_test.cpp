// Traced and untraced parses take one route: the same actions run in the same order, whether
// the parse takes the plan's combined steps whole (untraced) or each shift and reduction on its
// own (traced, or with checks of the attributes), and whatever the size of the top of the
// stacks. The actions are recorded as they run; at trace level 2, each recorded rule must be
// the reduction that the trace prints at that point, with the rule's length and left-hand side.

#include "syntax/grammar.h"
#include "syntax/parser.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace modal {

struct actionprobe {
    static void listen(parser& p, std::function<void(std::size_t)> f) { p.onaction = std::move(f); }
};

} // namespace modal

using namespace modal;

namespace {

struct run {
    std::vector<std::size_t> rules; // whose actions ran, in order
    std::string out;
};

struct how {
    std::uint16_t tracelevel = 0;
    std::uint16_t checkattributes = 0;
    std::optional<std::size_t> topsize;
};

// The whole input as sessions, one after another, as modalrepl reads them until the input ends.
run parsewith(const std::string& text, how h) {
    std::istringstream input(text);
    varstore<form> store;
    tokenizer tok(filereader(&input, "test"));
    std::ostringstream out;
    parser p(tok, store, out);
    if (h.topsize) p.settopsize(*h.topsize);
    p.tracelevel = h.tracelevel;
    p.checkattributes = h.checkattributes;
    run r;
    actionprobe::listen(p, [&](std::size_t rule) { r.rules.push_back(rule); });
    p.parse(sym_Session);
    r.out = out.str();
    return r;
}

// The reductions that a trace at level 2 or more prints: their lengths and left-hand sides. A
// line may begin with what an action printed without a line end (RETURN's echo).
std::vector<std::pair<std::size_t, std::string>> tracedreductions(const std::string& trace) {
    static const std::regex line(
        "popping ([0-9]+) state\\(s\\) and symbol\\(s\\) from the stack and reducing into (.*)$");
    std::vector<std::pair<std::size_t, std::string>> found;
    std::istringstream lines(trace);
    for (std::string text; std::getline(lines, text);)
        if (std::smatch m; std::regex_search(text, m, line))
            found.emplace_back(std::stoul(m[1]), m[2]);
    return found;
}

std::string deeplynested(std::size_t depth) {
    return std::string(depth, '~') + "p & " + std::string(depth, '(') + "q" +
           std::string(depth, ')') + ";";
}

const std::vector<std::string> inputs = {
    "p;",
    "p & [a]q | <>r -> ~s <-> (t);",
    // An ID after an Index reaches its shift from the lookahead, not from the tokenizer.
    "[]a p; <>3 q; [2]p; <b>q; [] p & <> q;",
    "$x = p & q; $x | $y; NNF(~(p -> q)); TRUE & FALSE;",
    // Error recovery at each of its points.
    "p & ; q; ) r; ] s; (p & ); NNF( & ); p <-> q <-> r; [a;",
    "RETURN p & q; r;",
    deeplynested(300),
};

TEST(Route, TracedAndUntracedParsesRunTheSameActions) {
    const std::vector<how> watched = {{1, 0, {}}, {2, 0, {}}, {3, 0, {}}, {0, 1, {}},
                                      {0, 0, 3},  {1, 0, 3},  {3, 0, 5}};
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.substr(0, 60));
        const run untraced = parsewith(input, {});
        EXPECT_FALSE(untraced.rules.empty());
        for (const how& h : watched) {
            SCOPED_TRACE("trace level " + std::to_string(h.tracelevel) + ", checks " +
                         std::to_string(h.checkattributes) + ", top " +
                         (h.topsize ? std::to_string(*h.topsize) : "usual"));
            EXPECT_EQ(parsewith(input, h).rules, untraced.rules);
        }
    }
}

TEST(Route, EachActionIsTheReductionThatTheTracePrints) {
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.substr(0, 60));
        const run traced = parsewith(input, {2, 0, {}});
        const auto reductions = tracedreductions(traced.out);
        ASSERT_EQ(reductions.size(), traced.rules.size());
        for (std::size_t k = 0; k < reductions.size(); ++k) {
            const grammar::rule& r = grammar::rules[traced.rules[k]];
            EXPECT_EQ(reductions[k].first, r.length) << "action " << k << ": " << r.readable;
            EXPECT_EQ(reductions[k].second, getcstring(r.lhs))
                << "action " << k << ": " << r.readable;
        }
    }
}

// The actions of Var -> ID and Formula -> Var run for every name of a formula, in the plan's
// combined steps too; a name that is an agent runs Index -> ID instead.
TEST(Route, UntracedParsesRunTheActionsOfNames) {
    const run r = parsewith("p & [a]q; []b r;", {});
    const std::vector<std::size_t> expected = {
        1,                       // Session -> (empty)
        26, 8,                   // p
        27, 26, 8, 16, 11, 2, 0, // [a]q, then p & [a]q;
        27, 26, 8, 15, 2,  0,    // []b r;
    };
    EXPECT_EQ(r.rules, expected);
}

} // namespace
