// Agents: interning, numbering in order of first use, and the table printout.

#include "formulas/agent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

using namespace modal;

namespace {

std::string printed(agent a) {
    std::ostringstream out;
    out << a;
    return out.str();
}

// The whole process shares one table, so this text holds the names other tests interned as well.
std::string table() {
    std::ostringstream out;
    agent::printall(out);
    return out.str();
}

// Runs `body` in a freshly started copy of this program, so the agent table starts empty
// whatever other tests in this process have interned; `body` returns whether it passed.
template <typename F> void infreshprocess(F body) {
    // In this style the child starts the program again and runs the calling test from its top, so
    // a caller must make no agent ahead of this call.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(body() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(Agent, EqualNamesAreOneEntryNumberedInOrderOfFirstUse) {
    agent::table& map = agent::getmap();
    // Earlier tests may have filled the table, so the numbers are checked relative to this size:
    // if it is 5, a gets 5, b gets 6 and the repeated name adds nothing.
    std::uint64_t before = map.size();
    agent a("interning a");
    agent b(std::string("interning b"));
    agent again("interning a");
    EXPECT_EQ(map.size(), before + 2);
    EXPECT_EQ(map.at("interning a"), before);
    EXPECT_EQ(map.at("interning b"), before + 1);
    // Equal addresses show that both agents refer to one stored string, which comparing the text
    // could not tell.
    EXPECT_EQ(&again.getstring(), &a.getstring());
    EXPECT_NE(&b.getstring(), &a.getstring());
    EXPECT_EQ(printed(again), "interning a");
}

TEST(Agent, UnindexedAndIndexOneAreTheSameAgent) {
    for (unsigned n : {1u, 17u}) {
        // Once the number comes first, once the literal name.
        agent fromnumber("#" + std::to_string(n));
        agent literal(n == 1 ? "#1" : "#17");
        EXPECT_EQ(&fromnumber.getstring(), &literal.getstring()) << n;
    }
}

TEST(Agent, PrintsTheNameOnlyAsStored) {
    std::ostringstream out;
    // The bars mark where each name begins and ends, so added quotes or trimmed blanks would show.
    out << agent("NOT FOUND") << '|' << agent("") << '|' << agent(" x ");
    EXPECT_EQ(out.str(), "NOT FOUND|| x ");
    EXPECT_EQ(agent("NOT FOUND").getstring(), "NOT FOUND");
    EXPECT_EQ(agent::getmap().count(""), 1u);
}

TEST(Agent, EntriesStayInPlaceWhileTheTableGrows) {
    agent first("stable first");
    // Held across the insertions below, this address stops matching if growth moves the entry.
    const std::string* where = &first.getstring();
    for (int i = 0; i < 5000; ++i)
        agent("stable " + std::to_string(i));
    EXPECT_EQ(&agent("stable first").getstring(), where);
    EXPECT_EQ(first.getstring(), "stable first");
}

TEST(Agent, PrintallListsEveryEntryWithItsNumber) {
    agent("list x");
    agent("list y");
    std::string text = table();
    // The head ends at the brace because an empty table prints only one blank between the braces;
    // the blank ahead of the first entry therefore belongs to the body.
    const std::string head = "Table of Agents = {", tail = " }\n";
    // Without this check, the subtraction for the tail could wrap around on a short text.
    ASSERT_GE(text.size(), head.size() + tail.size());
    ASSERT_EQ(text.substr(0, head.size()), head);
    ASSERT_EQ(text.substr(text.size() - tail.size()), tail);
    std::string body = text.substr(head.size(), text.size() - head.size() - tail.size());
    ASSERT_EQ(body.substr(0, 1), " ");
    // No name made here contains ", ", so the separators split the list unambiguously.
    std::set<std::string> listed;
    std::size_t start = 1;
    for (;;) {
        std::size_t end = body.find(", ", start);
        // In " a/0, b/1" the first comma is at 4, so three characters from 1 give "a/0"; the next
        // start is 6, where no separator is left and npos takes the rest.
        listed.insert(body.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    // Comparing sets leaves the order of printing open.
    std::set<std::string> expected;
    for (const auto& [name, number] : agent::getmap())
        expected.insert(name + "/" + std::to_string(number));
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(listed.count("list x/" + std::to_string(agent::getmap().at("list x"))), 1u);
}

TEST(Agent, FreshTablePrintsEmptyAndNumbersTheFirstAgentZero) {
    infreshprocess([] {
        bool ok = table() == "Table of Agents = { }\n";
        agent x("x");
        ok = ok && table() == "Table of Agents = { x/0 }\n";
        agent("y");
        // The name is already known, so the size stays 2, although the temporary agents are gone
        // by then.
        agent("x");
        ok = ok && agent::getmap().size() == 2 && agent::getmap().at("y") == 1;
        if (!ok) std::cerr << table();
        return ok;
    });
}

TEST(Agent, DefaultAgentMadeFirstIsNumberZero) {
    infreshprocess([] {
        // The number comes from the order of first use, not from the digit in the name: "#1" gets
        // 0 here.
        agent unindexed("#1");
        agent indexed("#" + std::to_string(1));
        return agent::getmap().size() == 1 && agent::getmap().at("#1") == 0 &&
               &unindexed.getstring() == &indexed.getstring();
    });
}

} // namespace
