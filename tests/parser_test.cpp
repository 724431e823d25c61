// The parser through the library: traces, checks, counters and error patterns that a normal
// run of the program never shows.

#include "syntax/parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>

using namespace modal;

namespace {

// A parser over a string, with everything it needs; it writes into `output`.
struct fixture {
    // Members are initialised in the order of their declaration, and the parser is built from the
    // tokenizer, the store and the output, so it has to come last; likewise the tokenizer needs
    // `input` before it.
    std::istringstream input;
    std::ostringstream output;
    varstore<form> store;
    tokenizer tok;
    parser p;

    explicit fixture(const std::string& text, std::uint16_t tracelevel = 0)
        : input(text), tok(filereader(&input, "test")), p(tok, store, output) {
        p.tracelevel = tracelevel;
    }
};

// What a parser wrote from the moment the object was made.
class capture {
    // Refers to the fixture's stream, so a capture must not outlive its fixture. Nothing is
    // cleared: str() cuts off the text that was there at construction, and several captures can
    // follow each other on one fixture.
    const std::ostringstream& text;
    std::size_t start;

  public:
    explicit capture(const fixture& f) : text(f.output), start(f.output.str().size()) {}
    std::string str() const { return text.str().substr(start); }
};

// Builds the two lines that the parser's print() writes for its stacks.
std::string stacks(const std::string& states, const std::string& symbols) {
    return "Statestack: " + states + "\nSymbolstack: " + symbols + "\n";
}

// The whole traces of these sessions are compared with tests/traces by trace_test.cpp; here,
// how a traced session ends.
TEST(ParserTrace, EmptyInputAtLevelTwo) {
    fixture f("", 2);
    capture out(f);
    symbol result = f.p.parse(sym_Session);
    EXPECT_EQ(result.type, sym_Session);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(result.attr));
    ASSERT_TRUE(f.p.haslookahead());
    EXPECT_EQ(f.p.getlookahead().type, sym_EOF);
    // The start state and the state reached by the Session symbol; the end of input stays in the
    // lookahead and is not shifted.
    EXPECT_EQ(f.p.statestack.size(), 2u);
}

TEST(ParserTrace, ReturnAtLevelTwo) {
    fixture f("RETURN p;\nnot read", 2);
    capture out(f);
    symbol result = f.p.parse(sym_Session);
    // A RETURN ends the parse early, so the result is the Command itself and not the Session that
    // an input read to its end gives.
    EXPECT_EQ(result.type, sym_Command);
    EXPECT_TRUE(f.p.stop);
    EXPECT_FALSE(f.p.haslookahead()) << "nothing after the semicolon may be read";
}

TEST(ParserTrace, RecoveryAtLevelTwo) {
    fixture f("&;", 2);
    capture out(f);
    EXPECT_EQ(f.p.parse(sym_Session).type, sym_Session);
}

TEST(ParserTrace, RecoveryPointsListNearestLast) {
    fixture f("((p & );", 1);
    capture out(f);
    f.p.parse(sym_Session);
    // Each entry is a place in the state stack, counted from 0 at the bottom, and the state that a
    // shift of _recover_ would lead to from there. Place 1 is the state after Session; 2 and 3 are
    // those after the two open parentheses.
    EXPECT_NE(
        out.str().find("possible shifts after the _recover_ symbol: { 1/S12, 2/S40, 3/S40 }\n"),
        std::string::npos)
        << out.str();
}

TEST(ParserTrace, FailedRecoveryAtTerminator) {
    fixture f("p &", 1);
    capture out(f);
    symbol result = f.p.parse(sym_Session);
    const std::string text = out.str();
    const std::string tail = "unexpected EOF\n"
                             "possible shifts after the _recover_ symbol: { 1/S12 }\n"
                             "reached a terminator\n";
    // The sizes are unsigned: with a shorter text the difference below would wrap and substr would
    // throw, so the test stops here with a plain failure.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(result.type, sym_recover);
    EXPECT_EQ(f.p.getlookahead().type, sym_EOF);
    // The four states are the start, Session, the formula p and the AND.
    EXPECT_EQ(f.p.statestack.size(), 4u) << "a failed recovery leaves the stacks as they were";
}

