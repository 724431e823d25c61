#include "parser.h"

#include "../formulas/precedence.h"
#include "deepstack.h"
#include "densetable.h"
#include "grammar.h"
#include "plannedstep.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace modal {

// ---------------------------------------------------------------------------------------------
// The automaton. One row per state, in state order:
//   kind 'T': reduce `rule` without reading a lookahead (no shifts);
//   kind 'D': shift if (state, lookahead) is in `shifts`, otherwise reduce `rule`;
//   kind 'H': shift if (state, lookahead) is in `shifts`; the candidates in
//             `reductions[(state, lookahead)]` are tried first, their conditions deciding;
//   kind 'N': shift only.
// Gotos on nonterminals live in `shifts` next to the shifts of terminals.
namespace {

using edge = std::pair<symboltype, std::size_t>;

struct staterow {
    char kind;
    std::size_t rule;
    std::vector<edge> edges;
    std::vector<std::pair<symboltype, std::size_t>> candidates;
};

std::vector<edge> operator+(std::vector<edge> a, const std::vector<edge>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The eleven entries of every state in which a formula may begin.
const std::vector<edge> formulastarts = {{sym_ID, 16},       {sym_Var, 8},      {sym_NOT, 3},
                                         {sym_NNF, 7},       {sym_BOXSTART, 4}, {sym_CONST, 2},
                                         {sym_BOX, 14},      {sym_LEFTPAR, 17}, {sym_DIA, 10},
                                         {sym_DIASTART, 18}, {sym_METAVAR, 19}};

// The binary operators after a complete formula.
const std::vector<edge> operators = {{sym_AND, 27}, {sym_IMP, 29}, {sym_OR, 28}, {sym_EQUIV, 30}};

// What may follow a formula; a completed conditional rule is a candidate on each of these.
std::vector<std::pair<symboltype, std::size_t>> onfollow(std::size_t rule) {
    return {{sym_AND, rule}, {sym_SEMICOLON, rule}, {sym_IMP, rule},
            {sym_OR, rule},  {sym_RIGHTPAR, rule},  {sym_EQUIV, rule}};
}

std::vector<std::pair<symboltype, std::size_t>> state32candidates() {
    auto list = onfollow(26);
    for (symboltype t : {sym_ID, sym_NOT, sym_NNF, sym_BOXSTART, sym_CONST, sym_BOX, sym_LEFTPAR,
                         sym_DIA, sym_DIASTART, sym_METAVAR})
        list.emplace_back(t, 27);
    return list;
}

// After [] or <>: an index, or directly a formula.
std::vector<edge> aftermodality(std::size_t onformula, std::size_t onindex) {
    return {{sym_NUMBER, 22},  {sym_ID, 32},        {sym_Var, 8},       {sym_NOT, 3},
            {sym_NNF, 7},      {sym_BOXSTART, 4},   {sym_CONST, 2},     {sym_BOX, 14},
            {sym_LEFTPAR, 17}, {sym_DIA, 10},       {sym_DIASTART, 18}, {sym_Formula, onformula},
            {sym_METAVAR, 19}, {sym_Index, onindex}};
}

const std::vector<staterow>& automaton() {
    static const std::vector<staterow> rows = {
        /*  0 */ {'D', 1, {{sym_Session, 1}}, {}},
        /*  1 */
        {'N',
         0,
         {{sym_recover, 12},
          {sym_ID, 16},
          {sym_Var, 8},
          {sym_NOT, 3},
          {sym_NNF, 7},
          {sym_BOXSTART, 4},
          {sym_CONST, 2},
          {sym_BOX, 14},
          {sym_RETURN, 11},
          {sym_LEFTPAR, 17},
          {sym_DIA, 10},
          {sym_DIASTART, 18},
          {sym_RIGHTPAR, 13},
          {sym_Formula, 9},
          {sym_BOXEND, 15},
          {sym_METAVAR, 6},
          {sym_Command, 5}},
         {}},
        /*  2 */ {'T', 9, {}, {}},
        /*  3 */ {'N', 0, formulastarts + std::vector<edge>{{sym_Formula, 20}}, {}},
        /*  4 */ {'N', 0, {{sym_NUMBER, 22}, {sym_ID, 21}, {sym_Index, 23}}, {}},
        /*  5 */ {'T', 0, {}, {}},
        /*  6 */ {'D', 23, {{sym_BECOMES, 24}}, {}},
        /*  7 */ {'N', 0, {{sym_LEFTPAR, 25}}, {}},
        /*  8 */ {'T', 8, {}, {}},
        /*  9 */ {'N', 0, operators + std::vector<edge>{{sym_SEMICOLON, 26}}, {}},
        /* 10 */ {'N', 0, aftermodality(31, 33), {}},
        /* 11 */ {'N', 0, formulastarts + std::vector<edge>{{sym_Formula, 34}}, {}},
        /* 12 */ {'N', 0, {{sym_SEMICOLON, 35}}, {}},
        /* 13 */ {'N', 0, {{sym_recover, 36}}, {}},
        /* 14 */ {'N', 0, aftermodality(37, 38), {}},
        /* 15 */ {'N', 0, {{sym_recover, 39}}, {}},
        /* 16 */ {'T', 26, {}, {}},
        /* 17 */
        {'N', 0, formulastarts + std::vector<edge>{{sym_recover, 40}, {sym_Formula, 41}}, {}},
        /* 18 */ {'N', 0, {{sym_NUMBER, 22}, {sym_ID, 21}, {sym_Index, 42}}, {}},
        /* 19 */ {'T', 23, {}, {}},
        /* 20 */ {'H', 0, operators, onfollow(10)},
        /* 21 */ {'T', 27, {}, {}},
        /* 22 */ {'T', 28, {}, {}},
        /* 23 */ {'N', 0, {{sym_BOXEND, 43}}, {}},
        /* 24 */ {'N', 0, formulastarts + std::vector<edge>{{sym_Formula, 44}}, {}},
        /* 25 */
        {'N', 0, formulastarts + std::vector<edge>{{sym_recover, 45}, {sym_Formula, 46}}, {}},
        /* 26 */ {'T', 2, {}, {}},
        /* 27 */ {'N', 0, formulastarts + std::vector<edge>{{sym_Formula, 47}}, {}},
        /* 28 */ {'N', 0, formulastarts + std::vector<edge>{{sym_Formula, 48}}, {}},
        /* 29 */ {'N', 0, formulastarts + std::vector<edge>{{sym_Formula, 49}}, {}},
        /* 30 */ {'N', 0, formulastarts + std::vector<edge>{{sym_Formula, 50}}, {}},
        /* 31 */ {'H', 0, operators, onfollow(20)},
        /* 32 */ {'H', 0, {}, state32candidates()},
        /* 33 */ {'N', 0, formulastarts + std::vector<edge>{{sym_Formula, 51}}, {}},
        /* 34 */ {'N', 0, operators + std::vector<edge>{{sym_SEMICOLON, 52}}, {}},
        /* 35 */ {'T', 5, {}, {}},
        /* 36 */ {'N', 0, {{sym_SEMICOLON, 53}}, {}},
        /* 37 */ {'H', 0, operators, onfollow(19)},
        /* 38 */ {'N', 0, formulastarts + std::vector<edge>{{sym_Formula, 54}}, {}},
        /* 39 */ {'N', 0, {{sym_SEMICOLON, 55}}, {}},
        /* 40 */ {'N', 0, {{sym_RIGHTPAR, 56}}, {}},
        /* 41 */ {'N', 0, operators + std::vector<edge>{{sym_RIGHTPAR, 57}}, {}},
        /* 42 */ {'N', 0, {{sym_DIAEND, 58}}, {}},
        /* 43 */ {'N', 0, formulastarts + std::vector<edge>{{sym_Formula, 59}}, {}},
        /* 44 */ {'N', 0, operators + std::vector<edge>{{sym_SEMICOLON, 60}}, {}},
        /* 45 */ {'N', 0, {{sym_RIGHTPAR, 61}}, {}},
        /* 46 */ {'N', 0, operators + std::vector<edge>{{sym_RIGHTPAR, 62}}, {}},
        /* 47 */ {'H', 0, operators, onfollow(11)},
        /* 48 */ {'H', 0, operators, onfollow(12)},
        /* 49 */ {'H', 0, operators, onfollow(13)},
        /* 50 */ {'H', 0, operators, onfollow(14)},
        /* 51 */ {'H', 0, operators, onfollow(17)},
        /* 52 */ {'T', 3, {}, {}},
        /* 53 */ {'T', 6, {}, {}},
        /* 54 */ {'H', 0, operators, onfollow(15)},
        /* 55 */ {'T', 7, {}, {}},
        /* 56 */ {'T', 22, {}, {}},
        /* 57 */ {'T', 21, {}, {}},
        /* 58 */ {'N', 0, formulastarts + std::vector<edge>{{sym_Formula, 63}}, {}},
        /* 59 */ {'H', 0, operators, onfollow(16)},
        /* 60 */ {'T', 4, {}, {}},
        /* 61 */ {'T', 25, {}, {}},
        /* 62 */ {'T', 24, {}, {}},
        /* 63 */ {'H', 0, operators, onfollow(18)},
    };
    return rows;
}

} // namespace

std::unordered_map<symboltype, std::pair<std::size_t, parser::symbolset>> parser::startsymbols = {
    {sym_Session, {0, {sym_EOF}}}};

std::vector<std::pair<char, std::size_t>> parser::reductioninfo = [] {
    std::vector<std::pair<char, std::size_t>> info;
    for (const staterow& row : automaton())
        info.emplace_back(row.kind, row.rule);
    return info;
}();

std::unordered_map<parser::statesymbol, std::size_t, parser::statesymbol::hash,
                   parser::statesymbol::equal_to>
    parser::shifts = [] {
        std::unordered_map<statesymbol, std::size_t, statesymbol::hash, statesymbol::equal_to> map;
        const auto& rows = automaton();
        for (std::size_t s = 0; s < rows.size(); ++s)
            for (const edge& e : rows[s].edges)
                map.emplace(statesymbol(s, e.first), e.second);
        return map;
    }();

std::unordered_map<parser::statesymbol, std::vector<std::size_t>, parser::statesymbol::hash,
                   parser::statesymbol::equal_to>
    parser::reductions = [] {
        std::unordered_map<statesymbol, std::vector<std::size_t>, statesymbol::hash,
                           statesymbol::equal_to>
            map;
        const auto& rows = automaton();
        for (std::size_t s = 0; s < rows.size(); ++s)
            for (const auto& [type, rule] : rows[s].candidates)
                map[statesymbol(s, type)].push_back(rule);
        return map;
    }();

std::vector<parser::expectation> parser::errormessages;

std::size_t parser::statesymbol::hash::operator()(const statesymbol& s) const {
    std::uint64_t t = static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.type));
    std::uint64_t x = s.state + 41 * t + t * t;
    return x ^ (x >> 7);
}

