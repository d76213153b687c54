#pragma once

#include <cstddef>
#include <memory>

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

// `bytes` (a multiple of LargePageBlockSize), zero-filled, aligned to LargePageBlockSize. Throws std::bad_alloc.
void* AllocateLargePages(std::size_t bytes);
// Gives back what AllocateLargePages(bytes) gave; nullptr does nothing.
void FreeLargePages(void* pages, std::size_t bytes) noexcept;

inline void* AllocateLargePageBlock()
{
    return AllocateLargePages(LargePageBlockSize);
}
inline void FreeLargePageBlock(void* block) noexcept
{
    FreeLargePages(block, LargePageBlockSize);
}

// An allocator for arrays read in no order that may grow large (a hash table's slots): those of at least
// LargePageBlockSize bytes, when a multiple of it, come from AllocateLargePages; smaller ones from the heap.
template <class T> struct LargePageAllocator {
    using value_type = T;

    LargePageAllocator() = default;
    template <class U> LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

    static bool OnLargePages(std::size_t count)
    {
        const std::size_t bytes = count * sizeof(T);
        return bytes >= LargePageBlockSize && bytes % LargePageBlockSize == 0;
    }
    T* allocate(std::size_t count)
    {
        if (OnLargePages(count))
            return static_cast<T*>(AllocateLargePages(count * sizeof(T)));
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* items, std::size_t count) noexcept
    {
        if (OnLargePages(count))
            FreeLargePages(items, count * sizeof(T));
        else
            std::allocator<T>().deallocate(items, count);
    }
    template <class U> bool operator==(const LargePageAllocator<U>&) const noexcept { return true; }
};

} // namespace platform