TEST(ParserTrace, RecoveryRunsOutOfPatience) {
    fixture f("& p q r;", 1);
    // Patience is the number of symbols that recovery may throw away. With 2, the & and the p go,
    // at times 0 and 1, and the parse gives up with q as the lookahead.
    f.p.patience = 2;
    capture out(f);
    symbol result = f.p.parse(sym_Session);
    const std::string text = out.str();
    const std::string tail = "unexpected AND\n"
                             "possible shifts after the _recover_ symbol: { 1/S12 }\n"
                             "not yet recovered, time since last error = 0\n"
                             "not yet recovered, time since last error = 1\n"
                             "recovery ran out of patience\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(result.type, sym_recover);
    ASSERT_TRUE(f.p.haslookahead());
    EXPECT_EQ(f.p.getlookahead().get<std::string>(), "q");
}

TEST(ParserTrace, NoPatienceGivesUpAtOnce) {
    fixture f("&;", 1);
    f.p.patience = 0;
    capture out(f);
    symbol result = f.p.parse(sym_Session);
    const std::string text = out.str();
    // With no patience, recovery ends before it even lists the possible shifts, so the two lines
    // follow each other directly.
    const std::string tail = "unexpected AND\nrecovery ran out of patience\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(result.type, sym_recover);
}

