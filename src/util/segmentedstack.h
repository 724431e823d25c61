#ifndef MODALREPL_UTIL_SEGMENTEDSTACK_H
#define MODALREPL_UTIL_SEGMENTEDSTACK_H

#include <cstddef>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace util {

// A stack in segments of equal size that never move: growing adds a segment instead of
// copying everything at each doubling, and references stay valid while their element is on
// the stack. Segments are kept when the stack shrinks, so that a stack that grows again
// reuses memory already touched instead of faulting in fresh pages.
template <typename T> class segmentedstack {
    static constexpr std::size_t shift = sizeof(T) <= 8 ? 13 : 11;
    static constexpr std::size_t segmentsize = std::size_t(1) << shift;
    static constexpr std::size_t mask = segmentsize - 1;

    std::vector<T*> segments;
    // The segment in use: elements go from `base` up to `top`; `end` is where it ends. A
    // segment in use is never empty unless the whole stack is, so the top element is always
    // just below `top`.
    std::size_t current = 0;
    T* base = nullptr;
    T* top = nullptr;
    T* end = nullptr;
    // From `floor` up, the segment in use holds the `near` elements below the top that a step
    // of a parser reads or pops, and one more, which one comparison tells.
    T* floor = nullptr;

    T* slot(std::size_t i) const { return segments[i >> shift] + (i & mask); }
    // Whether the segment in use holds at least n elements; in bytes, which saves a division
    // for elements whose size is no power of two.
    bool holds(std::size_t n) const {
        return n * sizeof(T) <= std::size_t(reinterpret_cast<const char*>(top) -
                                            reinterpret_cast<const char*>(base));
    }
    T* fromtopslot(std::size_t i) const {
        if ((i <= near && top >= floor) || holds(i)) [[likely]]
            return top - i;
        return slot(size() - i);
    }

    [[gnu::noinline]] void nextsegment() {
        std::size_t next = base ? current + 1 : 0;
        if (next == segments.size()) {
            // Room for the pointer first, so that a failure leaves no segment unowned; the
            // list grows geometrically like any vector.
            if (segments.size() == segments.capacity()) segments.reserve(2 * segments.size() + 8);
            segments.push_back(static_cast<T*>(
                ::operator new(segmentsize * sizeof(T), std::align_val_t(alignof(T)))));
        }
        current = next;
        base = top = segments[current];
        end = base + segmentsize;
        floor = base + near + 1;
    }
    static void destroy(T* first, std::size_t n) noexcept {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (T* p = first + n; p != first;)
                (--p)->~T();
    }
    void previoussegment() noexcept {
        --current;
        base = segments[current];
        top = end = base + segmentsize;
        floor = base + near + 1;
    }

    void popfar(std::size_t n) noexcept {
        while (!holds(n) && current > 0) {
            std::size_t here = std::size_t(top - base);
            destroy(base, here);
            n -= here;
            previoussegment();
        }
        top -= n;
        destroy(top, n);
        if (top == base && current > 0) previoussegment();
    }

  public:
    using value_type = T;
    // How many elements below the top `popnear` and a quick `fromtop` reach.
    static constexpr std::size_t near = 4;

    segmentedstack() = default;
    segmentedstack(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    segmentedstack(const segmentedstack&) = delete;
    segmentedstack& operator=(const segmentedstack&) = delete;
    ~segmentedstack() {
        clear();
        for (T* s : segments)
            ::operator delete(s, std::align_val_t(alignof(T)));
    }

    template <typename Iterator> void assign(Iterator first, Iterator last) {
        clear();
        for (; first != last; ++first)
            emplace_back(*first);
    }
    segmentedstack& operator=(std::initializer_list<T> values) {
        assign(values.begin(), values.end());
        return *this;
    }
    template <typename Range> segmentedstack& operator=(const Range& values) {
        assign(values.begin(), values.end());
        return *this;
    }

    std::size_t size() const { return current * segmentsize + std::size_t(top - base); }
    bool empty() const { return top == base; }

    T& operator[](std::size_t i) { return *slot(i); }
    const T& operator[](std::size_t i) const { return *slot(i); }
    T& back() { return top[-1]; }
    // The i-th element from the top, 1 being the top: mostly in the segment in use.
    T& fromtop(std::size_t i) { return *fromtopslot(i); }
    const T& fromtop(std::size_t i) const { return *fromtopslot(i); }
    const T& back() const { return top[-1]; }

    template <typename... Args> T& emplace_back(Args&&... args) {
        if (top == end) [[unlikely]]
            nextsegment();
        T* p = ::new (top) T(std::forward<Args>(args)...);
        ++top;
        return *p;
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    void pop_back() noexcept {
        --top;
        top->~T();
        if (top == base && current > 0) [[unlikely]]
            previoussegment();
    }
    // Drops the top `n` elements. Mostly they leave some of the segment in use, which the floor
    // tells; otherwise it goes segment by segment.
    void pop(std::size_t n) noexcept {
        if (n <= near) [[likely]]
            popnear(n);
        else
            popfar(n);
    }
    // The same for n up to `near`, which the caller knows.
    void popnear(std::size_t n) noexcept {
        if (top >= floor) [[likely]] {
            top -= n;
            destroy(top, n);
            return;
        }
        popfar(n);
    }
    void clear() noexcept {
        while (!empty())
            pop_back();
    }
};

} // namespace util

#endif
