#ifndef MODALREPL_UTIL_SHARED_PTR_H
#define MODALREPL_UTIL_SHARED_PTR_H

#include "blockpool.h"

#include <cstdint>
#include <new>
#include <utility>

namespace modal {

namespace util {

namespace detail {
// Counters are made whenever a formula is shared, and dropped with it.
inline constinit blockpool<sizeof(std::uint64_t), alignof(std::uint64_t)> counters;
} // namespace detail

// Reference-counting pointer whose counter is allocated only when the object gets its
// second owner, so that a node built once and then only moved never pays for one.
// Single-threaded: the count is a plain integer.
template <typename T> class shared_ptr {
    T* object;
    mutable std::uint64_t* counter;

  public:
    explicit shared_ptr(T* p) : object(p), counter(nullptr) {}

    shared_ptr(const shared_ptr& h) : object(h.object), counter(h.counter) {
        if (counter)
            ++*counter;
        else {
            counter = ::new (detail::counters.get()) std::uint64_t(2);
            h.counter = counter;
        }
    }

    shared_ptr(shared_ptr&& h) noexcept : object(h.object), counter(h.counter) {
        h.object = nullptr;
        h.counter = nullptr;
    }

    shared_ptr& operator=(const shared_ptr& h) {
        shared_ptr tmp(h);
        *this = std::move(tmp);
        return *this;
    }

    shared_ptr& operator=(shared_ptr&& h) noexcept {
        std::swap(object, h.object);
        std::swap(counter, h.counter);
        return *this;
    }

    ~shared_ptr() {
        if (counter) {
            if (--*counter > 0) return;
            detail::counters.put(counter);
        }
        delete object;
    }

    // For the sole owner: frees the counter, if any, and hands the object to the caller, who
    // must then destroy or free it; this handle is left empty.
    T* relinquish() noexcept {
        if (counter) detail::counters.put(counter);
        T* p = object;
        object = nullptr;
        counter = nullptr;
        return p;
    }

    T& operator*() const { return *object; }
    T* get() const { return object; }

    // True when destroying this handle would do nothing: it holds neither an object nor a
    // counter (a copy of a moved-from handle holds a counter without an object).
    bool empty() const { return !object && !counter; }

    // True when destroying this handle would destroy the object.
    bool unique() const { return object && (!counter || *counter == 1); }

    std::uint64_t use_count() const { return object ? (counter ? *counter : 1) : 0; }
};

} // namespace util

} // namespace modal

#endif