TEST(ParserErrors, ErrorDistanceDecidesWhatIsReported) {
    // The distance decides whether an error is reported, not whether the parser recovers: p and q
    // come out in either case. In "&;&;" too little lies between the errors for a distance of 3,
    // so the second is silent, and 0 reports both. The "p;q;" between them is enough for 3 but not
    // for 10. The first error of a parser is reported whatever the distance.
    struct {
        std::uint32_t distance;
        const char* input;
        std::string expected;
    } cases[] = {
        {3, "&;&;", "unexpected AND\n"},
        {0, "&;&;", "unexpected AND\nunexpected AND\n"},
        {3, "&;p;q;&;", "unexpected AND\n    formula: p\n    formula: q\nunexpected AND\n"},
        {10, "&;p;q;&;", "unexpected AND\n    formula: p\n    formula: q\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        fixture f(c.input);
        f.p.errordistance = c.distance;
        capture out(f);
        f.p.parse(sym_Session);
        EXPECT_EQ(out.str(), c.expected);
    }
}

TEST(ParserErrors, SinceLastErrorStopsAtItsMaximum) {
    fixture f("p & q;");
    // One below the maximum: the four symbols of the input would carry the counter past it if it
    // didn't stop there.
    f.p.sincelasterror = 99999998;
    capture out(f);
    f.p.parse(sym_Session);
    EXPECT_EQ(f.p.sincelasterror, 99999999u);
}

TEST(ParserErrors, SyntaxErrorWithoutLookahead) {
    fixture f("");
    capture out(f);
    // Called directly, before any symbol is read, so there is no symbol to name in the message.
    // The counter goes to 0 as for any error.
    f.p.syntaxerror();
    EXPECT_EQ(out.str(), "syntax error\n");
    EXPECT_EQ(f.p.sincelasterror, 0u);
}

// Elements are listed from the deepest to the topmost. Each is a set of symbols, one of which must
// be found, with the number of stack symbols that may lie between it and the next element, or the
// top of the stack for the last one.
parser::expectation pattern(std::initializer_list<parser::expectation::seenonstack> elements,
                            const char* message) {
    return parser::expectation{elements, message};
}

TEST(ParserErrors, MatchFindsPatternsDownTheStack) {
    fixture f("");
    // Only the symbol stack is filled, because match() is tested on its own here, without a parse.
    for (symboltype t : {sym_Session, sym_Formula, sym_AND, sym_NOT})
        f.p.symbolstack.emplace_back(t);
    // match() returns the index of the deepest symbol that the pattern uses, so a smaller number
    // means a deeper match. The empty pattern uses none and gives the stack size, 4; a failed
    // match gives one more, 5.
    const std::size_t nomatch = 5;
    // For "set of symbols", NOT at the top fits the second element with nothing skipped. Session
    // then has Formula and AND above it, which its gap of 2 allows, so the result is 0. In "gap
    // too large" Formula lies between Session and AND where no gap is allowed.
    struct {
        parser::expectation e;
        std::size_t position;
    } cases[] = {
        {pattern({{{sym_NOT}, 0}}, "top"), 3},
        {pattern({{{sym_AND}, 0}}, "not at the top"), nomatch},
        {pattern({{{sym_AND}, 1}}, "one skipped"), 2},
        {pattern({{{sym_Formula}, 0}, {{sym_AND}, 1}}, "two elements"), 1},
        {pattern({{{sym_Session}, 0}, {{sym_AND}, 1}}, "gap too large"), nomatch},
        {pattern({{{sym_Session}, 2}, {{sym_AND, sym_NOT}, 0}}, "set of symbols"), 0},
        {pattern({{{sym_Command}, 10}}, "absent"), nomatch},
        {pattern({}, "empty"), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.e.message);
        EXPECT_EQ(f.p.match(c.e), c.position);
    }
}

// Restores the error patterns, which are shared by every parser.
struct patternguard {
    // A copy taken before the test changes the list. The destructor puts it back even when an
    // ASSERT leaves the test early, so later tests see the usual messages.
    std::vector<parser::expectation> saved = parser::errormessages;
    ~patternguard() { parser::errormessages = saved; }
};

TEST(ParserErrors, DeepestPatternIsReported) {
    patternguard guard;
    // At the semicolon the stack holds Session, Formula and AND. "near" matches at index 2 and
    // both others at index 0, so depth wins over list order, and between equal depths the earlier
    // pattern is kept.
    parser::errormessages = {
        pattern({{{sym_AND}, 0}}, "near"),
        pattern({{{sym_Session}, 5}}, "deep"),
        pattern({{{sym_Session}, 5}}, "deep but later"),
    };
    fixture f("p & ;");
    capture out(f);
    f.p.parse(sym_Session);
    EXPECT_EQ(out.str(), "expected deep instead of SEMICOLON\n");
}

TEST(ParserErrors, PatternWithoutLookahead) {
    patternguard guard;
    parser::errormessages = {pattern({}, "anything")};
    fixture f("");
    capture out(f);
    // The empty pattern matches even an empty stack. Without a lookahead the message lacks its
    // "instead of" part.
    f.p.syntaxerror();
    EXPECT_EQ(out.str(), "expected anything\n");
}

TEST(ParserChecks, MovableReport) {
    fixture f("");
    f.p.checkmovable = 1;
    capture out(f);
    f.p.parse(sym_Session);
    EXPECT_EQ(out.str(), "class symbol is nothrow move constructible\n   (that is good)\n");
}

TEST(ParserChecks, WrongAttributeIsReported) {
    const std::string report =
        "\ntokenizer created symbol with incorrect attribute:\n   ID((no print))\n\n";
    {
        fixture f("");
        f.p.checkattributes = 1;
        // Plants a symbol as the lookahead, so the parser takes it before it reads its empty
        // input. An ID carries text, and this one carries a number, which the check has to notice.
        f.p.lookahead.emplace(sym_ID, std::uint32_t(7));
        capture out(f);
        // The shift goes on; the action that needs the text then meets the wrong alternative.
        EXPECT_THROW(f.p.parse(sym_Session), std::bad_variant_access);
        EXPECT_EQ(out.str(), report);
    }
    {
        fixture f("");
        // At level 1 the wrong attribute is only reported; at level 2 the same report is followed
        // by a logic_error, before any action can use the symbol.
        f.p.checkattributes = 2;
        f.p.lookahead.emplace(sym_ID, std::uint32_t(7));
        capture out(f);
        try {
            f.p.parse(sym_Session);
            FAIL() << "expected a logic error";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "stopping because of this");
        }
        EXPECT_EQ(out.str(), report);
    }
    {
        fixture f("p;");
        f.p.checkattributes = 2;
        capture out(f);
        EXPECT_EQ(f.p.parse(sym_Session).type, sym_Session) << "symbols of the tokenizer fit";
    }
}

