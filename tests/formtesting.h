#ifndef MODALREPL_TESTS_FORMTESTING_H
#define MODALREPL_TESTS_FORMTESTING_H

// Helpers of the formula tests.

#include "formulas/form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// Counts (of shared handles) made since the last resetcounts().
std::size_t countbase = 0;
std::size_t countsmade() {
    return modal::util::detail::counters.handedout() - countbase;
}
void resetcounts() {
    countbase = modal::util::detail::counters.handedout();
}

// Counts the counts made for the lifetime of the object.
struct countallocations {
    countallocations() { resetcounts(); }
};

std::string text(const modal::form& f) {
    std::string s;
    f.appendprefix(s);
    return s;
}

template <typename F> void expectdontknow(F f) {
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "dont know");
    }
}

} // namespace

#endif
