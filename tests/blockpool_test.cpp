/*
 * Takes, returns and retakes 24-byte blocks and checks which addresses come back. Both tests draw
 * through one helper that overwrites each block in full, so reuse is tried on blocks whose old
 * content is gone. One test keeps a single block live meanwhile, the other returns them all; each
 * has its own pool and gives every block back before that pool is destroyed.
 */
#include "formulas/blockpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

using namespace modal;

namespace {

using pool24 = util::blockpool<24, 8>;

// Enough blocks to span several chunks.
constexpr int many = 5000;

std::vector<void*> take(pool24& pool, int n) {
    std::vector<void*> blocks;
    for (int i = 0; i < n; ++i) {
        blocks.push_back(pool.get());
        std::memset(blocks.back(), i & 0xff, 24);
    }
    return blocks;
}

TEST(BlockPool, LiveBlocksAreNeverHandedOutAgain) {
    if (!MODAL_BLOCK_POOL) GTEST_SKIP() << "blocks come from the heap in this build";
    pool24 pool;
    std::vector<void*> first = take(pool, many);
    // Keep one block alive in the middle and give back all the others, newest first.
    void* kept = first[many / 2];
    std::memset(kept, 0x5a, 24);
    for (int i = many - 1; i >= 0; --i)
        if (first[i] != kept) pool.put(first[i]);

    // Only 4999 blocks were returned, so 10000 requests need both reused and new ones.
    std::vector<void*> second = take(pool, 2 * many);
    std::set<void*> distinct(second.begin(), second.end());
    EXPECT_EQ(distinct.size(), second.size());
    EXPECT_EQ(distinct.count(kept), 0u);
    for (int i = 0; i < 24; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(kept)[i], 0x5a);
    for (void* p : second)
        pool.put(p);
    pool.put(kept);
}

TEST(BlockPool, AfterEverythingIsReturnedBlocksComeAgainInTheirFirstOrder) {
    if (!MODAL_BLOCK_POOL) GTEST_SKIP() << "blocks come from the heap in this build";
    pool24 pool;
    std::vector<void*> first = take(pool, many);
    // Returned in an order unlike the one they were handed out in.
    std::vector<void*> shuffled = first;
    // Reverses the first 1666 blocks, then starts the sequence at position 2500.
    std::reverse(shuffled.begin(), shuffled.begin() + many / 3);
    std::rotate(shuffled.begin(), shuffled.begin() + many / 2, shuffled.end());
    for (void* p : shuffled)
        pool.put(p);

    std::vector<void*> second = take(pool, many);
    EXPECT_EQ(second, first);
    // The count covers both rounds, 10000 in all; returning blocks does not lower it.
    EXPECT_EQ(pool.handedout(), 2u * many);
    for (void* p : second)
        pool.put(p);
}

} // namespace
