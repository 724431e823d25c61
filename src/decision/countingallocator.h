#ifndef MODALREPL_COUNTINGALLOCATOR_H
#define MODALREPL_COUNTINGALLOCATOR_H

#include <cstddef>
#include <memory>
#include <vector>

namespace modal {

// The allocator of the search's containers: it adds what each block takes to one count, so
// that the memory limit sees every byte the search holds and not an estimate of it. A block
// costs its size and what the C library's allocator keeps beside it.
template <class T> class countingallocator {
  public:
    using value_type = T;
    // The header and rounding of a block from malloc on a 64-bit system, at most.
    static constexpr std::size_t overhead = 16;

    explicit countingallocator(std::size_t* tally) noexcept : count(tally) {}
    template <class U>
    countingallocator(const countingallocator<U>& other) noexcept : count(other.counter()) {}

    T* allocate(std::size_t n) {
        T* p = std::allocator<T>().allocate(n);
        *count += n * sizeof(T) + overhead;
        return p;
    }
    void deallocate(T* p, std::size_t n) noexcept {
        *count -= n * sizeof(T) + overhead;
        std::allocator<T>().deallocate(p, n);
    }

    std::size_t* counter() const noexcept { return count; }
    template <class U> bool operator==(const countingallocator<U>& other) const noexcept {
        return count == other.counter();
    }

  private:
    std::size_t* count;
};

template <class T> using countedvector = std::vector<T, countingallocator<T>>;

} // namespace modal

#endif
