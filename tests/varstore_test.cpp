// The meta-variable store: assignment, replacement, lookup and what stored formulas share.

#include "formulas/form.h"
#include "syntax/varstore.h"

#include <gtest/gtest.h>

#include <string>

using namespace modal;

namespace {

// Checks that the store keeps each entry at a fixed address, compares names exactly and shares
// formula nodes instead of copying them. Formulas are compared through their prefix text, and
// sharing is checked by use counts and node addresses.
std::string text(const form& f) {
    std::string s;
    f.appendprefix(s);
    return s;
}

TEST(Varstore, EmptyStoreHasNothing) {
    varstore<form> store;
    for (const char* name : {"x", "", "$x"}) {
        EXPECT_FALSE(store.contains(name));
        EXPECT_EQ(store.lookup(name), nullptr);
    }
}

TEST(Varstore, ReassignmentReplacesInPlaceAndKeepsEarlierFormulas) {
    varstore<form> store;
    store.assign("x", form("p"));
    // This pointer leads to the store's own entry, not to a copy, so after the second assign it
    // must show q.
    form* first = store.lookup("x");
    ASSERT_NE(first, nullptr);
    form built(op_not, *first);
    store.assign("x", form("q"));
    EXPECT_EQ(store.lookup("x"), first);
    EXPECT_EQ(text(*store.lookup("x")), "q");
    EXPECT_EQ(text(built), "~( p )");
    // Replacing x dropped the store's hold on p, which leaves the negation as its only owner.
    EXPECT_EQ(built.get<unary>()->sub.use_count(), 1u);
}

TEST(Varstore, NamesAreComparedExactly) {
    varstore<form> store;
    store.assign("x", form("p"));
    EXPECT_TRUE(store.contains("x"));
    EXPECT_FALSE(store.contains("X"));
    EXPECT_FALSE(store.contains("x "));
    store.assign("X", form("q"));
    EXPECT_EQ(text(*store.lookup("x")), "p");
    EXPECT_EQ(text(*store.lookup("X")), "q");
}

TEST(Varstore, StoringSharesTheNode) {
    form f(op_and, form("p"), form("q"));
    {
        varstore<form> store;
        store.assign("a", f);
        store.assign("b", f);
        // The three owners are f and the entries a and b. Assigning r to a below releases one of
        // them.
        EXPECT_EQ(f.use_count(), 3u);
        EXPECT_EQ(store.lookup("a")->get<binary>(), f.get<binary>());
        EXPECT_EQ(store.lookup("b")->get<binary>(), f.get<binary>());
        EXPECT_EQ(text(*store.lookup("b")), "&( p, q )");
        store.assign("a", form("r"));
        EXPECT_EQ(f.use_count(), 2u);
    }
    // The store releases what it holds.
    EXPECT_EQ(f.use_count(), 1u);
}

TEST(Varstore, EntriesStayPutAndCanBeChangedThroughLookup) {
    varstore<form> store;
    store.assign("m", form("p"));
    form* kept = store.lookup("m");
    // A thousand additions make a container that moves its entries as it grows likely to do so,
    // which would leave the kept pointer dangling.
    for (int i = 0; i < 1000; ++i)
        store.assign("v" + std::to_string(i), form(op_true));
    EXPECT_EQ(store.lookup("m"), kept);
    *kept = form(op_false);
    // The write went through the pointer alone, without assign, and lookup must still see it.
    EXPECT_EQ(text(*store.lookup("m")), "FALSE");
    EXPECT_EQ(text(*store.lookup("v999")), "TRUE");
}

} // namespace
