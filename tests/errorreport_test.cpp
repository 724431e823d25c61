// What a caller of the library gets: output on its own stream, and each error with its place.

#include "syntax/parser.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace modal;

namespace {

// The part of an errorreport that the expected values spell out. The message is copied, so an
// entry stays usable after the handler returns; the offset and the offending symbol are checked
// inside the handler in reports() instead of being kept.
struct seen {
    errorreport::kind what;
    std::string message;
    std::uint64_t line;
    std::uint64_t column;
    bool quiet;

    bool operator==(const seen&) const = default;
};

// GoogleTest prints both sides of a failed EXPECT_EQ through this operator; without it a mismatch
// would show as raw bytes.
std::ostream& operator<<(std::ostream& out, const seen& s) {
    return out << (s.what == errorreport::kind::syntax ? "syntax " : "undefined ") << s.message
               << " at " << s.line << ":" << s.column << (s.quiet ? " (quiet)" : "");
}

// Parses a session over `text`, with the echoes on `echoes` and every report collected.
std::vector<seen> reports(const std::string& text, std::ostream& echoes) {
    std::istringstream input(text);
    varstore<form> store;
    tokenizer tok(filereader(&input, "test"));
    parser p(tok, store, echoes);
    std::vector<seen> all;
    // Runs during parse(), once per report. The entry is collected before the checks because a
    // failed ASSERT leaves this lambda and not the test: parse() goes on and the caller still
    // compares the complete list.
    p.onerror = [&](const errorreport& e) {
        all.push_back({e.what, e.message, e.line, e.column, e.quiet});
        // The offset is the same place as the line and the column.
        ASSERT_LE(e.offset, text.size());
        std::uint64_t lines = 1, linestart = 0;
        for (std::size_t i = 0; i < e.offset; ++i)
            if (text[i] == '\n') ++lines, linestart = i + 1;
        EXPECT_EQ(e.line, lines) << text;
        EXPECT_EQ(e.column, e.offset - linestart + 1) << text;
        if (e.what == errorreport::kind::syntax) {
            EXPECT_TRUE(e.offending.has_value());
        } else {
            // Has to stop here when there is no symbol, since the next check dereferences it.
            ASSERT_TRUE(e.offending.has_value());
            EXPECT_EQ(e.offending->type, sym_METAVAR);
        }
    };
    p.parse(sym_Session);
    return all;
}

std::vector<seen> reports(const std::string& text) {
    std::ostringstream echoes;
    return reports(text, echoes);
}

constexpr auto syntax = errorreport::kind::syntax;
constexpr auto undefined = errorreport::kind::undefined;

// Lines and columns start at 1 and a tab takes one column, so q in "\tp q;" is at 4. At the end of
// the input the column is one past the last character, 4 for "p &", but for "p & #" it is 5, the
// place of the # itself.
TEST(ErrorReport, PlaceOfTheOffendingSymbol) {
    struct example {
        const char* input;
        std::vector<seen> expected;
    } examples[] = {
        {"p & ;", {{syntax, "unexpected SEMICOLON", 1, 5, false}}},
        {"p &", {{syntax, "unexpected EOF", 1, 4, false}}},
        {"p & #", {{syntax, "unexpected EOF", 1, 5, false}}},
        {"p @ q;", {{syntax, "unexpected ERROR", 1, 3, false}}},
        {"\tp q;", {{syntax, "unexpected ID", 1, 4, false}}},
        {"p;\r\nq = r;", {{syntax, "unexpected BECOMES", 2, 3, false}}},
        {"/* one\n two */ p\n  <-> q <-> r;", {{syntax, "unexpected EQUIV", 3, 9, false}}},
        {"p; // note\n\n   [a]]q;", {{syntax, "unexpected BOXEND", 3, 7, false}}},
        {"longname_1 & RETURN;", {{syntax, "unexpected RETURN", 1, 14, false}}},
        // Within three symbols of the previous error: reported, but quiet.
        {"&; &;",
         {{syntax, "unexpected AND", 1, 1, false}, {syntax, "unexpected AND", 1, 4, true}}},
    };
    for (const example& e : examples)
        EXPECT_EQ(reports(e.input), e.expected) << "input: " << e.input;
}

// The place must be that of the meta-variable, although the parser may have read the symbol behind
// it. $a in the third input brings no report because the assignment before it was stored. In the
// last one $v gets a syntax error and no report of being undefined.
TEST(ErrorReport, UndefinedMetaVariables) {
    struct example {
        const char* input;
        std::vector<seen> expected;
    } examples[] = {
        // Reduced only after the symbol behind it was read.
        {"$x;", {{undefined, "undefined meta-variable $x", 1, 1, false}}},
        {"p & $y;", {{undefined, "undefined meta-variable $y", 1, 5, false}}},
        {"$a = p;\n  $a & $b;", {{undefined, "undefined meta-variable $b", 2, 8, false}}},
        // The lookahead behind the undefined one is a meta-variable too.
        {"$u $v;",
         {{undefined, "undefined meta-variable $u", 1, 1, false},
          {syntax, "unexpected METAVAR", 1, 4, false}}},
    };
    for (const example& e : examples)
        EXPECT_EQ(reports(e.input), e.expected) << "input: " << e.input;
}

TEST(ErrorReport, OutputGoesToTheCallersStreamOnly) {
    std::ostringstream cout_text;
    // std::cout writes to cout_text until the saved buffer is put back. The inner block ends
    // before that, so anything printed while the parser and the tokenizer are destroyed is caught
    // too. The buffer must be restored before cout_text goes out of scope, or std::cout would
    // point to a destroyed one.
    std::streambuf* saved = std::cout.rdbuf(cout_text.rdbuf());
    std::ostringstream echoes;
    {
        std::istringstream input("p & q;\n& ;\n$z;\nRETURN [a]p;");
        varstore<form> store;
        tokenizer tok(filereader(&input, "test"));
        parser p(tok, store, echoes);
        p.tracelevel = 1;
        p.parse(sym_Session);
        tok.test(echoes);
    }
    std::cout.rdbuf(saved);
    EXPECT_EQ(cout_text.str(), "");
    const std::string text = echoes.str();
    // Without a handler, syntax errors are printed as the program prints them and an undefined
    // meta-variable only leaves its placeholder.
    for (const char* part : {"Starting parser:\n", "    formula: &( p, q )\n", "unexpected AND\n",
                             "    formula: < NOT FOUND >( FALSE )\n", "returning [ a ]( p )",
                             "that's the end of the file\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " missing from:\n" << text;
    EXPECT_EQ(text.find("undefined"), std::string::npos);
}

// The session's output at a trace level, with each formula that onecho is given collected
// as the program would echo it, when `collect` is set.
std::string echoedsession(const std::string& text, std::uint16_t tracelevel,
                          std::vector<std::string>* collect) {
    std::istringstream input(text);
    std::ostringstream out;
    varstore<form> store;
    tokenizer tok(filereader(&input, "test"));
    parser p(tok, store, out);
    p.tracelevel = tracelevel;
    // A null `collect` installs no hook, which gives the plain output to compare against.
    if (collect)
        p.onecho = [collect](const form& f, bool returned) {
            std::string line = returned ? "returning " : "    formula: ";
            f.appendprefix(line);
            collect->push_back(line);
        };
    symbol result = p.parse(sym_Session);
    out << "parser returned " << result << "\n";
    return out.str();
}

TEST(EchoHook, SeesEveryEchoedFormulaAndChangesNoOutput) {
    const char* sessions[] = {
        "p & [a]q;\n$x = p;\n$x | $y;\n(p & ) | q;\np q;\nNNF(~(p -> []q));\nRETURN ~$x;\ns;",
        "&;\n&;\np;",
        "",
        "$a = p; $b = q;",
    };
    for (const char* text : sessions)
        for (std::uint16_t level : {0, 1, 3}) {
            std::vector<std::string> echoes;
            const std::string with = echoedsession(text, level, &echoes);
            EXPECT_EQ(with, echoedsession(text, level, nullptr))
                << "input: " << text << ", trace level " << level;
            // Each echo, in order, and nothing else. Whatever follows a returned formula
            // (a trace, the last line) is on its line too.
            std::vector<std::string> printed;
            // The expected echoes are read back from the output. A plain echo must begin its line,
            // while "returning " is looked for anywhere in it and whatever stands before it is cut
            // off.
            std::istringstream lines(with);
            for (std::string line; std::getline(lines, line);) {
                if (line.starts_with("    formula: ")) printed.push_back(line);
                if (auto at = line.find("returning "); at != std::string::npos)
                    printed.push_back(line.substr(at));
            }
            // Equal sizes are required before the loop indexes both vectors with one counter.
            ASSERT_EQ(echoes.size(), printed.size()) << "input: " << text << ", level " << level;
            for (std::size_t i = 0; i < echoes.size(); ++i)
                EXPECT_TRUE(printed[i].starts_with(echoes[i]))
                    << echoes[i] << " is not where " << printed[i] << " was printed";
        }
}

} // namespace

namespace {

// With oncommand set, the handler gets the commands in input order. An error comes before the
// command it belongs to: "& ;" gives the error and then "skipped", and $x gives its report and
// then an echo of the placeholder.
TEST(CommandHandler, EveryFinishedCommandInsteadOfEchoAndStore) {
    std::istringstream input("p & q;\n$x = r;\n& ;\n) ;\n$x;\nRETURN ~p;\nnot read;");
    varstore<form> store;
    tokenizer tok(filereader(&input, "test"));
    std::ostringstream out;
    parser p(tok, store, out);
    std::vector<std::string> seen;
    p.onerror = [&](const errorreport& e) { seen.push_back("error " + e.message); };
    p.oncommand = [&](const parser::command& c) {
        static const char* const kinds[] = {"echo", "returning", "assignment", "skipped"};
        // The enumerator's value is the index, so `kinds` must follow the order of the
        // enumerators, and a new kind needs an entry here or the index runs past the array.
        std::string line = kinds[static_cast<int>(c.what)];
        if (!c.name.empty()) line += " " + std::string(c.name);
        // A skipped command has no formula. Where there is one, it is printed first, because the
        // move below takes its value away.
        if (c.formula) {
            line += " ";
            c.formula->appendprefix(line);
            // The handler may take the formula.
            form taken(std::move(*c.formula));
        }
        seen.push_back(line);
    };
    // Parsing ends at RETURN with sym_Command; "not read;" leaves no entry in `seen`.
    symbol result = p.parse(sym_Session);
    EXPECT_EQ(result.type, sym_Command);
    // The parser neither prints nor stores: $x stays undefined.
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(store.contains("$x"));
    const std::vector<std::string> expected = {"echo &( p, q )",
                                               "assignment $x r",
                                               "error unexpected AND",
                                               "skipped",
                                               "error unexpected SEMICOLON",
                                               "skipped",
                                               "error undefined meta-variable $x",
                                               "echo < NOT FOUND >( FALSE )",
                                               "returning ~( p )"};
    EXPECT_EQ(seen, expected);
}

} // namespace
