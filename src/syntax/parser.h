#ifndef MODALREPL_PARSER_H
#define MODALREPL_PARSER_H

#include "../formulas/form.h"
#include "errorreport.h"
#include "grammar.h"
#include "symbol.h"
#include "tokenizer.h"
#include "varstore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace modal {

class deepstack;   // deepstack.h
class plannedstep; // plannedstep.h

// Table-driven LR parser. The tables keep the shift/reduce conflicts of the binary operators;
// the conditions of rules 10 to 20 settle them at run time.
//
// Use: make a tokenizer over a filereader of the input, a varstore<form> for the
// meta-variables and a parser over both with the stream for its output; set tracelevel (0 to
// 3), onerror (each error with its line and column), onecho or oncommand if wanted; then call
// parse(sym_Session), which reads commands until the input ends, `#` or a RETURN, and returns
// the symbol the parse produced. To parse again on the same input, reset() and parse.
//
//     std::istringstream in("p & [a]q;");
//     std::ostringstream echoes;
//     varstore<form> store;
//     tokenizer tok(filereader(&in, "example"));
//     parser p(tok, store, echoes);
//     symbol result = p.parse(sym_Session); // echoes: "    formula: &( p, [ a ]( q ) )\n"
//
// The stacks and the tables are public for tests and traces; a caller needs only what is named
// here.
class parser {
  public:
    struct statesymbol {
        std::size_t state;
        symboltype type;

        statesymbol(std::size_t s, symboltype t) : state(s), type(t) {}

        struct hash {
            std::size_t operator()(const statesymbol& s) const;
        };
        struct equal_to {
            bool operator()(const statesymbol& a, const statesymbol& b) const {
                return a.state == b.state && a.type == b.type;
            }
        };
    };

    struct expectation {
        struct seenonstack {
            std::unordered_set<symboltype> symbols;
            std::size_t maxskip;
        };
        std::vector<seenonstack> pattern;
        std::string message;
    };

    using symbolset = std::unordered_set<symboltype>;

    static std::unordered_map<symboltype, std::pair<std::size_t, symbolset>> startsymbols;
    static std::vector<std::pair<char, std::size_t>> reductioninfo;
    static std::unordered_map<statesymbol, std::size_t, statesymbol::hash, statesymbol::equal_to>
        shifts;
    static std::unordered_map<statesymbol, std::vector<std::size_t>, statesymbol::hash,
                              statesymbol::equal_to>
        reductions;
    static std::vector<expectation> errormessages;

    // The top of the stacks, which the parse works on; the rest lies in a deep part below.
    std::vector<std::size_t> statestack;
    std::vector<symbol> symbolstack;
    std::optional<symbol> lookahead;
    bool stop = false;
    std::uint16_t tracelevel = 0;
    std::uint16_t checkattributes = 0;
    std::uint16_t checkmovable = 0;
    std::uint32_t sincelasterror = 99999999;
    std::uint32_t patience = 100;
    std::uint32_t errordistance = 3;
    tokenizer& tok;
    varstore<form>& store;
    // Where echoes, traces and the default error lines go.
    std::ostream& out;
    // Called for every error report, quiet ones included, in place of the default report,
    // which prints a syntax error's message unless it is quiet.
    std::function<void(const errorreport&)> onerror;
    // Whether a syntax error's report says where the parse stood (errorreport::context), for
    // a caller that words the message itself.
    bool describeerrors = false;
    // Called with the formula of each command that echoes one, right after its echo;
    // `returned` for RETURN f;. Only a caller that shows more than the echo needs it.
    std::function<void(const form& f, bool returned)> onecho;

    // A finished command, as handed to oncommand.
    struct command {
        enum class kind {
            echo,       // f;
            returning,  // RETURN f; the parse stops after it
            assignment, // $name = f;
            skipped     // what error recovery skipped up to a ;
        };
        kind what;
        // The command's formula, which the handler may take; null for a skipped command.
        form* formula;
        // The meta-variable of an assignment, with its $.
        std::string_view name;
    };
    // For a front end that writes formulas its own way: when set, every finished command is
    // handed to it, and the parser itself neither prints an echo or a RETURN nor stores an
    // assignment (so onecho is not called either). Unlike onecho, it also learns of the
    // commands that print nothing, which tells it where each command ends.
    std::function<void(const command&)> oncommand;

    parser(tokenizer& tok, varstore<form>& store, std::ostream& out = std::cout);
    ~parser();

