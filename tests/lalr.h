// A small LALR(1) automaton builder for the table test: LR(0) item sets by closure and goto,
// lookaheads of every item by propagation to a fixed point, and the state kinds the engine
// expects in `reductioninfo`. It knows nothing of the stored tables.

#ifndef MODALREPL_TESTS_LALR_H
#define MODALREPL_TESTS_LALR_H

#include "syntax/symbol.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace lalr {

// The builder speaks of the library's symbol types throughout.
using namespace modal;

struct rule {
    symboltype lhs;
    std::vector<symboltype> rhs;
};

struct item {
    std::size_t rule;
    std::size_t dot;
    auto operator<=>(const item&) const = default;
};

using symbolset = std::set<symboltype>;

struct state {
    std::set<item> kernel;
    std::vector<item> items; // the closure of the kernel, kernel first
    std::map<symboltype, std::size_t> transitions;
    std::map<item, symbolset> lookaheads; // for every item of `items`
    std::set<symboltype> enteredon;       // the symbols of all transitions into this state

    // Filled in by `automaton::classify`.
    std::vector<std::size_t> completed; // completed rules, in increasing order
    char kind = '?';
    std::size_t storedrule = 0;
    std::map<symboltype, std::vector<std::size_t>> reductions; // only for kind 'H'
};

class automaton {
  public:
    // `shiftonly` holds symbols that may be shifted but are never read as a lookahead (they are
    // left out of every lookahead set). The start symbol's rules make state 0; there is no extra
    // rule.
    automaton(std::vector<rule> rules, symboltype start, symbolset terminators,
              symbolset shiftonly = {})
        : rules_(std::move(rules)), start_(start), shiftonly_(std::move(shiftonly)) {
        for (const rule& r : rules_)
            nonterminals_.insert(r.lhs);
        if (!nonterminals_.contains(start_)) throw std::logic_error("start symbol has no rule");
        computefirst();
        buildstates();
        computelookaheads(terminators);
        classify();
    }

    const std::vector<rule>& rules() const { return rules_; }
    const std::vector<state>& states() const { return states_; }
    bool isnonterminal(symboltype t) const { return nonterminals_.contains(t); }
    bool isshiftonly(symboltype t) const { return shiftonly_.contains(t); }

    // The lookahead set of rule `r`, completed in state `s` (terminals only).
    symbolset lookahead(std::size_t s, std::size_t r) const {
        symbolset result;
        auto it = states_.at(s).lookaheads.find(item{r, rules_.at(r).rhs.size()});
        if (it == states_.at(s).lookaheads.end()) return result;
        for (symboltype t : it->second)
            if (!shiftonly_.contains(t)) result.insert(t);
        return result;
    }

    // The terminals of a state's transitions that are also in the lookahead set of one of its
    // completed rules.
    symbolset conflicts(std::size_t s) const {
        symbolset result;
        for (std::size_t r : states_.at(s).completed)
            for (symboltype t : lookahead(s, r))
                if (states_[s].transitions.contains(t)) result.insert(t);
        return result;
    }

  private:
    std::vector<rule> rules_;
    symboltype start_;
    symbolset shiftonly_;
    symbolset nonterminals_;
    std::map<symboltype, symbolset> first_;
    std::set<symboltype> nullable_;
    std::vector<state> states_;

    bool completeditem(const item& i) const { return i.dot == rules_[i.rule].rhs.size(); }

    void computefirst() {
        for (bool changed = true; changed;) {
            changed = false;
            for (const rule& r : rules_) {
                symbolset& f = first_[r.lhs];
                std::size_t before = f.size();
                bool allnullable = true;
                for (symboltype x : r.rhs) {
                    if (!nonterminals_.contains(x)) {
                        f.insert(x);
                        allnullable = false;
                        break;
                    }
                    f.insert(first_[x].begin(), first_[x].end());
                    if (!nullable_.contains(x)) {
                        allnullable = false;
                        break;
                    }
                }
                if (f.size() != before) changed = true;
                if (allnullable && nullable_.insert(r.lhs).second) changed = true;
            }
        }
    }

    // FIRST of the symbols after the dot and the symbol behind it, followed by `follow`.
    symbolset firstafter(const item& i, const symbolset& follow) const {
        symbolset result;
        const auto& rhs = rules_[i.rule].rhs;
        for (std::size_t k = i.dot + 1; k < rhs.size(); ++k) {
            symboltype x = rhs[k];
            if (!nonterminals_.contains(x)) {
                result.insert(x);
                return result;
            }
            const symbolset& f = first_.at(x);
            result.insert(f.begin(), f.end());
            if (!nullable_.contains(x)) return result;
        }
        result.insert(follow.begin(), follow.end());
        return result;
    }

