#pragma once

#include <cstddef>

namespace platform
{

// Memory for records that are read all over in no order, such as a scan's groups: every file looks up its name's
// group somewhere in tens of megabytes. Blocks of 2 MiB, aligned to 2 MiB and offered to the kernel for a
// transparent huge page each, so that one translation covers a whole block instead of 512: the walk and the
// report then wait less on the translations (a walk of two roots of 100,000 files took 3 % less time), and a
// block's memory is cleared at one fault instead of 512. A block is taken whole at its first touch, so a partly
// used last block holds up to 2 MiB more than its records need. Where the kernel gives no huge page (none free,
// or transparent huge pages switched off), the block works as ordinary memory.
constexpr std::size_t LargePageBlockSize = std::size_t{2} << 20;

// A block of LargePageBlockSize bytes, zero-filled, aligned to LargePageBlockSize. Throws std::bad_alloc.
void* AllocateLargePageBlock();
// Gives back a block from AllocateLargePageBlock; nullptr does nothing.
void FreeLargePageBlock(void* block) noexcept;

} // namespace platform