    // How many symbols the top of the stacks holds before all but a few of them go to the deep
    // part; tests make it small, so that the stacks move between the two parts all the time. Only
    // while the stacks are empty.
    void settopsize(std::size_t symbols);

    symbol& topsymbol(std::size_t i) { return symbolstack[symbolstack.size() - i]; }
    bool haslookahead() const { return lookahead.has_value(); }
    const symbol& getlookahead() const { return lookahead.value(); }
    void ensurelookahead() {
        if (!lookahead) lookahead.emplace(nexttoken{tok});
    }
    void resetlookahead() { lookahead.reset(); }
    void reset();
    void print(std::ostream& os) const;

    symbol parse(symboltype start);
    void reduce(symboltype lhs, attribute&& value, std::size_t length);

    void syntaxerror();
    // The one way out for every error report.
    void report(const errorreport& e);
    std::size_t match(const expectation& e) const;
    static symbol recover_symbol() { return symbol(sym_recover); }

    std::int16_t cond10() const;
    std::int16_t cond11() const;
    std::int16_t cond12() const;
    std::int16_t cond13() const;
    std::int16_t cond14() const;
    std::int16_t cond15() const;
    std::int16_t cond16() const;
    std::int16_t cond17() const;
    std::int16_t cond18() const;
    std::int16_t cond19() const;
    std::int16_t cond20() const;

    form body2();
    form body3();
    form body4();
    form body5();
    form body6();
    form body7();
    form body8();
    form body9();
    form body10();
    form body11();
    form body12();
    form body13();
    form body14();
    form body15();
    form body16();
    form body17();
    form body18();
    form body19();
    form body20();
    form body21();
    form body22();
    form body23();
    form body24();
    form body25();
    std::string& body26();
    agent body27();
    agent body28();

  private:
    // Takes single steps for the test of the plan against the general loop.
    friend struct planprobe;
    // Listens to the actions as they run, for the test that traced and untraced parses run the
    // same ones.
    friend struct actionprobe;

    // The plan and the rest of the stacks below their top (parser.cpp), which the front ends
    // need not see. Positions in the whole stacks are counted from the bottom of the deep part.
    struct engine;
    std::unique_ptr<engine> inner;
    deepstack& deep() const;
    // The whole stacks, through both parts.
    std::size_t states() const;
    std::size_t symbols() const;
    std::size_t stateat(std::size_t k) const;
    symboltype typeat(std::size_t k) const;

    // Called with the number of each rule whose action runs, in the order they run; tests set
    // it through actionprobe.
    std::function<void(std::size_t rule)> onaction;

    // What one step of the general loop did.
    struct steptaken {
        enum { shifted, reduced, neither } what;
        std::size_t number; // the target of a shift, the rule of a reduction
    };
    // One step of the general loop in the state on top of the stack, which reads a lookahead
    // first unless the state reduces without one. Every parse takes it only where the plan
    // leaves the step to it; after `neither`, `parse` accepts or reports a syntax error.
    steptaken generalstep();

    // The plan that every parse follows: the first step in `state`, and the step in `state` once
    // a lookahead of type t is there.
    plannedstep plannedfirst(std::size_t state) const;
    plannedstep planned(std::size_t state, symboltype t) const;

    // The action of the commands that error recovery skipped (rules 5 to 7).
    form skippedcommand();

    // Converts to the tokenizer's next symbol, so that a symbol initialised from it can be the
    // very object that tokenizer::get returns instead of a moved copy.
    struct nexttoken {
        tokenizer& tok;
        operator symbol() const { return tok.get(); }
    };

    std::size_t nstates;
    // Whether the plan has a cell for (state, t).
    bool indexed(std::size_t state, symboltype t) const { return state < nstates && known(t); }
    // Bit t is set if some recovery point can go on with symbol type t, so that recovery
    // skips any other lookahead without searching the stack.
    std::uint64_t recoverfollow = 0;

    // What the tables offer in a state before a lookahead of some type: the shift candidate
    // (`nstates` for none) and the reduction candidates, in the order they are tried. The one
    // place that reads the states' kinds: the general loop takes its steps from it, and the
    // plan is made from it.
    struct offer {
        std::size_t shift;
        const std::size_t* rules;
        std::size_t nrules;
        bool recognised; // whether the state's kind is one of the four
    };
    offer offered(std::size_t state, symboltype t) const;
    // What the tables offer in `state` before the lookahead that the parser has, told by a
    // trace at level 3 as the general loop tells it; throws if the state's kind is unknown.
    offer describedoffer(std::size_t state) const;
    // The candidate that reduces, the first whose condition allows (`o.nrules` if none); a
    // negative condition takes the shift away.
    std::size_t choose(offer& o) const;

