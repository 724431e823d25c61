// The steps that every parse follows, planned once, against the general loop. For every state,
// once without a lookahead and once with a lookahead of each symbol type, the parser is put in
// that state (by the symbols of a shortest way there from the start state, each with the attribute
// its type carries) and the general loop takes one step; what it did must be what the plan
// says. A planned shift that relabels an ID as a Var is two steps of the general loop: the
// shift, then the reduction Var -> ID; one that makes it a Formula is three, the third being
// the reduction Formula -> Var. A planned reduction that makes a Formula of an ID, numbered as
// the rule after the last, is those two reductions.

#include "syntax/grammar.h"
#include "syntax/parser.h"
#include "syntax/plannedstep.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace modal {

// The parser's single steps, which only this test takes.
struct planprobe {
    using steptaken = parser::steptaken;
    static steptaken generalstep(parser& p) { return p.generalstep(); }
    static plannedstep plannedfirst(const parser& p, std::size_t state) {
        return p.plannedfirst(state);
    }
    static plannedstep planned(const parser& p, std::size_t state, symboltype t) {
        return p.planned(state, t);
    }
};

} // namespace modal

using namespace modal;

namespace {

using steptaken = planprobe::steptaken;

// A parser over an empty input.
struct session {
    std::istringstream input;
    varstore<form> store;
    tokenizer tok;
    std::ostringstream out;
    parser p;

    session() : tok(filereader(&input, "test")), p(tok, store, out) {}
};

// A symbol of type t with the attribute that the actions read from that type.
symbol sample(symboltype t) {
    switch (t) {
    case sym_ID:
    case sym_Var: return symbol(t, std::string("p"));
    case sym_METAVAR: return symbol(t, std::string("$m"));
    case sym_NUMBER: return symbol(t, std::uint32_t(3));
    case sym_CONST: return symbol(t, true);
    case sym_Formula:
    case sym_Command: return symbol(t, attribute(form(std::string("p"))));
    case sym_Index: return symbol(t, attribute(agent("a")));
    default: return symbol(t);
    }
}

// A shortest way from the start state to a state: the states passed, the start state
// first, and the symbols between them.
struct way {
    std::vector<std::size_t> states;
    std::vector<symboltype> symbols;
};

// By state, breadth-first over `shifts`, in the order of state and symbol type.
std::vector<way> waysfromstart() {
    std::map<std::size_t, std::map<symboltype, std::size_t>> edges;
    for (const auto& [key, target] : parser::shifts)
        edges[key.state][key.type] = target;
    std::vector<way> ways(parser::reductioninfo.size());
    std::vector<bool> reached(ways.size());
    const std::size_t start = parser::startsymbols.at(sym_Session).first;
    ways[start].states = {start};
    reached[start] = true;
    std::vector<std::size_t> queue = {start};
    for (std::size_t k = 0; k < queue.size(); ++k)
        for (const auto& [x, target] : edges[queue[k]])
            if (target < ways.size() && !reached[target]) {
                reached[target] = true;
                ways[target] = ways[queue[k]];
                ways[target].states.push_back(target);
                ways[target].symbols.push_back(x);
                queue.push_back(target);
            }
    for (std::size_t s = 0; s < ways.size(); ++s)
        EXPECT_TRUE(reached[s]) << "state " << s << " is not reached from the start";
    return ways;
}

void enter(parser& p, const way& w) {
    p.statestack = w.states;
    p.symbolstack.clear();
    for (symboltype x : w.symbols)
        p.symbolstack.push_back(sample(x));
    p.resetlookahead();
    p.stop = false;
}

std::string describe(plannedstep step) {
    if (step.isshift())
        return "shift to " + std::to_string(step.target()) +
               (step.makesformula() ? " as a Formula"
                : step.relabels()   ? " relabelling"
                                    : "");
    if (step.isreduction() && step.rule() == grammar::numberofrules)
        return "reduce an ID to a Formula";
    if (step.isreduction()) return "reduce rule " + std::to_string(step.rule());
    if (step.isgeneral()) return "general";
    return "by lookahead";
}

std::string describe(steptaken m) {
    switch (m.what) {
    case steptaken::shifted: return "shift to " + std::to_string(m.number);
    case steptaken::reduced: return "reduce rule " + std::to_string(m.number);
    default: return "neither";
    }
}

bool reducesone(std::size_t rule, symboltype lhs, symboltype from) {
    if (rule >= grammar::numberofrules) return false;
    const grammar::rule& r = grammar::rules[rule];
    return r.lhs == lhs && r.rhs().size() == 1 && r.rhs()[0] == from;
}

// One step of the general loop, checked against what it did to the stacks.
steptaken generalstep(parser& p) {
    const std::size_t before = p.statestack.size();
    steptaken m = planprobe::generalstep(p);
    if (m.what == steptaken::shifted) {
        EXPECT_EQ(p.statestack.size(), before + 1);
        EXPECT_EQ(p.statestack.back(), m.number);
    } else if (m.what == steptaken::reduced && m.number < grammar::numberofrules) {
        const grammar::rule& r = grammar::rules[m.number];
        EXPECT_EQ(p.statestack.size(), before - r.length + 1) << "rule " << m.number;
        EXPECT_EQ(p.symbolstack.back().type, r.lhs) << "rule " << m.number;
    }
    return m;
}

// What the general loop does where the plan says `planned`, with the lookahead that the parser
// has; empty if it agrees.
std::string disagreement(parser& p, plannedstep planned) {
    const steptaken m = generalstep(p);
    const std::string did = describe(m);
    if (planned.isshift() && planned.relabels()) {
        if (m.what != steptaken::shifted) return did;
        std::string steps = did;
        auto then = [&](symboltype lhs, symboltype from) {
            const steptaken m = generalstep(p);
            steps += ", then " + describe(m);
            return m.what == steptaken::reduced && reducesone(m.number, lhs, from) &&
                   !p.haslookahead();
        };
        bool agrees =
            then(sym_Var, sym_ID) && (!planned.makesformula() || then(sym_Formula, sym_Var));
        if (!agrees || p.statestack.back() != planned.target())
            return steps + " into " + std::to_string(p.statestack.back()) +
                   (p.haslookahead() ? " having read a lookahead" : "");
        return "";
    }
    if (planned.isreduction() && planned.rule() == grammar::numberofrules) {
        std::string steps = did;
        const steptaken then = generalstep(p);
        steps += ", then " + describe(then);
        return m.what == steptaken::reduced && reducesone(m.number, sym_Var, sym_ID) &&
                       then.what == steptaken::reduced &&
                       reducesone(then.number, sym_Formula, sym_Var)
                   ? ""
                   : steps;
    }
    bool agrees = planned.isshift() ? m.what == steptaken::shifted && m.number == planned.target()
                  : planned.isreduction()
                      ? m.what == steptaken::reduced && m.number == planned.rule()
                  : planned.isgeneral() ? m.what == steptaken::neither
                                        : false;
    return agrees ? "" : did;
}

class mismatches {
    std::size_t count = 0;

