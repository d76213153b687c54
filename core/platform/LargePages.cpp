#include "platform/LargePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace platform
{

void* AllocateLargePageBlock()
{
    // Twice the size, so that an aligned block lies inside; the rest is given back at once.
    const std::size_t mapped = 2 * LargePageBlockSize;
    void* area = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + LargePageBlockSize - 1) & ~(std::uintptr_t{LargePageBlockSize} - 1);
    if (const std::size_t head = aligned - start; head > 0)
        ::munmap(area, head);
    if (const std::size_t tail = start + mapped - (aligned + LargePageBlockSize); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + LargePageBlockSize), tail);
    void* block = reinterpret_cast<void*>(aligned);
    // Only advice: without it (an old kernel, huge pages off) the block is ordinary memory.
    ::madvise(block, LargePageBlockSize, MADV_HUGEPAGE);
    return block;
}

void FreeLargePageBlock(void* block) noexcept
{
    if (block != nullptr)
        ::munmap(block, LargePageBlockSize);
}

} // namespace platform
