#ifndef MODALREPL_UTIL_BLOCKPOOL_H
#define MODALREPL_UTIL_BLOCKPOOL_H

#include <cstddef>
#include <new>

namespace modal {

#if defined(__SANITIZE_ADDRESS__)
#define MODAL_BLOCK_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MODAL_BLOCK_POOL 0
#endif
#endif
#ifndef MODAL_BLOCK_POOL
#define MODAL_BLOCK_POOL 1
#endif

namespace util {

// A single-threaded free list of equal blocks for objects that are made and dropped by the
// million, carved from chunks that grow geometrically. A chunk is handed out front to back as
// it is needed, so that its memory is touched only when blocks are really used. Chunks are
// kept for the life of the process: objects held by static objects may be released after any
// destructor of ours has run. Under AddressSanitizer the blocks come from the global heap
// instead, so that misuse of an object is still caught.
template <std::size_t size, std::size_t alignment> class blockpool {
    union block {
        block* next;
        alignas(alignment) unsigned char bytes[size];
    };
    static constexpr std::size_t firstchunk = 256, lastchunk = 1 << 16;

    block* free = nullptr;
    block* oldest = nullptr; // each chunk's first block links to the chunk made after it
    block* current = nullptr;
    block* unused = nullptr; // the part of the current chunk not handed out yet
    block* chunkend = nullptr;
    std::size_t chunksize = firstchunk; // of the chunk after the current one
    std::size_t handed = 0, returned = 0;

    [[gnu::noinline]] void nextchunk() {
        block* chunk = current ? current->next : oldest;
        if (!chunk) {
            chunk = static_cast<block*>(::operator new(chunksize * sizeof(block)));
            chunk->next = nullptr;
            (current ? current->next : oldest) = chunk;
        }
        current = chunk;
        unused = chunk + 1;
        chunkend = chunk + chunksize;
        if (chunksize < lastchunk) chunksize *= 2;
    }

    // With nothing handed out, the blocks are handed out again front to back, so that the
    // objects made next lie in the order they are made instead of scattered over the free
    // list. Between commands nothing is alive, and big formulas are then walked in memory
    // order.
    [[gnu::noinline]] void restart() noexcept {
        free = nullptr;
        current = oldest;
        unused = oldest + 1;
        chunkend = oldest + firstchunk;
        chunksize = firstchunk * 2;
    }

  public:
    // Blocks handed out so far; for tests.
    std::size_t handedout() const { return handed; }

    void* get() {
        if (!MODAL_BLOCK_POOL) {
            void* p = ::operator new(size);
            ++handed;
            return p;
        }
        if (free) {
            block* b = free;
            free = b->next;
            ++handed;
            return b;
        }
        // Counted only once the block is there: a failed allocation hands out nothing.
        if (unused == chunkend) [[unlikely]]
            nextchunk();
        ++handed;
        return unused++;
    }
    // Collects the blocks that a walk frees one after another while it takes none: they are
    // linked in front of the free list as they come, and the count that tells when everything
    // is back is updated once, when the batch ends. Until then the pool must not be used
    // otherwise.
    class batch {
        blockpool& pool;
        block* head;
        std::size_t count = 0;

      public:
        explicit batch(blockpool& p) noexcept : pool(p), head(p.free) {}
        batch(const batch&) = delete;
        batch& operator=(const batch&) = delete;
        ~batch() {
            if (!MODAL_BLOCK_POOL) return;
            pool.returned += count;
            if (pool.returned == pool.handed) [[unlikely]]
                pool.restart();
            else
                pool.free = head;
        }
        void put(void* p) noexcept {
            if (!MODAL_BLOCK_POOL) {
                ::operator delete(p);
                return;
            }
            auto* b = static_cast<block*>(p);
            b->next = head;
            head = b;
            ++count;
        }
    };

    void put(void* p) noexcept {
        if (!MODAL_BLOCK_POOL) {
            ::operator delete(p);
            return;
        }
        if (++returned == handed) [[unlikely]] {
            restart();
            return;
        }
        auto* b = static_cast<block*>(p);
        b->next = free;
        free = b;
    }
};

} // namespace util

} // namespace modal

#endif
