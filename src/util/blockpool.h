#ifndef MODALREPL_UTIL_BLOCKPOOL_H
#define MODALREPL_UTIL_BLOCKPOOL_H

#include <cstddef>
#include <new>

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
    block* chunks = nullptr; // each chunk's first block links to the chunk before it
    block* unused = nullptr; // the part of the newest chunk not handed out yet
    block* chunkend = nullptr;
    std::size_t chunksize = firstchunk;
    std::size_t handed = 0;

    void newchunk() {
        auto* chunk = static_cast<block*>(::operator new(chunksize * sizeof(block)));
        chunk->next = chunks;
        chunks = chunk;
        unused = chunk + 1;
        chunkend = chunk + chunksize;
        if (chunksize < lastchunk) chunksize *= 2;
    }

  public:
    // Blocks handed out so far; for tests.
    std::size_t handedout() const { return handed; }

    void* get() {
        ++handed;
        if (!MODAL_BLOCK_POOL) return ::operator new(size);
        if (free) {
            block* b = free;
            free = b->next;
            return b;
        }
        if (unused == chunkend) newchunk();
        return unused++;
    }
    void put(void* p) noexcept {
        if (!MODAL_BLOCK_POOL) {
            ::operator delete(p);
            return;
        }
        auto* b = static_cast<block*>(p);
        b->next = free;
        free = b;
    }
};

} // namespace util

#endif
