#include "platform/LargePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>
#include <new>

namespace platform
{

void* AllocateLargePages(std::size_t bytes)
{
    if (bytes == 0 || bytes % LargePageBlockSize != 0 || bytes > std::numeric_limits<std::size_t>::max() / 2)
        throw std::bad_alloc();
    // One block more, so that an aligned run lies inside; the rest is given back at once.
    const std::size_t mapped = bytes + LargePageBlockSize;
    void* area = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + LargePageBlockSize - 1) & ~(std::uintptr_t{LargePageBlockSize} - 1);
    if (const std::size_t head = aligned - start; head > 0)
        ::munmap(area, head);
    if (const std::size_t tail = start + mapped - (aligned + bytes); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    void* pages = reinterpret_cast<void*>(aligned);
    // Only advice: without it (an old kernel, huge pages off) the memory is ordinary memory.
    ::madvise(pages, bytes, MADV_HUGEPAGE);
    return pages;
}

void FreeLargePages(void* pages, std::size_t bytes) noexcept
{
    if (pages != nullptr)
        ::munmap(pages, bytes);
}

} // namespace platform