  public:
    void add(const std::string& what) {
        if (++count <= 20) ADD_FAILURE() << what;
    }
    ~mismatches() { EXPECT_EQ(count, 0u) << "steps where the plan and the general loop differ"; }
};

TEST(PlannedSteps, AgreeWithTheGeneralLoopOnEveryLookahead) {
    const std::vector<way> ways = waysfromstart();
    session s;
    mismatches wrong;
    for (std::size_t state = 0; state < ways.size(); ++state)
        for (std::int32_t t = 0; t < number_of_symboltypes; ++t) {
            const symboltype type = symboltype(t);
            const plannedstep planned = planprobe::planned(s.p, state, type);
            enter(s.p, ways[state]);
            s.p.lookahead.emplace(sample(type));
            const std::string did = disagreement(s.p, planned);
            if (!did.empty())
                wrong.add("state " + std::to_string(state) + " before " + getcstring(type) +
                          ": planned " + describe(planned) + ", the general loop did " + did);
        }
}

// The first step of a state: a reduction planned without a lookahead is one that the general
// loop takes without reading; everywhere else the plan reads the lookahead first, and so does
// the general loop.
TEST(PlannedSteps, AgreeWithTheGeneralLoopBeforeTheLookahead) {
    const std::vector<way> ways = waysfromstart();
    mismatches wrong;
    for (std::size_t state = 0; state < ways.size(); ++state) {
        session s;
        const plannedstep first = planprobe::plannedfirst(s.p, state);
        enter(s.p, ways[state]);
        const std::string where = "state " + std::to_string(state) + ": planned " + describe(first);
        if (first.isbylookahead()) {
            const steptaken m = generalstep(s.p);
            if (!s.p.haslookahead())
                wrong.add(where + ", the general loop did " + describe(m) + " without reading");
            continue;
        }
        const std::string did = disagreement(s.p, first);
        if (!did.empty())
            wrong.add(where + ", the general loop did " + did);
        else if (s.p.haslookahead())
            wrong.add(where + ", which the general loop took only after reading a lookahead");
    }
}

} // namespace
