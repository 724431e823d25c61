// The stored parse tables against the automaton that lalr.h derives from the grammar (grammar.h).
//
// The derived states carry their own numbers. They are matched with the stored ones by walking
// the transitions from the start state (derived state 0 is stored state 0, and a transition on
// the same symbol must lead to matching states on both sides); every entry of `shifts`,
// `reductioninfo` and `reductions` is then compared in both directions under that matching.
//
// What the tables store of the lookahead sets: only the 'H' states keep them, in `reductions`.
// There, each conditional rule (10 to 20) and rule 26 have the terminals that may follow a
// formula (AND, SEMICOLON, IMP, OR, RIGHTPAR, EQUIV); rule 27, in the state entered on ID right
// after BOX or DIA, has the terminals that can begin a formula. 'T' and 'D' states store their
// one completed rule in `reductioninfo`; 'H' and 'N' states store 0 there.

#include "lalr.h"
#include "syntax/grammar.h"
#include "syntax/parser.h"
#include "syntax/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace modal;

namespace {

// The display name, or the number of a value that has none.
std::string name(symboltype t) {
    if (t < 0 || t >= number_of_symboltypes)
        return "symboltype(" + std::to_string(static_cast<int>(t)) + ")";
    return getcstring(t);
}

template <typename Set> std::string names(const Set& set) {
    std::string out = "{";
    for (symboltype t : set)
        out += (out.size() > 1 ? ", " : " ") + name(t);
    return out + " }";
}

std::string rules(const std::vector<std::size_t>& list) {
    std::string out = "[";
    for (std::size_t r : list)
        out += (out.size() > 1 ? ", " : "") + std::to_string(r);
    return out + "]";
}

// The engine's grammar, rule by rule; the position in the list is the rule number.
std::vector<lalr::rule> grammarrules() {
    std::vector<lalr::rule> list;
    for (const grammar::rule& r : grammar::rules)
        list.push_back({r.lhs, std::vector<symboltype>(r.rhs().begin(), r.rhs().end())});
    return list;
}

constexpr std::size_t numberofstates = 64;

const std::set<symboltype> followformula = {sym_AND, sym_SEMICOLON, sym_IMP,
                                            sym_OR,  sym_RIGHTPAR,  sym_EQUIV};
const std::set<symboltype> formulastart = {sym_ID,       sym_NOT,    sym_NNF,     sym_BOXSTART,
                                           sym_CONST,    sym_BOX,    sym_LEFTPAR, sym_DIA,
                                           sym_DIASTART, sym_METAVAR};
const std::set<symboltype> binaryoperators = {sym_AND, sym_OR, sym_IMP, sym_EQUIV};

const lalr::automaton& derived() {
    static const lalr::automaton a(grammarrules(), sym_Session, {sym_EOF}, {sym_recover});
    return a;
}

// A derived state for messages: the shortest way of symbols to it from the start, and its
// kernel items, where items that differ only in the symbol after the dot share one line, e.g.
// "after Session Formula AND Formula: Formula -> Formula AND Formula . ;
// Formula -> Formula . AND|OR|IMP|EQUIV Formula".
std::string describe(std::size_t d) {
    const lalr::automaton& a = derived();
    static const std::vector<std::vector<symboltype>> paths = [&a] {
        std::vector<std::vector<symboltype>> p(a.states().size());
        std::vector<bool> seen(a.states().size());
        std::vector<std::size_t> queue = {0};
        seen[0] = true;
        for (std::size_t k = 0; k < queue.size(); ++k)
            for (const auto& [x, target] : a.states()[queue[k]].transitions)
                if (!seen[target]) {
                    seen[target] = true;
                    p[target] = p[queue[k]];
                    p[target].push_back(x);
                    queue.push_back(target);
                }
        return p;
    }();
    std::string out = "after";
    for (symboltype x : paths.at(d))
        out += " " + name(x);
    if (paths.at(d).empty()) out += " nothing";
    out += ":";

    // (left side, dot, right side without the symbol after the dot) -> those symbols
    std::map<std::tuple<symboltype, std::size_t, std::vector<symboltype>>, std::vector<symboltype>>
        groups;
    std::vector<std::tuple<symboltype, std::size_t, std::vector<symboltype>>> order;
    for (const lalr::item& i : a.states().at(d).kernel) {
        const lalr::rule& r = a.rules()[i.rule];
        std::vector<symboltype> rest = r.rhs;
        std::optional<symboltype> next;
        if (i.dot < rest.size()) {
            next = rest[i.dot];
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i.dot));
        }
        auto key = std::make_tuple(r.lhs, i.dot, rest);
        if (!groups.contains(key)) order.push_back(key);
        auto& g = groups[key];
        if (next) g.push_back(*next);
    }
    bool first = true;
    for (const auto& key : order) {
        const auto& [lhs, dot, rest] = key;
        out += first ? " " : "; ";
        first = false;
        out += name(lhs) + " ->";
        for (std::size_t k = 0; k <= rest.size(); ++k) {
            if (k == dot) {
                out += " .";
                const auto& after = groups.at(key);
                for (std::size_t j = 0; j < after.size(); ++j)
                    out += (j == 0 ? " " : "|") + name(after[j]);
            }
            if (k < rest.size()) out += " " + name(rest[k]);
        }
    }
    return "[" + out + "]";
}