    // What a parse does at each elementary step besides the step (parser.cpp): nothing for an
    // untraced one, so that its calls compile away; the trace and the checks of attributes
    // otherwise.
    struct quiet;
    struct recording;
    struct watching;
    bool watched() const { return tracelevel > 0 || checkattributes > 0; }

    // The plan is made from `offered` once per state and symbol type.
    void planplainsteps();
    plannedstep plainstep(std::size_t state, symboltype t);
    // Follows the plan until a step needs the general loop or the parse is to stop.
    template <typename Hook> void runplan();

    // The target of (state, t) in `shifts`, or `nstates` if there is none.
    std::size_t shiftto(std::size_t state, symboltype t) const;
    // Where `lhs` leads from the state at position `below` of the state stack.
    [[gnu::always_inline]] inline std::size_t gototarget(symboltype lhs, std::size_t below) const;
    [[gnu::always_inline]] inline void popstacks(std::size_t length);
    // The top holds up to `topsize` symbols. When it is full, all but its top `kept()` go to
    // the deep part, and they come back half a top at a time when a reduction finds it low:
    // below `lowest` states, the longest right-hand side with the state below it, which an
    // action and its goto read.
    std::size_t topsize = 4096;
    static constexpr std::size_t lowest = grammar::longestrule + 1;
    std::size_t kept() const { return std::min<std::size_t>(64, topsize / 2); }
    // `lowest` while the deep part holds anything, 0 while it is empty, so that a shallow parse
    // never refills.
    std::size_t lowmark = 0;
    // The one push of a symbol. Whether the top's symbols fill their room is the test that the
    // push makes anyway; the room grows to `topsize` before anything spills.
    template <typename... A> symbol& pushsymbol(A&&... a) {
        if (symbolstack.size() == symbolstack.capacity()) [[unlikely]]
            spill();
        return symbolstack.emplace_back(std::forward<A>(a)...);
    }
    // The end of every shift, once the shifted symbol is on top.
    void shifted(std::size_t target) {
        statestack.push_back(target);
        countsymbol();
    }
    // Before a reduction: the action and the goto read the right-hand side and the state below
    // it.
    void readytoreduce() {
        if (statestack.size() < lowmark) [[unlikely]]
            refill();
    }
    // The room that the top starts with.
    static constexpr std::size_t shallowtop = 64;
    void reservetop(std::size_t n);
    void spill();
    void refill();
    // Pops states with their symbols until the whole stack holds n states.
    void cutto(std::size_t n);
    void tracereduction(symboltype lhs, std::size_t length) const;
    // The action of a rule, by its number: what its left-hand side is to carry.
    template <typename Hook, std::size_t rule>
    [[gnu::always_inline]] inline decltype(auto) action();
    // The one reduction, which `reduce` and every rule take (see parser.cpp).
    template <typename Length, typename T>
    [[gnu::always_inline]] inline void replace(symboltype lhs, Length length, T&& value);
    template <typename Hook, std::size_t rule> [[gnu::always_inline]] inline void apply();
    // The actions of Var -> ID and, for a Formula, Formula -> Var on the ID on top, where the
    // plan takes their reductions as part of one step.
    template <typename Hook> [[gnu::always_inline]] inline void actonid(bool formula);
    // Where _recover_ leads from `state`, or `nstates` if `state` is no recovery point.
    std::size_t recovertarget(std::size_t state) const;
    // Where `t` leads after _recover_ has been shifted into `state`, or `nstates`.
    std::size_t shiftafterrecover(std::size_t state, symboltype t) const;
    // The condition of `rule` on the current lookahead; 1 for a rule without one.
    std::int16_t condition(std::size_t rule) const;
    // Reduces `rule` without asking its condition.
    template <typename Hook> void applyrule(std::size_t rule);
    // Shifts the lookahead, as a trace tells it.
    void shift(std::size_t target);
    void pushlookahead(std::size_t target);
    // One symbol more since the last error; the count stops short of its overflow.
    void countsymbol() {
        if (sincelasterror <= 99999998) ++sincelasterror;
    }
    bool recover(const symbolset& terminators);
    // Where the parse stands at a syntax error.
    errorreport::standing errorstanding() const;
};

std::ostream& operator<<(std::ostream& out, const parser& p);

} // namespace modal

#endif