TEST(ParserState, ResetKeepsTheLookahead) {
    fixture f("p; # q;", 1);
    {
        capture out(f);
        f.p.parse(sym_Session);
    }
    capture out(f);
    // Empties both stacks and clears the stop flag but leaves the lookahead, which was already
    // taken from the tokenizer and would be lost otherwise. The trace says so, naming the EOF on
    // which the first parse ended.
    f.p.reset();
    EXPECT_EQ(out.str(), "Resetting parser\nlookahead still contains EOF()\n");
    EXPECT_TRUE(f.p.statestack.empty());
    EXPECT_TRUE(f.p.symbolstack.empty());
    EXPECT_FALSE(f.p.stop);
    ASSERT_TRUE(f.p.haslookahead());
}

TEST(ParserState, ParseAfterResetStartsWithTheOldLookahead) {
    fixture f("RETURN p; q;", 1);
    {
        capture out(f);
        f.p.parse(sym_Session);
    }
    // The RETURN left the rest of the input unread, so this reads the q that follows it. As
    // reset() keeps the lookahead, the second parse starts with that q.
    f.p.resetlookahead();
    f.p.ensurelookahead();
    EXPECT_EQ(f.p.getlookahead().get<std::string>(), "q");
    f.p.tracelevel = 0;
    f.p.reset();
    f.p.tracelevel = 1;
    capture out(f);
    symbol result = f.p.parse(sym_Session);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // trace begins with the two lines.
    EXPECT_EQ(out.str().rfind("Starting parser:\nstarting with lookahead = ID(\"q\")\n", 0), 0u)
        << out.str();
    EXPECT_NE(out.str().find("    formula: q\n"), std::string::npos);
    EXPECT_EQ(result.type, sym_Session);
}

TEST(ParserState, LookaheadIsReadOnce) {
    fixture f("p q");
    EXPECT_FALSE(f.p.haslookahead());
    // The lookahead isn't fetched on demand: ensurelookahead() has to be called first, or there is
    // no value to give.
    EXPECT_THROW(f.p.getlookahead(), std::bad_optional_access);
    f.p.ensurelookahead();
    // With a lookahead in place this second call reads nothing; otherwise the p would be lost and
    // q found below.
    f.p.ensurelookahead();
    EXPECT_EQ(f.p.getlookahead().get<std::string>(), "p");
    f.p.resetlookahead();
    f.p.ensurelookahead();
    EXPECT_EQ(f.p.getlookahead().get<std::string>(), "q");
}

TEST(ParserState, TopSymbolCountsFromTheTop) {
    fixture f("");
    f.p.symbolstack.emplace_back(sym_Session);
    f.p.symbolstack.emplace_back(sym_ID, std::string("x"));
    f.p.symbolstack.emplace_back(sym_AND);
    // The top of the stack is 1, not 0, so the last symbol of a rule is topsymbol(1) and the one
    // before it topsymbol(2).
    EXPECT_EQ(f.p.topsymbol(1).type, sym_AND);
    EXPECT_EQ(f.p.topsymbol(2).get<std::string>(), "x");
    EXPECT_EQ(f.p.topsymbol(3).type, sym_Session);
}