// The stored `shifts`, grouped by state.
std::map<std::size_t, std::map<symboltype, std::size_t>> storedshifts() {
    std::map<std::size_t, std::map<symboltype, std::size_t>> byState;
    for (const auto& [key, target] : parser::shifts)
        byState[key.state][key.type] = target;
    return byState;
}

// The stored entries in the order of state and symbol type, so that messages come in order.
struct keyless {
    bool operator()(const parser::statesymbol& a, const parser::statesymbol& b) const {
        return std::pair(a.state, a.type) < std::pair(b.state, b.type);
    }
};

std::map<parser::statesymbol, std::size_t, keyless> sortedshifts() {
    return {parser::shifts.begin(), parser::shifts.end()};
}

std::map<parser::statesymbol, std::vector<std::size_t>, keyless> sortedreductions() {
    return {parser::reductions.begin(), parser::reductions.end()};
}

// Derived states matched with stored ones, and what stood in the way.
struct matching {
    std::map<std::size_t, std::size_t> tostored;  // derived -> stored
    std::map<std::size_t, std::size_t> toderived; // stored -> derived
    std::map<std::size_t, std::string> via;       // stored -> the entry that matched it
    std::vector<std::string> problems;

    std::optional<std::size_t> stored(std::size_t d) const {
        auto it = tostored.find(d);
        if (it == tostored.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::size_t> derived(std::size_t s) const {
        auto it = toderived.find(s);
        if (it == toderived.end()) return std::nullopt;
        return it->second;
    }
};

std::string entry(const char* table, std::size_t s, symboltype x) {
    return std::string(table) + "(" + std::to_string(s) + ", " + name(x) + ")";
}

// Breadth-first from the start states: a transition of a matched pair must lead to a matched
// pair, or to two states not yet matched, which then become one.
matching matchstates() {
    const auto& states = derived().states();
    const auto table = storedshifts();
    matching m;
    m.tostored[0] = 0;
    m.toderived[0] = 0;
    m.via[0] = "the start";
    std::vector<std::pair<std::size_t, std::size_t>> queue = {{0, 0}};
    for (std::size_t k = 0; k < queue.size(); ++k) {
        const auto [d, s] = queue[k];
        auto row = table.find(s);
        for (const auto& [x, dtarget] : states[d].transitions) {
            const std::string e = entry("shifts", s, x);
            if (row == table.end() || !row->second.contains(x)) {
                m.problems.push_back(e + " is missing; state " + std::to_string(s) + " is " +
                                     describe(d) + ", the target would be " + describe(dtarget));
                continue;
            }
            std::size_t starget = row->second.at(x);
            if (auto known = m.stored(dtarget)) {
                if (*known != starget)
                    m.problems.push_back(e + " = " + std::to_string(starget) + ", expected " +
                                         std::to_string(*known) + " " + describe(dtarget) +
                                         " (matched by " + m.via.at(*known) + ")");
            } else if (auto other = m.derived(starget)) {
                m.problems.push_back(e + " = " + std::to_string(starget) + ", but state " +
                                     std::to_string(starget) + " is " + describe(*other) +
                                     " (matched by " + m.via.at(starget) + "), the target of " + e +
                                     " should be " + describe(dtarget));
            } else {
                m.tostored[dtarget] = starget;
                m.toderived[starget] = dtarget;
                m.via[starget] = e;
                queue.emplace_back(dtarget, starget);
            }
        }
    }
    return m;
}

const matching& matched() {
    static const matching m = matchstates();
    return m;
}

// The tests that speak of stored state numbers need the complete matching. The comparisons of
// entries run on whatever could be matched, so that one slip shows up as the entry it is.
#define REQUIRE_COMPLETE_MATCHING()                                                                \
    do {                                                                                           \
        ASSERT_EQ(derived().states().size(), numberofstates);                                      \
        ASSERT_TRUE(matched().problems.empty()) << "the states could not be matched";              \
        ASSERT_EQ(matched().tostored.size(), numberofstates);                                      \
        ASSERT_EQ(matched().toderived.size(), numberofstates);                                     \
    } while (false)

TEST(DerivedAutomaton, GrammarAndStates) {
    const lalr::automaton& a = derived();
    EXPECT_EQ(a.rules().size(), 29u);
    std::set<symboltype> nonterminals;
    for (const lalr::rule& r : a.rules())
        nonterminals.insert(r.lhs);
    EXPECT_EQ(nonterminals,
              (std::set<symboltype>{sym_Session, sym_Command, sym_Formula, sym_Var, sym_Index}));
    EXPECT_EQ(a.states().size(), numberofstates);

    // Every state but the start state is entered on one symbol only.
    EXPECT_TRUE(a.states()[0].enteredon.empty());
    for (std::size_t d = 1; d < a.states().size(); ++d)
        EXPECT_EQ(a.states()[d].enteredon.size(), 1u)
            << "state " << describe(d) << " is entered on " << names(a.states()[d].enteredon);

    // No lookahead set holds anything but terminals.
    for (std::size_t d = 0; d < a.states().size(); ++d)
        for (std::size_t r : a.states()[d].completed)
            for (symboltype t : a.lookahead(d, r))
                EXPECT_FALSE(a.isnonterminal(t) || a.isshiftonly(t))
                    << describe(d) << " rule " << r << ": " << name(t);

    std::map<char, std::size_t> kinds;
    for (const lalr::state& st : a.states())
        ++kinds[st.kind];
    EXPECT_EQ(kinds, (std::map<char, std::size_t>{{'T', 17}, {'D', 2}, {'H', 12}, {'N', 33}}));

    // A list in `reductions` holds exactly one rule.
    for (std::size_t d = 0; d < a.states().size(); ++d)
        for (const auto& [t, list] : a.states()[d].reductions)
            EXPECT_EQ(list.size(), 1u) << describe(d) << " on " << name(t) << ": " << rules(list);
}

TEST(Tables, StatesMatchOneToOne) {
    ASSERT_EQ(derived().states().size(), numberofstates);
    ASSERT_EQ(parser::reductioninfo.size(), numberofstates);
    const matching& m = matched();
    for (const std::string& p : m.problems)
        ADD_FAILURE() << p;
    for (std::size_t d = 0; d < numberofstates; ++d)
        EXPECT_TRUE(m.stored(d)) << "no stored state is reached as " << describe(d);
    for (std::size_t s = 0; s < numberofstates; ++s)
        EXPECT_TRUE(m.derived(s)) << "stored state " << s << " is not reached from state 0";
    for (const auto& [s, d] : m.toderived)
        EXPECT_LT(s, numberofstates) << "stored state " << s << " " << describe(d);
}

TEST(Tables, EveryDerivedTransitionIsStored) {
    ASSERT_EQ(derived().states().size(), numberofstates);
    const matching& m = matched();
    const auto& states = derived().states();
    for (std::size_t d = 0; d < states.size(); ++d) {
        auto s = m.stored(d);
        if (!s) continue; // reported by StatesMatchOneToOne
        for (const auto& [x, dtarget] : states[d].transitions) {
            auto it = parser::shifts.find(parser::statesymbol(*s, x));
            auto expected = m.stored(dtarget);
            std::string want =
                (expected ? std::to_string(*expected) + " " : "") + describe(dtarget);
            if (it == parser::shifts.end())
                ADD_FAILURE() << entry("shifts", *s, x) << " is missing, expected " << want;
            else if (!expected || it->second != *expected)
                ADD_FAILURE() << entry("shifts", *s, x) << " = " << it->second << ", expected "
                              << want;
        }
    }
}

TEST(Tables, EveryStoredShiftIsDerived) {
    ASSERT_EQ(derived().states().size(), numberofstates);
    const matching& m = matched();
    const auto& states = derived().states();
    for (const auto& [key, target] : sortedshifts()) {
        const std::string e = entry("shifts", key.state, key.type) + " = " + std::to_string(target);
        auto d = m.derived(key.state);
        if (!d) {
            ADD_FAILURE() << e << ": state " << key.state << " is not matched";
            continue;
        }
        const auto& transitions = states[*d].transitions;
        auto it = transitions.find(key.type);
        if (it == transitions.end())
            ADD_FAILURE() << e << " should not be there: state " << key.state << " is "
                          << describe(*d) << ", which has no transition on " << name(key.type);
        else if (m.stored(it->second) != target)
            ADD_FAILURE() << e << ", expected the state " << describe(it->second);
    }
}

TEST(Tables, NumberOfShifts) {
    const lalr::automaton& a = derived();
    std::size_t terminals = 0, recovers = 0, gotos = 0;
    std::map<symboltype, std::size_t> bynonterminal;
    for (const auto& [key, target] : parser::shifts) {
        if (a.isshiftonly(key.type))
            ++recovers;
        else if (a.isnonterminal(key.type))
            ++gotos, ++bynonterminal[key.type];
        else
            ++terminals;
    }
    EXPECT_EQ(parser::shifts.size(), 290u);
    EXPECT_EQ(terminals, 247u);
    EXPECT_EQ(recovers, 5u);
    EXPECT_EQ(gotos, 38u);
    EXPECT_EQ(
        bynonterminal,
        (std::map<symboltype, std::size_t>{
            {sym_Var, 16}, {sym_Formula, 16}, {sym_Index, 4}, {sym_Session, 1}, {sym_Command, 1}}));

    // The same counts in the derived automaton.
    std::size_t derivedtotal = 0;
    for (const lalr::state& st : a.states())
        derivedtotal += st.transitions.size();
    EXPECT_EQ(derivedtotal, 290u);
}

TEST(Tables, ReductionInfo) {
    ASSERT_EQ(derived().states().size(), numberofstates);
    ASSERT_EQ(parser::reductioninfo.size(), numberofstates);
    const auto& states = derived().states();
    for (std::size_t s = 0; s < numberofstates; ++s) {
        auto d = matched().derived(s);
        if (!d) continue; // reported by StatesMatchOneToOne
        const auto [kind, rule] = parser::reductioninfo[s];
        const lalr::state& st = states[*d];
        if (kind != st.kind || rule != st.storedrule)
            ADD_FAILURE() << "reductioninfo[" << s << "] = ('" << kind << "', " << rule
                          << "), expected ('" << st.kind << "', " << st.storedrule
                          << "); completed rules " << rules(st.completed) << ", "
                          << st.transitions.size() << " transitions, " << describe(*d);
    }
}

TEST(Tables, EveryDerivedReductionIsStored) {
    ASSERT_EQ(derived().states().size(), numberofstates);
    const auto& states = derived().states();
    for (std::size_t d = 0; d < states.size(); ++d) {
        auto s = matched().stored(d);
        if (!s) continue; // reported by StatesMatchOneToOne
        for (const auto& [t, list] : states[d].reductions) {
            auto it = parser::reductions.find(parser::statesymbol(*s, t));
            if (it == parser::reductions.end())
                ADD_FAILURE() << entry("reductions", *s, t) << " is missing, expected "
                              << rules(list) << "; state " << *s << " is " << describe(d);
            else
                EXPECT_EQ(it->second, list) << entry("reductions", *s, t) << " = "
                                            << rules(it->second) << ", expected " << rules(list);
        }
    }
}

TEST(Tables, EveryStoredReductionIsDerived) {
    ASSERT_EQ(derived().states().size(), numberofstates);
    const auto& states = derived().states();
    for (const auto& [key, list] : sortedreductions()) {
        const std::string e = entry("reductions", key.state, key.type) + " = " + rules(list);
        auto d = matched().derived(key.state);
        if (!d) {
            ADD_FAILURE() << e << ": state " << key.state << " is not matched";
            continue;
        }
        const lalr::state& st = states[*d];
        auto it = st.reductions.find(key.type);
        if (it == st.reductions.end())
            ADD_FAILURE() << e << " should not be there: state " << key.state << " is of kind "
                          << st.kind << ", completed rules " << rules(st.completed) << ", "
                          << describe(*d);
        else
            EXPECT_EQ(list, it->second) << e << ", expected " << rules(it->second);
    }
}

TEST(Tables, StartSymbolsAndErrorMessages) {
    ASSERT_EQ(parser::startsymbols.size(), 1u);
    auto it = parser::startsymbols.find(sym_Session);
    ASSERT_NE(it, parser::startsymbols.end()) << "no entry for Session";
    EXPECT_EQ(it->second.first, 0u);
    EXPECT_EQ(std::set<symboltype>(it->second.second.begin(), it->second.second.end()),
              std::set<symboltype>{sym_EOF})
        << "stored terminators " << names(it->second.second);
    EXPECT_TRUE(parser::errormessages.empty());
}

// The shift-reduce conflicts the tables keep for the conditions to settle.
TEST(Tables, ConflictsOnlyOnBinaryOperators) {
    REQUIRE_COMPLETE_MATCHING();
    const lalr::automaton& a = derived();
    std::set<std::size_t> conflictstates;
    std::set<symboltype> conflictsymbols;
    std::set<std::size_t> conflictrules;
    for (std::size_t d = 0; d < a.states().size(); ++d) {
        auto c = a.conflicts(d);
        if (c.empty()) continue;
        std::size_t s = *matched().stored(d);
        conflictstates.insert(s);
        conflictsymbols.insert(c.begin(), c.end());
        conflictrules.insert(a.states()[d].completed.begin(), a.states()[d].completed.end());
        EXPECT_EQ(a.states()[d].kind, 'H') << "state " << s << " " << describe(d);
        // Both sides of each conflict are in the tables.
        for (symboltype t : c) {
            EXPECT_TRUE(parser::shifts.contains(parser::statesymbol(s, t)))
                << "state " << s << " on " << name(t);
            EXPECT_TRUE(parser::reductions.contains(parser::statesymbol(s, t)))
                << "state " << s << " on " << name(t);
        }
    }
    EXPECT_EQ(conflictsymbols, binaryoperators) << names(conflictsymbols);
    EXPECT_EQ(conflictstates, (std::set<std::size_t>{20, 31, 37, 47, 48, 49, 50, 51, 54, 59, 63}));
    EXPECT_EQ(conflictrules, (std::set<std::size_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
}

TEST(Tables, OnlyState32HasTwoCompletedRules) {
    REQUIRE_COMPLETE_MATCHING();
    const lalr::automaton& a = derived();
    for (std::size_t d = 0; d < a.states().size(); ++d) {
        std::size_t s = *matched().stored(d);
        const auto& completed = a.states()[d].completed;
        if (s == 32) {
            ASSERT_EQ(completed, (std::vector<std::size_t>{26, 27})) << describe(d);
            auto var = a.lookahead(d, 26), index = a.lookahead(d, 27);
            EXPECT_EQ(var, followformula) << names(var);
            EXPECT_EQ(index, formulastart) << names(index);
            for (symboltype t : var)
                EXPECT_FALSE(index.contains(t)) << name(t) << " follows both rules";
        } else {
            EXPECT_LE(completed.size(), 1u)
                << "state " << s << " " << describe(d) << " completes " << rules(completed);
        }
    }
}

// Where the tables keep lookahead sets, they are those of the grammar.
TEST(Tables, StoredLookaheadSets) {
    REQUIRE_COMPLETE_MATCHING();
    const lalr::automaton& a = derived();
    std::set<std::size_t> hstates;
    for (std::size_t d = 0; d < a.states().size(); ++d) {
        if (a.states()[d].kind != 'H') continue;
        std::size_t s = *matched().stored(d);
        hstates.insert(s);
        for (std::size_t r : a.states()[d].completed) {
            auto la = a.lookahead(d, r);
            EXPECT_EQ(la, r == 27 ? formulastart : followformula)
                << "state " << s << " rule " << r << ": " << names(la);
        }
    }
    EXPECT_EQ(hstates, (std::set<std::size_t>{20, 31, 32, 37, 47, 48, 49, 50, 51, 54, 59, 63}));
}

// States are numbered breadth-first: expanding the states in increasing order, the states first
// reached from one state get the next free numbers.
TEST(Tables, BreadthFirstNumbering) {
    const auto table = storedshifts();
    std::set<std::size_t> reached = {0};
    std::size_t next = 1;
    for (std::size_t s = 0; s < numberofstates; ++s) {
        std::set<std::size_t> fresh;
        if (auto row = table.find(s); row != table.end())
            for (const auto& [x, target] : row->second)
                if (!reached.contains(target)) fresh.insert(target);
        std::set<std::size_t> expected;
        for (std::size_t k = 0; k < fresh.size(); ++k)
            expected.insert(next + k);
        std::ostringstream got;
        for (std::size_t t : fresh)
            got << " " << t;
        EXPECT_EQ(fresh, expected) << "states first reached from state " << s << ":" << got.str()
                                   << ", expected the numbers from " << next;
        reached.insert(fresh.begin(), fresh.end());
        next += fresh.size();
    }
    EXPECT_EQ(next, numberofstates);
}

std::size_t expectedhash(std::size_t state, symboltype type) {
    std::uint64_t t = static_cast<std::uint64_t>(type);
    std::uint64_t x = static_cast<std::uint64_t>(state) + 41 * t + t * t;
    return static_cast<std::size_t>(x ^ (x >> 7));
}

TEST(StateSymbol, Hash) {
    parser::statesymbol::hash h;
    EXPECT_EQ(h(parser::statesymbol(0, sym_Session)), 86u);
    EXPECT_EQ(h(parser::statesymbol(1, sym_Command)), 2115u);
    EXPECT_EQ(h(parser::statesymbol(32, sym_ID)), 312u);
    std::size_t wrong = 0;
    for (std::size_t s = 0; s < numberofstates; ++s)
        for (int t = 0; t < number_of_symboltypes; ++t) {
            auto type = static_cast<symboltype>(t);
            std::size_t got = h(parser::statesymbol(s, type)), want = expectedhash(s, type);
            if (got != want && ++wrong <= 5)
                ADD_FAILURE() << "hash(" << s << ", " << name(type) << ") = " << got
                              << ", expected " << want;
        }
    EXPECT_EQ(wrong, 0u) << "keys with a wrong hash";
}

TEST(StateSymbol, Equality) {
    parser::statesymbol::equal_to eq;
    EXPECT_TRUE(eq(parser::statesymbol(5, sym_AND), parser::statesymbol(5, sym_AND)));
    EXPECT_FALSE(eq(parser::statesymbol(5, sym_AND), parser::statesymbol(6, sym_AND)));
    EXPECT_FALSE(eq(parser::statesymbol(5, sym_AND), parser::statesymbol(5, sym_OR)));
}

} // namespace