namespace {

// The operator of a token.
constexpr logop operatorof(symboltype t) {
    switch (t) {
    case sym_NOT: return op_not;
    case sym_AND: return op_and;
    case sym_OR: return op_or;
    case sym_IMP: return op_imp;
    case sym_EQUIV: return op_equiv;
    case sym_BOX: return op_box;
    case sym_DIA: return op_dia;
    default: throw std::runtime_error("should be unreachable");
    }
}

// Operator precedence (formulas/precedence.h): 1 reduces the rule of `op` now, 0 lets the
// lookahead operator be shifted (it binds tighter), -1 allows neither, which makes a chained
// <-> a syntax error.
inline int decide(symboltype op, symboltype t) {
    const bool connective = t == sym_AND || t == sym_OR || t == sym_IMP || t == sym_EQUIV;
    return ::modal::decide(operatorof(op), connective ? bindingof(operatorof(t)).level : nolevel);
}

// Var -> ID, whose action passes the text on: the parse only relabels the symbol.
constexpr std::size_t relabelrule = 26;
static_assert(grammar::rules[relabelrule].lhs == sym_Var &&
              grammar::rules[relabelrule].length == 1 &&
              grammar::rules[relabelrule].symbols[0] == sym_ID);
// The rule whose action makes a Formula of a Var's name.
constexpr std::size_t formulafromvar = 8;
static_assert(grammar::rules[formulafromvar].lhs == sym_Formula &&
              grammar::rules[formulafromvar].length == 1 &&
              grammar::rules[formulafromvar].symbols[0] == sym_Var);
// Not a rule of the grammar but a reduction of the plan: Var -> ID and then Formula -> Var.
constexpr std::size_t formulafromid = grammar::numberofrules;

form placeholder(const char* what) {
    return form(op_dia, agent(what), form(op_false));
}

// Streams the text instead of building it first: a large formula needs no copy of its text.
void writeprefix(std::ostream& out, const char* label, const form& f, const char* end) {
    out << label;
    f.printprefix(out);
    out << end;
}

} // namespace