// With a small top, the reduction of [b](a) leaves only the start state in the deep part; it
// comes back below the symbols on top, which must keep their attributes (an ID's text once
// went missing, moved onto itself).
TEST(ParserState, GivingBackOnlyTheStartStateKeepsTheSymbolsOnTop) {
    const std::string input = "[b](a)&Foo;";
    fixture usual(input, 1);
    usual.p.parse(sym_Session);
    fixture small(input, 1);
    // Must act before the parse. The parser above keeps its usual size, and the size of the top
    // may not show in the trace, so both outputs have to be the same.
    small.p.settopsize(3);
    small.p.parse(sym_Session);
    EXPECT_EQ(small.output.str(), usual.output.str());
    EXPECT_NE(small.output.str().find("    formula: &( [ b ]( a ), Foo )\n"), std::string::npos)
        << small.output.str();
    // Equal traces could both be wrong, so the formula is also looked for by itself, and an ID
    // that lost its text would print as ("").
    EXPECT_EQ(small.output.str().find("(\"\")"), std::string::npos) << small.output.str();
}

TEST(ParserState, PrintShowsTheLastErrorOnlyWhenRecent) {
    fixture f("");
    f.p.statestack = {0, 1};
    f.p.symbolstack.emplace_back(sym_Session);
    std::ostringstream before;
    f.p.print(before);
    EXPECT_EQ(before.str(), stacks("S0 S1 ", "Session()   "));
    // 999 is the last distance at which the line is written, and from 1000 on it is left out. A
    // new parser counts as having no recent error, as the first print shows.
    f.p.sincelasterror = 999;
    std::ostringstream recent;
    f.p.print(recent);
    EXPECT_EQ(recent.str(), stacks("S0 S1 ", "Session()   ") + "last error was 999 symbols ago\n");
    f.p.sincelasterror = 1000;
    std::ostringstream old;
    f.p.print(old);
    EXPECT_EQ(old.str(), stacks("S0 S1 ", "Session()   "));
}

TEST(ParserConditions, PrecedenceTable) {
    // Rows: a rule of each operator; columns: lookahead AND, OR, IMP, EQUIV, SEMICOLON.
    using cond = std::int16_t (parser::*)() const;
    // A condition says what to do when its rule could be reduced and the lookahead could also be
    // shifted: 1 reduces, 0 shifts and -1 does neither. After p | q, an AND gives 0, so & binds
    // tighter, and an OR gives 1, so | groups to the left. After p -> q another IMP gives 0, so ->
    // groups to the right. A second EQUIV gives -1, which makes p <-> q <-> r an error.
    struct {
        const char* name;
        cond c;
        int expected[5];
    } rows[] = {
        {"not", &parser::cond10, {1, 1, 1, 1, 1}},
        {"and", &parser::cond11, {1, 1, 1, 1, 1}},
        {"or", &parser::cond12, {0, 1, 1, 1, 1}},
        {"imp", &parser::cond13, {0, 0, 0, 1, 1}},
        {"equiv", &parser::cond14, {0, 0, 0, -1, 1}},
        {"box index", &parser::cond15, {1, 1, 1, 1, 1}},
        {"box bracket", &parser::cond16, {1, 1, 1, 1, 1}},
        {"dia index", &parser::cond17, {1, 1, 1, 1, 1}},
        {"dia bracket", &parser::cond18, {1, 1, 1, 1, 1}},
        {"box", &parser::cond19, {1, 1, 1, 1, 1}},
        {"dia", &parser::cond20, {1, 1, 1, 1, 1}},
    };
    // The order must be that of the columns of `expected`, since both are indexed by k.
    const symboltype lookaheads[5] = {sym_AND, sym_OR, sym_IMP, sym_EQUIV, sym_SEMICOLON};
    fixture f("");
    for (const auto& row : rows)
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(std::string(row.name) + " before " + getcstring(lookaheads[k]));
            f.p.lookahead.emplace(lookaheads[k]);
            EXPECT_EQ((f.p.*row.c)(), row.expected[k]);
        }
}

