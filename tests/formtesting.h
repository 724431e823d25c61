#ifndef MODALREPL_TESTS_FORMTESTING_H
#define MODALREPL_TESTS_FORMTESTING_H

// Helpers of the formula tests. This header replaces the global operator new, so each test
// program includes it once.

#include "form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

// Counts the allocations of a count (an unsigned 64-bit integer) while `counting` is set; the
// nodes and the containers involved are all larger than that.
namespace {
bool counting = false;
std::size_t counts = 0;
} // namespace

// Not inlined, so that the compiler does not see malloc paired with operator delete and warn.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (counting && size == sizeof(std::uint64_t)) ++counts;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// False when a memory checker brings its own operator new, which leaves the counts at zero.
bool countingworks() {
    counts = 0;
    counting = true;
    void* p = ::operator new(sizeof(std::uint64_t));
    counting = false;
    ::operator delete(p);
    return counts == 1;
}

// Counts allocations of counts for the lifetime of the object.
struct countallocations {
    countallocations() {
        counts = 0;
        counting = true;
    }
    ~countallocations() { counting = false; }
};

std::string text(const form& f) {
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
