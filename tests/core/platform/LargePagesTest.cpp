#include "platform/LargePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// Blocks are aligned to their size (a huge page can only back an aligned block), start zero-filled as the group
// records built in them expect, are each the full size and writable, and do not overlap.
TEST(LargePagesTest, BlocksAreAlignedZeroFilledAndApart)
{
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 3; ++i)
        blocks.push_back(static_cast<unsigned char*>(platform::AllocateLargePageBlock()));
    for (unsigned char* block : blocks) {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % platform::LargePageBlockSize, 0u);
        EXPECT_TRUE(std::all_of(block, block + platform::LargePageBlockSize, [](unsigned char b) { return b == 0; }));
        std::memset(block, 0xA5, platform::LargePageBlockSize);
    }
    std::sort(blocks.begin(), blocks.end());
    for (std::size_t i = 1; i < blocks.size(); ++i)
        EXPECT_GE(blocks[i] - blocks[i - 1], static_cast<std::ptrdiff_t>(platform::LargePageBlockSize));
    for (unsigned char* block : blocks)
        platform::FreeLargePageBlock(block);
    platform::FreeLargePageBlock(nullptr);
}

// Arrays of a multiple of the block size come from large pages, aligned; any other size from the heap. Either way
// a vector of them behaves as any other.
TEST(LargePagesTest, TheAllocatorTakesLargePagesForWholeBlocksOnly)
{
    using Allocator = platform::LargePageAllocator<std::uint64_t>;
    const std::size_t perBlock = platform::LargePageBlockSize / sizeof(std::uint64_t);
    EXPECT_FALSE(Allocator::OnLargePages(16));
    EXPECT_FALSE(Allocator::OnLargePages(perBlock / 2));
    EXPECT_FALSE(Allocator::OnLargePages(perBlock + 1));
    EXPECT_TRUE(Allocator::OnLargePages(perBlock));
    EXPECT_TRUE(Allocator::OnLargePages(4 * perBlock));
    for (const std::size_t count : {std::size_t{1000}, perBlock, 4 * perBlock}) {
        std::vector<std::uint64_t, Allocator> table(count, 7);
        EXPECT_EQ(table.size(), count);
        if (Allocator::OnLargePages(count)) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table.data()) % platform::LargePageBlockSize, 0u);
        }
        table.back() = 9;
        std::vector<std::uint64_t, Allocator> moved;
        moved.swap(table);
        EXPECT_EQ(moved.front(), 7u);
        EXPECT_EQ(moved.back(), 9u);
    }
}

} // namespace