    std::vector<item> closure(const std::set<item>& kernel) const {
        std::vector<item> items(kernel.begin(), kernel.end());
        std::set<item> seen(kernel.begin(), kernel.end());
        for (std::size_t k = 0; k < items.size(); ++k) {
            const item i = items[k];
            if (completeditem(i)) continue;
            symboltype x = rules_[i.rule].rhs[i.dot];
            if (!nonterminals_.contains(x)) continue;
            for (std::size_t r = 0; r < rules_.size(); ++r)
                if (rules_[r].lhs == x && seen.insert(item{r, 0}).second)
                    items.push_back(item{r, 0});
        }
        return items;
    }

    void addstate(const std::set<item>& kernel) {
        state st;
        st.kernel = kernel;
        st.items = closure(kernel);
        states_.push_back(std::move(st));
    }

    void buildstates() {
        std::map<std::set<item>, std::size_t> number;
        std::set<item> startkernel;
        for (std::size_t r = 0; r < rules_.size(); ++r)
            if (rules_[r].lhs == start_) startkernel.insert(item{r, 0});
        number.emplace(startkernel, 0);
        addstate(startkernel);
        for (std::size_t s = 0; s < states_.size(); ++s) {
            std::map<symboltype, std::set<item>> next;
            for (const item& i : states_[s].items)
                if (!completeditem(i)) next[rules_[i.rule].rhs[i.dot]].insert({i.rule, i.dot + 1});
            for (auto& [x, kernel] : next) {
                auto [it, isnew] = number.emplace(kernel, states_.size());
                if (isnew) addstate(kernel);
                states_[s].transitions[x] = it->second;
                states_[it->second].enteredon.insert(x);
            }
        }
    }

    // Lookaheads of all items, propagated until nothing changes: the start items get the start
    // symbol's terminators; a closure item B -> .g gets FIRST(b L) from each A -> a.Bb with L;
    // A -> aX.b in goto(s, X) gets the lookaheads of A -> a.Xb in s.
    void computelookaheads(const symbolset& terminators) {
        for (const item& i : states_[0].kernel)
            states_[0].lookaheads[i] = terminators;
        for (state& st : states_)
            for (const item& i : st.items)
                st.lookaheads[i];
        for (bool changed = true; changed;) {
            changed = false;
            auto add = [&changed](symbolset& into, const symbolset& from) {
                for (symboltype t : from)
                    if (into.insert(t).second) changed = true;
            };
            for (state& st : states_) {
                for (const item& i : st.items) {
                    if (completeditem(i)) continue;
                    const symbolset here = st.lookaheads.at(i);
                    symboltype x = rules_[i.rule].rhs[i.dot];
                    if (nonterminals_.contains(x)) {
                        symbolset f = firstafter(i, here);
                        for (std::size_t r = 0; r < rules_.size(); ++r)
                            if (rules_[r].lhs == x) add(st.lookaheads.at(item{r, 0}), f);
                    }
                    state& target = states_[st.transitions.at(x)];
                    add(target.lookaheads.at(item{i.rule, i.dot + 1}), here);
                }
            }
        }
    }

    // 'N': no completed rule; 'T': one completed rule and no transitions; 'D': one completed
    // rule whose lookaheads are no transitions; 'H': all other states, with one list of
    // candidates per lookahead terminal. 'H' and 'N' store rule 0.
    void classify() {
        for (std::size_t s = 0; s < states_.size(); ++s) {
            state& st = states_[s];
            for (const item& i : st.items)
                if (completeditem(i)) st.completed.push_back(i.rule);
            std::sort(st.completed.begin(), st.completed.end());
            if (st.completed.empty()) {
                st.kind = 'N';
            } else if (st.completed.size() == 1 && st.transitions.empty()) {
                st.kind = 'T';
                st.storedrule = st.completed[0];
            } else if (st.completed.size() == 1 && conflicts(s).empty()) {
                st.kind = 'D';
                st.storedrule = st.completed[0];
            } else {
                st.kind = 'H';
                for (std::size_t r : st.completed)
                    for (symboltype t : lookahead(s, r))
                        st.reductions[t].push_back(r);
            }
        }
    }
};

} // namespace lalr

#endif