// The plan: by state, the step before a lookahead is read; by state and lookahead type, the
// step once it is there, and on a nonterminal, the goto (plannedstep.h has the encoding). And
// the rest of the stacks below their top.
struct parser::engine {
    std::vector<plannedstep> first;
    densetable<plannedstep> steps;
    deepstack deep;

    explicit engine(std::size_t nstates)
        : first(nstates, plannedstep::general()), steps(nstates, plannedstep::general()) {}
};

// The hooks of the elementary steps. Untraced, a parse takes the plan's combined steps whole;
// watched, it takes each shift and reduction that they stand for on its own, so that the trace
// shows every one as the general loop would, and `recording` is the untraced route that also
// tells onaction of each action.
struct parser::quiet {
    static constexpr bool watches = false;
    static constexpr bool records = false;
};
struct parser::recording {
    static constexpr bool watches = false;
    static constexpr bool records = true;
};
struct parser::watching {
    static constexpr bool watches = true;
    static constexpr bool records = true;
};

parser::parser(tokenizer& tok, varstore<form>& store, std::ostream& out)
    : tok(tok), store(store), out(out), inner(std::make_unique<engine>(reductioninfo.size())),
      nstates(reductioninfo.size()) {
    settopsize(topsize);
    for (std::size_t s = 0; s < nstates; ++s)
        if (std::size_t r = recovertarget(s); r < nstates)
            for (std::int32_t t = 0; t < number_of_symboltypes; ++t)
                if (shiftafterrecover(r, symboltype(t)) < nstates) recoverfollow |= 1ull << t;
    planplainsteps();
}

parser::~parser() = default;

deepstack& parser::deep() const {
    return inner->deep;
}

std::size_t parser::states() const {
    return deep().states() + statestack.size();
}

std::size_t parser::symbols() const {
    return deep().symbols() + symbolstack.size();
}

std::size_t parser::stateat(std::size_t k) const {
    return k < deep().states() ? deep().state(k) : statestack[k - deep().states()];
}

symboltype parser::typeat(std::size_t k) const {
    return k < deep().symbols() ? deep().type(k) : symbolstack[k - deep().symbols()].type;
}

std::size_t parser::recovertarget(std::size_t state) const {
    return shiftafterrecover(state, sym_recover);
}

std::size_t parser::shiftafterrecover(std::size_t state, symboltype t) const {
    return offered(state, t).shift;
}

std::size_t parser::shiftto(std::size_t state, symboltype t) const {
    auto it = shifts.find(statesymbol(state, t));
    return it == shifts.end() ? nstates : it->second;
}

void parser::reset() {
    if (tracelevel >= 1) out << "Resetting parser\n";
    statestack.clear();
    symbolstack.clear();
    deep().clear();
    deep().shrink();
    lowmark = 0;
    if (tracelevel >= 1 && lookahead) out << "lookahead still contains " << *lookahead << "\n";
    stop = false;
}

void parser::print(std::ostream& os) const {
    os << "Statestack: ";
    deep().printstates(os);
    for (std::size_t s : statestack)
        os << "S" << s << " ";
    os << "\n";
    os << "Symbolstack: ";
    deep().printsymbols(os);
    for (const symbol& s : symbolstack)
        os << s << "   ";
    os << "\n";
    if (sincelasterror <= 999) os << "last error was " << sincelasterror << " symbols ago\n";
}

