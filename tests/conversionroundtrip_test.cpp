// Every notation that is both written and read gives back the formulas that were written, for
// random formulas whose names would mean something else in some notation: keywords and
// constants of every notation, quotes and backslashes, blanks, digits alone, $-names,
// non-ASCII characters, control bytes and bytes that are no UTF-8. A notation without quotes
// writes such names in the escape of notations/names.h, which is undone on what is read back.

#include "notations/names.h"
#include "readers/notationtable.h"
#include "syntax/commandreader.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace modal;

namespace {

const std::vector<std::string> hostilenames = {
    "p",         "q",         "x_1",         "TRUE",    "true",   "FALSE",  "false",     "NNF",
    "RETURN",    "v",         "box",         "dia",     "box3",   "dia12",  "begin",     "end",
    "signature", "benchmark", "formulas",    "A",       "E",      "down",   "n1",        "N7",
    "$true",     "$false",    "$x",          "⊤",       "⊥",      "\\top",  "it's",      "a'b",
    "\"q\"",     "a\\b",      "hello world", " lead",   "trail ", "123",    "007",       "0",
    "é",         "ρ",         "日本",        "p-q",     "p.q",    "\x01",   "a\x1B[31m", "\x7F",
    "\xC0\x80",  "\xFF",      "\xE2\x82",    "q__TRUE", "q__",    "q__zz_", "",          "#1",
    "tff",       "include",   "var",         "op"};
const std::vector<std::string> hostileagents = {
    "#1", "#3", "#12", "#007", "a", "b", "TRUE", "hello world", "#x", "é", "\x02", "r1", "q__a"};
const std::vector<std::string> numberedagents = {"#1", "#2", "#3", "#12", "#0"};

form randomformula(std::mt19937& random, int depth, const std::vector<std::string>& agents) {
    const unsigned pick = depth <= 0 ? random() % 2 : random() % 10;
    switch (pick) {
    case 0: return form(hostilenames[random() % hostilenames.size()]);
    case 1: return form(random() % 2 ? op_true : op_false);
    case 2:
    case 3: return form(op_not, randomformula(random, depth - 1, agents));
    case 4:
    case 5:
        return form(random() % 2 ? op_box : op_dia, agent(agents[random() % agents.size()]),
                    randomformula(random, depth - 1, agents));
    default: {
        static const logop ops[] = {op_and, op_or, op_imp, op_equiv};
        return form(ops[random() % 4], randomformula(random, depth - 1, agents),
                    randomformula(random, depth - 1, agents));
    }
    }
}

std::string prefix(const form& f) {
    std::string text;
    f.appendprefix(text);
    return text;
}

// The formulas of `text` read in `notation`, in prefix form, each error as one.
std::vector<std::string> readback(const notationrow& row, const std::string& text) {
    std::istringstream input(text);
    std::vector<std::string> read;
    if (row.session) {
        readcommands(
            input, "written",
            [&](form* f, bool, textplace) {
                if (f) read.push_back(prefix(names::unescapednames(*f)));
            },
            [&](const errorreport& e) {
                read.push_back("error " + std::to_string(e.line) + ":" + std::to_string(e.column) +
                               ": " + e.message);
            });
        return read;
    }
    std::unique_ptr<formulareader> reader = makereader(row.name, input, "written");
    reader->onerror = [&](const readerror& e) {
        read.push_back("error " + std::to_string(e.at.line) + ":" + std::to_string(e.at.column) +
                       ": " + e.message);
    };
    const bool escapes = makewriter(row.name)->escapes();
    while (auto e = reader->next())
        read.push_back(prefix(escapes ? names::unescapednames(e->formula) : e->formula));
    return read;
}

TEST(ConversionRoundTrip, EveryWrittenNotationReadsBackWithItsNamesKept) {
    std::size_t pairs = 0;
    for (const notationrow& row : notationtable()) {
        if (!row.readable() || !row.writable()) continue;
        SCOPED_TRACE(std::string(row.name));
        ++pairs;
        std::mt19937 random(20261226);
        std::unique_ptr<notation> writer = makewriter(row.name);
        // LWB numbers its agents and refuses named ones: it gets numbered agents alone.
        const std::vector<std::string>& agents = row.name == "lwb" ? numberedagents : hostileagents;
        std::ostringstream text;
        std::vector<std::string> written;
        for (int i = 0; i < 2000; ++i) {
            const form f = randomformula(random, 1 + i % 7, agents);
            ASSERT_EQ(writer->refuses(f), "") << prefix(f);
            writer->write(f, text);
            text << '\n';
            written.push_back(prefix(f));
        }
        writer->finish(text);
        const std::string output = text.str();
        // Nothing written is a control byte but the line ends, or a byte that is no UTF-8.
        for (std::size_t i = 0; i < output.size();) {
            if (output[i] == '\n') {
                ++i;
                continue;
            }
            const std::size_t n = names::character(std::string_view(output).substr(i));
            ASSERT_GT(n, 0u) << "byte " << i << " of " << output.substr(i, 40);
            i += n;
        }
        const std::vector<std::string> read = readback(row, output);
        ASSERT_EQ(read.size(), written.size());
        for (std::size_t i = 0; i < written.size(); ++i)
            ASSERT_EQ(read[i], written[i]) << "formula " << i + 1;
    }
    // modal, prefix, unicode, tptp, json, lwb and intohylo.
    EXPECT_EQ(pairs, 7u);
}

// The infix notation is the modal language without the ; that ends each command.
TEST(ConversionRoundTrip, InfixIsTheModalLanguage) {
    std::mt19937 random(7);
    std::unique_ptr<notation> infix = makewriter("infix");
    std::ostringstream text;
    std::vector<std::string> written;
    for (int i = 0; i < 1000; ++i) {
        const form f = randomformula(random, 1 + i % 6, hostileagents);
        infix->write(f, text);
        text << ";\n";
        written.push_back(prefix(f));
    }
    EXPECT_EQ(readback(*findnotation("modal"), text.str()), written);
}

// Names that the escape has to keep apart, and how a few of them are written.
TEST(ConversionRoundTrip, TheEscapeOfNames) {
    for (const std::string& name : hostilenames) {
        SCOPED_TRACE(name);
        const std::string escaped = names::escaped(name);
        EXPECT_TRUE(names::word(escaped));
        EXPECT_EQ(names::unescaped(escaped), name);
    }
    EXPECT_EQ(names::spelled("TRUE", {"TRUE"}), "q__TRUE");
    EXPECT_EQ(names::spelled("hello world", {}), "q__hello_20world");
    EXPECT_EQ(names::spelled("q__x", {}), "q__q_5F_5Fx");
    EXPECT_EQ(names::spelled("x_1", {}), "x_1");
    EXPECT_EQ(names::unescaped("q__zz_"), std::nullopt);
    EXPECT_EQ(names::unescaped("p"), std::nullopt);
}

} // namespace
