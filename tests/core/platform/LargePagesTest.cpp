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

} // namespace