// Changes one table entry for the lifetime of the object; parsers built meanwhile see it.
template <typename table, typename key, typename value> struct tableedit {
    table& t;
    key k;
    // Empty when the key had no entry, so that the destructor knows to erase the key and not to
    // write an old value back.
    std::optional<value> saved;
    // An empty replacement removes the entry; otherwise the value is set, whether or not the key
    // was there.
    tableedit(table& t, key k, std::optional<value> replacement) : t(t), k(k) {
        if (auto it = t.find(k); it != t.end()) saved = it->second;
        if (replacement)
            t.insert_or_assign(k, *replacement);
        else
            t.erase(k);
    }
    ~tableedit() {
        if (saved)
            t.insert_or_assign(k, *saved);
        else
            t.erase(k);
    }
};

// The same for the reduction entry of one state. The destructor also runs when the parse throws,
// so the shared table is whole again for the next test.
struct reductioninfoedit {
    std::size_t state;
    std::pair<char, std::size_t> saved;
    reductioninfoedit(std::size_t state, std::pair<char, std::size_t> entry)
        : state(state), saved(parser::reductioninfo[state]) {
        parser::reductioninfo[state] = entry;
    }
    ~reductioninfoedit() { parser::reductioninfo[state] = saved; }
};

TEST(ParserInternalErrors, UnknownKind) {
    // State 0 is the first the parser is in, so the bad entry is met at once. The unknown kind is
    // written to the output before the exception.
    reductioninfoedit edit(0, {'X', 1});
    fixture f("p;");
    capture out(f);
    try {
        f.p.parse(sym_Session);
        FAIL() << "expected a logic error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "reduction info not recognized");
    }
    EXPECT_EQ(out.str(), "X\n");
}

TEST(ParserInternalErrors, UnknownRule) {
    // The kind is a known one, so the parser gets as far as the rule number, for which there is no
    // action.
    reductioninfoedit edit(0, {'D', 29});
    fixture f("p;");
    try {
        f.p.parse(sym_Session);
        FAIL() << "expected a logic error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "reducing unknown rule");
    }
}

TEST(ParserInternalErrors, MissingGoto) {
    // The parser reduces to Session while in state 0 and then looks up where that symbol leads.
    // With the entry gone the lookup throws and no recovery is tried.
    tableedit<decltype(parser::shifts), parser::statesymbol, std::size_t> edit(
        parser::shifts, parser::statesymbol(0, sym_Session), std::nullopt);
    fixture f("p;");
    EXPECT_THROW(f.p.parse(sym_Session), std::out_of_range);
}

TEST(ParserInternalErrors, UnknownStartSymbol) {
    fixture f("p;", 1);
    capture out(f);
    EXPECT_THROW(f.p.parse(sym_Formula), std::out_of_range);
    EXPECT_EQ(out.str(), "Starting parser:\nstartsymbol Formula is not a start symbol\n");
}

TEST(ParserInternalErrors, NoRecoveryPoints) {
    // An & at the start leaves only states 0 and 1 on the stack, and state 1 had the one shift of
    // _recover_ among them. Without it the list of shifts is empty and recovery fails, with the
    // lookahead written last.
    tableedit<decltype(parser::shifts), parser::statesymbol, std::size_t> edit(
        parser::shifts, parser::statesymbol(1, sym_recover), std::nullopt);
    fixture f("& p;", 1);
    capture out(f);
    symbol result = f.p.parse(sym_Session);
    const std::string text = out.str();
    const std::string tail = "unexpected AND\n"
                             "possible shifts after the _recover_ symbol: { }\n"
                             "no recovering shifts found\n"
                             "AND()\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    EXPECT_EQ(result.type, sym_recover);
}

TEST(ParserInternalErrors, NegativeConditionCancelsTheShift) {
    // Rule 14 before EQUIV in state 50: neither reduce nor shift, so a syntax error.
    fixture f("p <-> q <-> r;", 3);
    capture out(f);
    f.p.parse(sym_Session);
    const std::string text = out.str();
    // The shift to state 30 is in the table, yet the condition of rule 14 returns -1 on the second
    // <->, which drops it along with the reduction.
    EXPECT_NE(text.find("shift candidate 30\nreduction candidates: 14 \ntrying to reduce rule 14\n"
                        "unexpected EQUIV\n"),
              std::string::npos)
        << text;
}

} // namespace