std::ostream& operator<<(std::ostream& out, const parser& p) {
    p.print(out);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Conditions of the rules whose reduction competes with a shift.

// Formula -> NOT Formula
std::int16_t parser::cond10() const {
    return decide(sym_NOT, getlookahead().type);
}

// Formula -> Formula AND Formula
std::int16_t parser::cond11() const {
    return decide(sym_AND, getlookahead().type);
}

// Formula -> Formula OR Formula
std::int16_t parser::cond12() const {
    return decide(sym_OR, getlookahead().type);
}

// Formula -> Formula IMP Formula
std::int16_t parser::cond13() const {
    return decide(sym_IMP, getlookahead().type);
}

// Formula -> Formula EQUIV Formula
std::int16_t parser::cond14() const {
    return decide(sym_EQUIV, getlookahead().type);
}

// Formula -> BOX Index Formula
std::int16_t parser::cond15() const {
    return decide(sym_BOX, getlookahead().type);
}

// Formula -> BOXSTART Index BOXEND Formula
std::int16_t parser::cond16() const {
    return decide(sym_BOX, getlookahead().type);
}

// Formula -> DIA Index Formula
std::int16_t parser::cond17() const {
    return decide(sym_DIA, getlookahead().type);
}

// Formula -> DIASTART Index DIAEND Formula
std::int16_t parser::cond18() const {
    return decide(sym_DIA, getlookahead().type);
}

// Formula -> BOX Formula
std::int16_t parser::cond19() const {
    return decide(sym_BOX, getlookahead().type);
}

// Formula -> DIA Formula
std::int16_t parser::cond20() const {
    return decide(sym_DIA, getlookahead().type);
}

// ---------------------------------------------------------------------------------------------
// Actions. The right-hand side is popped right after an action returns, so an action moves
// the attributes it keeps instead of copying them: no formula gets a second owner for the
// moment between the action and the pop.

// Command -> Formula SEMICOLON
form parser::body2() {
    form& f = topsymbol(2).get<form>();
    if (oncommand) {
        oncommand({command::kind::echo, &f, {}});
        return std::move(f);
    }
    if (tracelevel == 0 && !onecho) {
        // Untraced, nothing reads the Command's attribute (rule 0 drops it), so the formula
        // is freed in the walk that prints it.
        out << "    formula: ";
        std::move(f).printprefixandrelease(out);
        out << "\n";
        return std::move(f);
    }
    writeprefix(out, "    formula: ", f, "\n");
    if (onecho) onecho(f, false);
    return std::move(f);
}

// Command -> RETURN Formula SEMICOLON
form parser::body3() {
    form& f = topsymbol(2).get<form>();
    if (oncommand) {
        oncommand({command::kind::returning, &f, {}});
    } else {
        writeprefix(out, "returning ", f, "");
        if (onecho) onecho(f, true);
    }
    stop = true;
    return std::move(f);
}

// Command -> METAVAR BECOMES Formula SEMICOLON
form parser::body4() {
    form& f = topsymbol(2).get<form>();
    const std::string& name = topsymbol(4).get<std::string>();
    if (oncommand)
        oncommand({command::kind::assignment, &f, name});
    else
        store.assign(name, f);
    return std::move(f);
}

// The action of every command that error recovery skipped up to its ; (rules 5 to 7).
form parser::skippedcommand() {
    if (oncommand) oncommand({command::kind::skipped, nullptr, {}});
    return form(std::string("ERROR"));
}

// Command -> _recover_ SEMICOLON
form parser::body5() {
    return skippedcommand();
}

// Command -> RIGHTPAR _recover_ SEMICOLON
form parser::body6() {
    return skippedcommand();
}

// Command -> BOXEND _recover_ SEMICOLON
form parser::body7() {
    return skippedcommand();
}

// Formula -> Var
form parser::body8() {
    return form(std::move(topsymbol(1).get<std::string>()));
}

// Formula -> CONST
form parser::body9() {
    return form(topsymbol(1).get<bool>() ? op_true : op_false);
}

// Formula -> NOT Formula
form parser::body10() {
    return form(op_not, std::move(topsymbol(1).get<form>()));
}

// Formula -> Formula AND Formula
form parser::body11() {
    return form(op_and, std::move(topsymbol(3).get<form>()), std::move(topsymbol(1).get<form>()));
}

// Formula -> Formula OR Formula
form parser::body12() {
    return form(op_or, std::move(topsymbol(3).get<form>()), std::move(topsymbol(1).get<form>()));
}

// Formula -> Formula IMP Formula
form parser::body13() {
    return form(op_imp, std::move(topsymbol(3).get<form>()), std::move(topsymbol(1).get<form>()));
}

// Formula -> Formula EQUIV Formula
form parser::body14() {
    return form(op_equiv, std::move(topsymbol(3).get<form>()), std::move(topsymbol(1).get<form>()));
}

// Formula -> BOX Index Formula
form parser::body15() {
    return form(op_box, topsymbol(2).get<agent>(), std::move(topsymbol(1).get<form>()));
}

// Formula -> BOXSTART Index BOXEND Formula
form parser::body16() {
    return form(op_box, topsymbol(3).get<agent>(), std::move(topsymbol(1).get<form>()));
}

// Formula -> DIA Index Formula
form parser::body17() {
    return form(op_dia, topsymbol(2).get<agent>(), std::move(topsymbol(1).get<form>()));
}

// Formula -> DIASTART Index DIAEND Formula
form parser::body18() {
    return form(op_dia, topsymbol(3).get<agent>(), std::move(topsymbol(1).get<form>()));
}

// Formula -> BOX Formula
form parser::body19() {
    return form(op_box, agent::unindexed(), std::move(topsymbol(1).get<form>()));
}

// Formula -> DIA Formula
form parser::body20() {
    return form(op_dia, agent::unindexed(), std::move(topsymbol(1).get<form>()));
}

// Formula -> LEFTPAR Formula RIGHTPAR
form parser::body21() {
    return std::move(topsymbol(2).get<form>());
}

// Formula -> LEFTPAR _recover_ RIGHTPAR
form parser::body22() {
    return placeholder("ERROR");
}

// Formula -> METAVAR
form parser::body23() {
    const std::string& name = topsymbol(1).get<std::string>();
    if (store.contains(name)) return *store.lookup(name);
    // The METAVAR is the last token read, unless the lookahead after it has been read too.
    std::size_t back = lookahead && lookahead->type == sym_METAVAR ? 1 : 0;
    report({errorreport::kind::undefined,
            "undefined meta-variable " + name,
            topsymbol(1),
            tok.metavarline(back),
            tok.metavarcolumn(back),
            tok.metavaroffset(back),
            false,
            {}});
    return placeholder("NOT FOUND");
}

// Formula -> NNF LEFTPAR Formula RIGHTPAR
form parser::body24() {
    return topsymbol(2).get<form>().nnf(1);
}

// Formula -> NNF LEFTPAR _recover_ RIGHTPAR
form parser::body25() {
    return placeholder("wrong NNF");
}

// Var -> ID
// The text is passed on where it lies: the Var's attribute is the ID's.
std::string& parser::body26() {
    return topsymbol(1).get<std::string>();
}

// Index -> ID
agent parser::body27() {
    return agent(topsymbol(1).get<std::string>());
}

// Index -> NUMBER
agent parser::body28() {
    return agent::numbered(topsymbol(1).get<std::uint32_t>());
}

// ---------------------------------------------------------------------------------------------
// The engine.

namespace {

// Puts `value` into the attribute of `result`, now of type `lhs`. The slot mostly holds an
// emptied value of the same kind: assigning skips a destruction. A reference is to the slot's
// own attribute, which then stays where it lies.
template <typename T>
[[gnu::always_inline]] inline void settop(symbol& result, symboltype lhs, T&& value) {
    result.type = lhs;
    using value_type = std::remove_cvref_t<T>;
    if constexpr (std::is_lvalue_reference_v<T>)
        return;
    else if constexpr (std::is_same_v<value_type, attribute>)
        result.attr = std::move(value);
    else if (value_type* slot = std::get_if<value_type>(&result.attr))
        *slot = std::forward<T>(value);
    else
        result.attr.template emplace<value_type>(std::forward<T>(value));
}

} // namespace

template <typename Hook, std::size_t rule> inline decltype(auto) parser::action() {
    static_assert(rule < grammar::numberofrules);
    if constexpr (Hook::records)
        if (onaction) onaction(rule);
    if constexpr (rule <= 1)
        return std::monostate{}; // the Session rules have none
    else if constexpr (rule == 2)
        return body2();
    else if constexpr (rule == 3)
        return body3();
    else if constexpr (rule == 4)
        return body4();
    else if constexpr (rule == 5)
        return body5();
    else if constexpr (rule == 6)
        return body6();
    else if constexpr (rule == 7)
        return body7();
    else if constexpr (rule == 8)
        return body8();
    else if constexpr (rule == 9)
        return body9();
    else if constexpr (rule == 10)
        return body10();
    else if constexpr (rule == 11)
        return body11();
    else if constexpr (rule == 12)
        return body12();
    else if constexpr (rule == 13)
        return body13();
    else if constexpr (rule == 14)
        return body14();
    else if constexpr (rule == 15)
        return body15();
    else if constexpr (rule == 16)
        return body16();
    else if constexpr (rule == 17)
        return body17();
    else if constexpr (rule == 18)
        return body18();
    else if constexpr (rule == 19)
        return body19();
    else if constexpr (rule == 20)
        return body20();
    else if constexpr (rule == 21)
        return body21();
    else if constexpr (rule == 22)
        return body22();
    else if constexpr (rule == 23)
        return body23();
    else if constexpr (rule == 24)
        return body24();
    else if constexpr (rule == 25)
        return body25();
    else if constexpr (rule == 26)
        return body26();
    else if constexpr (rule == 27)
        return body27();
    else
        return body28();
}

inline std::size_t parser::gototarget(symboltype lhs, std::size_t below) const {
    std::size_t from = statestack[below];
    if (indexed(from, lhs))
        if (plannedstep go = inner->steps(from, lhs); go.isshift()) return go.gototarget();
    return shifts.at(statesymbol(from, lhs));
}

// Replaces the top `length` symbols, with their states, by one symbol of type `lhs` carrying
// `value` and the state that `lhs` leads to. The first symbol's slot becomes the left-hand side,
// which saves a pop and a push. Every rule's reduction has its length as a constant, so that
// the pops unroll; `reduce` passes any length.
template <typename Length, typename T>
inline void parser::replace(symboltype lhs, Length length, T&& value) {
    static_assert(!std::is_lvalue_reference_v<T> ||
                      std::is_same_v<Length, std::integral_constant<std::size_t, 1>>,
                  "only a rule of one symbol passes that symbol's attribute on where it lies");
    if (tracelevel >= 2) tracereduction(lhs, length);
    if (length == 0) {
        const std::size_t target = gototarget(lhs, statestack.size() - 1);
        pushsymbol(lhs, attribute(std::forward<T>(value)));
        statestack.push_back(target);
        return;
    }
    popstacks(length - 1);
    statestack.back() = gototarget(lhs, statestack.size() - 2);
    settop(symbolstack.back(), lhs, std::forward<T>(value));
}

// A rule's action runs while its right-hand side is on the stacks, before anything is popped.
template <typename Hook, std::size_t rule> inline void parser::apply() {
    constexpr const grammar::rule& shape = grammar::rules[rule];
    replace(shape.lhs, std::integral_constant<std::size_t, shape.length>{}, action<Hook, rule>());
}

template <typename Hook> inline void parser::actonid(bool formula) {
    symbol& id = symbolstack.back();
    if (!formula) {
        settop(id, grammar::rules[relabelrule].lhs, action<Hook, relabelrule>());
        return;
    }
    // The Var between the two is never seen: its type is not written.
    action<Hook, relabelrule>();
    settop(id, grammar::rules[formulafromvar].lhs, action<Hook, formulafromvar>());
}

std::int16_t parser::condition(std::size_t rule) const {
    switch (rule) {
    case 10: return cond10();
    case 11: return cond11();
    case 12: return cond12();
    case 13: return cond13();
    case 14: return cond14();
    case 15: return cond15();
    case 16: return cond16();
    case 17: return cond17();
    case 18: return cond18();
    case 19: return cond19();
    case 20: return cond20();
    default: return 1;
    }
}

template <typename Hook> void parser::applyrule(std::size_t rule) {
    switch (rule) {
    case 0: apply<Hook, 0>(); return;
    case 1: apply<Hook, 1>(); return;
    case 2: apply<Hook, 2>(); return;
    case 3: apply<Hook, 3>(); return;
    case 4: apply<Hook, 4>(); return;
    case 5: apply<Hook, 5>(); return;
    case 6: apply<Hook, 6>(); return;
    case 7: apply<Hook, 7>(); return;
    case 8: apply<Hook, 8>(); return;
    case 9: apply<Hook, 9>(); return;
    case 10: apply<Hook, 10>(); return;
    case 11: apply<Hook, 11>(); return;
    case 12: apply<Hook, 12>(); return;
    case 13: apply<Hook, 13>(); return;
    case 14: apply<Hook, 14>(); return;
    case 15: apply<Hook, 15>(); return;
    case 16: apply<Hook, 16>(); return;
    case 17: apply<Hook, 17>(); return;
    case 18: apply<Hook, 18>(); return;
    case 19: apply<Hook, 19>(); return;
    case 20: apply<Hook, 20>(); return;
    case 21: apply<Hook, 21>(); return;
    case 22: apply<Hook, 22>(); return;
    case 23: apply<Hook, 23>(); return;
    case 24: apply<Hook, 24>(); return;
    case 25: apply<Hook, 25>(); return;
    case 26: apply<Hook, 26>(); return;
    case 27: apply<Hook, 27>(); return;
    case 28: apply<Hook, 28>(); return;
    case formulafromid:
        // Watched, the two reductions are steps of their own, and this is the first.
        if constexpr (Hook::watches)
            apply<Hook, relabelrule>();
        else {
            statestack.back() =
                gototarget(grammar::rules[formulafromvar].lhs, statestack.size() - 2);
            actonid<Hook>(true);
        }
        return;
    default: throw std::logic_error("reducing unknown rule");
    }
}

// The step that the general loop would take in `state` with a lookahead of type t, when it
// is a shift or a reduction; general for anything else. Planned by the constructor, while
// there is no lookahead: the conditions read it, so each type is put there in turn.
plannedstep parser::plainstep(std::size_t state, symboltype t) {
    lookahead.emplace(t);
    offer o = offered(state, t);
    plannedstep step = plannedstep::general();
    if (o.recognised) {
        if (std::size_t k = choose(o); k < o.nrules) {
            // The tables name rules of the grammar only; the general loop reports any other.
            if (o.rules[k] < grammar::numberofrules) step = plannedstep::reduction(o.rules[k]);
        } else if (o.shift < nstates)
            step = plannedstep::shift(o.shift);
    }
    lookahead.reset();
    return step;
}

void parser::planplainsteps() {
    std::vector<plannedstep>& plainfirst = inner->first;
    densetable<plannedstep>& plainsteps = inner->steps;
    for (std::size_t s = 0; s < nstates; ++s) {
        const char kind = reductioninfo[s].first;
        // The lookahead that a 'T' state does not read is only there for the planning.
        if (kind == 'T') {
            plainfirst[s] = plainstep(s, sym_EOF);
            continue;
        }
        if (kind != 'N' && kind != 'D' && kind != 'H') continue;
        plainfirst[s] = plannedstep::bylookahead();
        for (std::int32_t t = 0; t < number_of_symboltypes; ++t)
            plainsteps(s, symboltype(t)) = plainstep(s, symboltype(t));
    }
    // A shift into a state that only relabels the ID as a Var goes on to where the Var leads.
    for (std::size_t s = 0; s < nstates; ++s) {
        for (std::int32_t t = 0; t < number_of_symboltypes; ++t) {
            plannedstep& step = plainsteps(s, symboltype(t));
            if (!step.isshift() || plainfirst[step.target()] != plannedstep::reduction(relabelrule))
                continue;
            std::size_t after = shiftto(s, grammar::rules[relabelrule].lhs);
            if (after >= nstates) continue;
            std::size_t formula = shiftto(s, grammar::rules[formulafromvar].lhs);
            step = plainfirst[after] == plannedstep::reduction(formulafromvar) && formula < nstates
                       ? plannedstep::formulashift(formula)
                       : plannedstep::relabellingshift(after);
        }
    }
    // Where every Var is at once reduced to a Formula, a reduction to a Var goes on to the
    // Formula as well.
    bool everyvar = true;
    for (std::size_t s = 0; s < nstates; ++s) {
        std::size_t after = shiftto(s, grammar::rules[relabelrule].lhs);
        if (after < nstates && (plainfirst[after] != plannedstep::reduction(formulafromvar) ||
                                shiftto(s, grammar::rules[formulafromvar].lhs) >= nstates))
            everyvar = false;
    }
    for (std::size_t s = 0; s < nstates && everyvar; ++s) {
        if (plainfirst[s] == plannedstep::reduction(relabelrule))
            plainfirst[s] = plannedstep::reduction(formulafromid);
        if (!plainfirst[s].isbylookahead()) continue;
        for (std::int32_t t = 0; t < number_of_symboltypes; ++t)
            if (plannedstep& step = plainsteps(s, symboltype(t));
                step == plannedstep::reduction(relabelrule))
                step = plannedstep::reduction(formulafromid);
    }
}

plannedstep parser::plannedfirst(std::size_t state) const {
    return state < nstates ? inner->first[state] : plannedstep::general();
}

plannedstep parser::planned(std::size_t state, symboltype t) const {
    plannedstep first = plannedfirst(state);
    if (!first.isbylookahead()) return first;
    return indexed(state, t) ? inner->steps(state, t) : plannedstep::general();
}

template <typename Hook> void parser::runplan() {
    const engine& plan = *inner;
    for (;;) {
        if constexpr (Hook::watches)
            if (tracelevel >= 1) print(out);
        if (stop) return;
        const std::size_t state = statestack.back();
        if (state >= nstates) return;
        plannedstep step = plan.first[state];
        if (step.isbylookahead() && !lookahead) {
            if constexpr (Hook::watches)
                // The token waits as the lookahead, where the trace shows it and the check of
                // its attribute sees it, and is shifted from there.
                ensurelookahead();
            else {
                // The token is made right on the stack, since most are shifted at once; one
                // that is not goes back to be the lookahead.
                symbol& next = pushsymbol(nexttoken{tok});
                symboltype t = next.type;
                if (known(t)) {
                    step = plan.steps(state, t);
                    if (step.isshift()) {
                        if (step.relabels()) actonid<Hook>(step.makesformula());
                        shifted(step.target());
                        continue;
                    }
                }
                // As in pushlookahead, a terminal that carries nothing is made afresh.
                if (std::holds_alternative<std::monostate>(next.attr))
                    lookahead.emplace(t);
                else
                    lookahead.emplace(std::move(next));
                symbolstack.pop_back();
            }
        }
        if (step.isbylookahead()) {
            symboltype t = lookahead->type;
            if (!known(t)) return;
            step = plan.steps(state, t);
        }
        if (step.isgeneral()) return;
        if constexpr (Hook::watches)
            if (tracelevel >= 3) {
                offer o = describedoffer(state);
                choose(o);
            }
        if (step.isshift()) {
            if constexpr (Hook::watches)
                // A shift that relabels is the shift to where the token itself leads; the
                // reductions that it stands for come after it as steps of their own.
                shift(step.relabels() ? shiftto(state, lookahead->type) : step.target());
            else {
                pushlookahead(step.target());
                if (step.relabels()) actonid<Hook>(step.makesformula());
            }
        } else {
            readytoreduce();
            applyrule<Hook>(step.rule());
        }
    }
}

void parser::tracereduction(symboltype lhs, std::size_t length) const {
    out << "popping " << length << " state(s) and symbol(s) "
        << "from the stack and reducing into " << lhs << "\n";
}

inline void parser::popstacks(std::size_t length) {
    for (std::size_t k = 0; k < length; ++k) {
        statestack.pop_back();
        symbolstack.pop_back();
    }
}

void parser::settopsize(std::size_t symbols) {
    if (states() > 0) throw std::logic_error("resizing the top of stacks in use");
    topsize = std::max<std::size_t>(symbols, 2);
    std::vector<std::size_t>().swap(statestack);
    std::vector<symbol>().swap(symbolstack);
    reservetop(std::min(topsize, shallowtop));
}

// Room for the start state below a top of n symbols with their states.
void parser::reservetop(std::size_t n) {
    statestack.reserve(n + 2);
    symbolstack.reserve(n);
}

void parser::cutto(std::size_t n) {
    deep().cut(statestack, symbolstack, n);
    if (deep().empty()) lowmark = 0;
}

// The top grows as deep as it goes, up to `topsize`, so that a shallow parse keeps a small
// one; once it is full, all but its top `kept()` go to the deep part.
void parser::spill() {
    if (symbolstack.capacity() < topsize) {
        reservetop(std::min(topsize, 2 * symbolstack.capacity()));
        return;
    }
    if (!deep().takebottom(statestack, symbolstack, kept())) return;
    lowmark = lowest;
}

// Half a top comes back from the deep part, below what the top holds.
void parser::refill() {
    deep().givetop(statestack, symbolstack, std::max(topsize / 2, lowest));
    if (deep().empty()) {
        lowmark = 0;
        // A deeply nested phrase is over: it leaves no large stack behind.
        deep().shrink();
    }
}

void parser::reduce(symboltype lhs, attribute&& value, std::size_t length) {
    replace(lhs, length, std::move(value));
}

void parser::shift(std::size_t target) {
    if (tracelevel >= 2) out << "shifting S" << target << "\n";
    if (checkattributes && !lookahead->has_right_attribute()) {
        out << "\n"
            << "tokenizer created symbol with incorrect attribute:\n"
            << "   " << *lookahead << "\n\n";
        if (checkattributes >= 2) throw std::logic_error("stopping because of this");
    }
    pushlookahead(target);
}

void parser::pushlookahead(std::size_t target) {
    // Most terminals carry nothing; making those afresh is cheaper than moving the variant.
    if (std::holds_alternative<std::monostate>(lookahead->attr))
        pushsymbol(lookahead->type);
    else
        pushsymbol(std::move(*lookahead));
    lookahead.reset();
    shifted(target);
}

parser::offer parser::offered(std::size_t state, symboltype t) const {
    const auto& [kind, rule] = state < nstates ? reductioninfo[state] : reductioninfo.at(state);
    offer o{nstates, nullptr, 0, true};
    switch (kind) {
    case 'T': // reduces without reading a lookahead
        o.rules = &rule;
        o.nrules = 1;
        break;
    case 'D': // shifts what it can and reduces its rule on anything else
        o.shift = shiftto(state, t);
        if (o.shift >= nstates) {
            o.rules = &rule;
            o.nrules = 1;
        }
        break;
    case 'N': o.shift = shiftto(state, t); break;
    case 'H': // the conditions of the candidates decide between them and the shift
        o.shift = shiftto(state, t);
        if (auto it = reductions.find(statesymbol(state, t)); it != reductions.end()) {
            o.rules = it->second.data();
            o.nrules = it->second.size();
        }
        break;
    default: o.recognised = false;
    }
    return o;
}

std::size_t parser::choose(offer& o) const {
    for (std::size_t k = 0; k < o.nrules; ++k) {
        if (tracelevel >= 3) out << "trying to reduce rule " << o.rules[k] << "\n";
        const std::int16_t verdict = condition(o.rules[k]);
        if (verdict < 0) o.shift = nstates;
        if (verdict > 0) return k;
    }
    return o.nrules;
}

parser::offer parser::describedoffer(std::size_t state) const {
    if (tracelevel >= 3 && lookahead) out << "lookahead " << *lookahead << "\n";
    offer o = offered(state, lookahead ? lookahead->type : sym_EOF);
    if (!o.recognised) {
        out << reductioninfo[state].first << "\n";
        throw std::logic_error("reduction info not recognized");
    }
    if (tracelevel >= 3) {
        if (o.shift < nstates) out << "shift candidate " << o.shift << "\n";
        if (o.nrules > 0) {
            out << "reduction candidates: ";
            for (std::size_t k = 0; k < o.nrules; ++k)
                out << o.rules[k] << " ";
            out << "\n";
        } else
            out << "there are no reduction candidates\n";
    }
    return o;
}

parser::steptaken parser::generalstep() {
    const std::size_t state = statestack.back();
    const char kind = (state < nstates ? reductioninfo[state] : reductioninfo.at(state)).first;
    if (kind != 'T') ensurelookahead();
    offer o = describedoffer(state);
    if (std::size_t k = choose(o); k < o.nrules) {
        const std::size_t rule = o.rules[k];
        readytoreduce();
        // The tables name rules of the grammar only; what applyrule takes beyond them is the
        // plan's.
        if (rule >= grammar::numberofrules) throw std::logic_error("reducing unknown rule");
        applyrule<watching>(rule);
        return {steptaken::reduced, rule};
    }
    if (o.shift < nstates) {
        shift(o.shift);
        return {steptaken::shifted, o.shift};
    }
    return {steptaken::neither, 0};
}

symbol parser::parse(symboltype start) {
    if (tracelevel >= 1) out << "Starting parser:\n";
    if (checkmovable) {
        static_assert(std::is_nothrow_move_constructible_v<symbol>);
        out << "class symbol is nothrow move constructible\n"
            << "   (that is good)\n";
    }
    if (tracelevel >= 1 && startsymbols.find(start) == startsymbols.end())
        out << "startsymbol " << start << " is not a start symbol\n";
    if (tracelevel >= 1 && lookahead) out << "starting with lookahead = " << *lookahead << "\n";

    const auto& [startstate, terminators] = startsymbols.at(start);
    statestack.push_back(startstate);

    for (;;) {
        // Every parse follows the plan, and the general loop takes the steps that it leaves.
        if (watched())
            runplan<watching>();
        else if (onaction)
            runplan<recording>();
        else
            runplan<quiet>();
        if (stop) break;

        if (generalstep().what != steptaken::neither) continue;

        if (symbols() == 1 && typeat(0) == start &&
            (!lookahead || terminators.count(lookahead->type))) {
            if (tracelevel >= 2) out << "we accept the input\n";
            if (symbolstack.empty()) refill();
            return std::move(symbolstack[0]);
        }

        syntaxerror();
        if (!recover(terminators)) return recover_symbol();
    }

    if (tracelevel >= 2) out << "time to say goodbye!\n";
    if (symbols() == 0) throw std::logic_error("should be unreachable");
    if (symbolstack.empty()) refill();
    symbol result = std::move(symbolstack.back());
    symbolstack.pop_back();
    statestack.pop_back();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Syntax errors.

void parser::syntaxerror() {
    bool quiet = std::uint64_t(sincelasterror) + 1 <= errordistance;
    sincelasterror = 0;
    // A quiet error is only passed on to a caller that asked for every report.
    if (quiet && !onerror) return;
    std::size_t bestposition = symbols() + 1;
    const expectation* best = nullptr;
    for (const expectation& e : errormessages) {
        std::size_t p = match(e);
        if (p < bestposition) {
            bestposition = p;
            best = &e;
        }
    }
    std::string message;
    if (best) {
        message = "expected " + best->message;
        if (lookahead) message += std::string(" instead of ") + getcstring(lookahead->type);
    } else if (lookahead)
        message = std::string("unexpected ") + getcstring(lookahead->type);
    else
        message = "syntax error";
    report({errorreport::kind::syntax, std::move(message), lookahead, tok.tokenline(),
            tok.tokencolumn(), tok.tokenoffset(), quiet,
            describeerrors ? std::optional(errorstanding()) : std::nullopt});
}

// What the state on top takes and what lies below it; the walk for the open bracket goes no
// further down than that bracket, which a recovery into it cuts back to.
errorreport::standing parser::errorstanding() const {
    errorreport::standing s{0, {sym_recover, sym_recover, sym_recover}, {}, sym_recover};
    const std::size_t state = statestack.back();
    for (std::int32_t t = 0; t < number_of_symboltypes; ++t) {
        const offer o = offered(state, symboltype(t));
        if (o.shift < nstates || o.nrules > 0) s.expected |= std::uint64_t{1} << t;
    }
    const std::size_t n = symbols();
    for (std::size_t k = 0; k < s.top.size() && k < n; ++k) {
        s.top[k] = typeat(n - 1 - k);
        if (s.top[k] == sym_Index && k < symbolstack.size()) {
            const agent& a = symbolstack[symbolstack.size() - 1 - k].get<agent>();
            s.agent = a.number().empty() ? a.getstring() : std::string(a.number());
        }
    }
    // An opening bracket with its closer above it is closed: [a] and <a> stay on the stack
    // until the formula after them is reduced.
    symboltype above = sym_recover, twoabove = sym_recover;
    for (std::size_t k = n; k-- > 0 && s.open == sym_recover;) {
        const symboltype t = typeat(k);
        if (t == sym_LEFTPAR || (t == sym_BOXSTART && twoabove != sym_BOXEND) ||
            (t == sym_DIASTART && twoabove != sym_DIAEND))
            s.open = t;
        twoabove = above;
        above = t;
    }
    return s;
}

void parser::report(const errorreport& e) {
    if (onerror)
        onerror(e);
    else if (e.what == errorreport::kind::syntax && !e.quiet)
        out << e.message << "\n";
}

// Matches the pattern's last element nearest the top of the stack, each earlier element
// further down; returns the position of the symbol that matched the first element.
std::size_t parser::match(const expectation& e) const {
    const std::size_t nomatch = symbols() + 1;
    std::size_t i = symbols();
    for (auto element = e.pattern.rbegin(); element != e.pattern.rend(); ++element) {
        std::size_t skipped = 0;
        for (;;) {
            if (i == 0 || skipped > element->maxskip) return nomatch;
            --i;
            if (element->symbols.count(typeat(i))) break;
            ++skipped;
        }
    }
    return i;
}

// Error recovery:
//  - a recovery point is a state on the stack that can shift _recover_;
//  - skip lookaheads until one can be shifted after _recover_ at some point, preferring the
//    point nearest the top of the stack;
//  - cut the stacks back to that point, push _recover_ and the lookahead, and go on;
//  - give up at a terminator of the start symbol, or after `patience` skipped symbols.
// Points are searched from the top down and the stacks are cut to the point found, so the
// search costs no more than what it pops: deep stacks stay linear.
bool parser::recover(const symbolset& terminators) {

    if (sincelasterror < patience) {
        if (tracelevel >= 2)
            out << "trying to recover\n"
                << "time since last error = " << sincelasterror << "\n";

        if (tracelevel >= 1) {
            out << "possible shifts after the _recover_ symbol: {";
            const char* separator = " ";
            for (std::size_t i = 0; i < states(); ++i)
                if (std::size_t t = recovertarget(stateat(i)); t < nstates) {
                    out << separator << i << "/S" << t;
                    separator = ", ";
                }
            out << " }\n";
        }

        // The stacks stay as they are while symbols are skipped, so each recovery point is
        // looked for once, from the top down and only as far down as a symbol needs: a
        // symbol that fits nowhere then costs no walk over a deep stack, however long the
        // skipping goes on, and one that fits near the top costs no walk at all.
        std::vector<std::size_t> points; // nearest the top first
        std::size_t unsearched = states();
        auto haspoint = [&](std::size_t k) {
            while (points.size() <= k && unsearched > 0)
                if (recovertarget(stateat(--unsearched)) < nstates) points.push_back(unsearched);
            return k < points.size();
        };
        if (!haspoint(0)) {
            if (tracelevel >= 1) {
                out << "no recovering shifts found\n";
                if (lookahead)
                    out << *lookahead << "\n";
                else
                    out << "(there is no lookahead)\n";
            }
            return false;
        }

        ensurelookahead();
        if (tracelevel >= 2) out << "lookahead = " << *lookahead << "\n";

        while (sincelasterror < patience && !terminators.count(lookahead->type)) {
            bool fitsanywhere = !known(lookahead->type) || (recoverfollow >> lookahead->type & 1);
            for (std::size_t k = 0; fitsanywhere && haspoint(k); ++k) {
                const std::size_t i = points[k];
                std::size_t state = recovertarget(stateat(i));
                std::size_t target = shiftafterrecover(state, lookahead->type);
                if (target >= nstates) continue;

                if (tracelevel >= 2) {
                    std::size_t below = 0;
                    for (std::size_t j = 0; j < i; ++j)
                        below += recovertarget(stateat(j)) < nstates;
                    out << below << " is candidate\n"
                        << "recovery will be into state " << target << "\n";
                }
                cutto(i + 1);
                pushsymbol(recover_symbol());
                statestack.push_back(state);
                pushlookahead(target);
                if (tracelevel >= 2)
                    out << "recovery complete"
                        << "\n";
                sincelasterror = 0;
                return true;
            }
            if (tracelevel >= 1)
                out << "not yet recovered, time since last error = " << sincelasterror << "\n";
            resetlookahead();
            ensurelookahead();
            countsymbol();
        }
    }

    if (tracelevel >= 1)
        out << (sincelasterror < patience ? "reached a terminator\n"
                                          : "recovery ran out of patience\n");
    return false;
}

} // namespace modal
