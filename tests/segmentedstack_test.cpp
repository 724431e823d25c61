#include "util/segmentedstack.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Counts the objects alive, so that a pop that forgets a destructor, or runs one twice, shows.
struct counted {
    static inline int alive = 0;
    std::string text; // long enough to live on the heap: a leak or a double free shows too
    explicit counted(int n) : text("element number " + std::to_string(n) + " of the stack") {
        ++alive;
    }
    counted(const counted& c) : text(c.text) { ++alive; }
    ~counted() { --alive; }
};

// Segments of symbols hold 2048 elements, of states 8192; the sizes cross several boundaries.
constexpr std::size_t many = 3 * 2048 + 5;

void expectsame(util::segmentedstack<counted>& s, const std::vector<std::string>& model) {
    ASSERT_EQ(s.size(), model.size());
    ASSERT_EQ(s.empty(), model.empty());
    for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(s[i].text, model[i]) << "at " << i;
    for (std::size_t i = 1; i <= model.size() && i <= 6; ++i)
        ASSERT_EQ(s.fromtop(i).text, model[model.size() - i]) << "from the top " << i;
    if (!model.empty()) {
        EXPECT_EQ(s.back().text, model.back());
    }
}

TEST(SegmentedStack, FollowsAVectorThroughGrowingAndShrinking) {
    // Each step pushes `push` elements, then pops `pop`, singly or in one `pop(n)`; the stack
    // must then read as the vector that did the same.
    struct step {
        std::size_t push, pop;
        bool together;
    } steps[] = {
        // Down to segment boundaries, by one pop of several and by single pops.
        {many, 0, false},
        {0, 5, true},
        {0, 2048, true},
        {0, 1, false},
        {1, 0, false},
        {0, 2048, false},
        {4100, 0, false},
        {0, 4100, true},
        // Within a segment, to empty, and everything at once.
        {0, 2040, false},
        {2, 0, false},
        {0, 2, true},
        {0, 8, true},
        {many, many, true},
    };
    util::segmentedstack<counted> s;
    std::vector<std::string> model;
    int made = 0;
    for (const step& st : steps) {
        for (std::size_t k = 0; k < st.push; ++k) {
            s.emplace_back(made);
            model.push_back(counted(made++).text);
        }
        ASSERT_LE(st.pop, model.size());
        if (st.together)
            s.pop(st.pop);
        else
            for (std::size_t k = 0; k < st.pop; ++k)
                s.pop_back();
        model.resize(model.size() - st.pop);
        expectsame(s, model);
        EXPECT_EQ(counted::alive, static_cast<int>(model.size()));
    }
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(counted::alive, 0);
}

TEST(SegmentedStack, ElementsDoNotMoveWhileTheStackGrows) {
    util::segmentedstack<counted> s;
    std::vector<const counted*> where;
    for (std::size_t k = 0; k < many; ++k)
        where.push_back(&s.emplace_back(static_cast<int>(k)));
    for (std::size_t k = 0; k < many; ++k)
        ASSERT_EQ(&s[k], where[k]);
}

TEST(SegmentedStack, DestroysWhatItStillHolds) {
    {
        util::segmentedstack<counted> s;
        for (std::size_t k = 0; k < many; ++k)
            s.emplace_back(static_cast<int>(k));
    }
    EXPECT_EQ(counted::alive, 0);
}

TEST(SegmentedStack, AssignsFromARangeAndAList) {
    util::segmentedstack<std::size_t> s;
    s = {4, 5, 6};
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s.back(), 6u);
    EXPECT_EQ(s.fromtop(3), 4u);
    std::vector<std::size_t> values(20000);
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = k * 7;
    s = values;
    ASSERT_EQ(s.size(), values.size());
    for (std::size_t k = 0; k < values.size(); ++k)
        ASSERT_EQ(s[k], values[k]);
    s.pop(values.size() - 1);
    EXPECT_EQ(s.size(), 1u);
    EXPECT_EQ(s.back(), 0u);
}

} // namespace
