#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace platform
{

// The cores this process may run on (its affinity mask, which a container or taskset may narrow), at least 1.
unsigned UsableCores();

// One place per core, shared by the walks that run at once (the roots of one scan): a walk takes one for its first
// walker while it runs, and one for each helper it starts freely. Two roots on two cores thus walk as two walkers,
// as two finds would, instead of four that take turns on the cores (the scan of two roots of 100,000 files
// switched threads 580 times instead of 230, and took 2 % longer); once a root ends, its places go to the roots
// still walking. Walkers beyond the places are for WalkerPacing to allow. Thread-safe.
class CorePlaces
{
public:
    explicit CorePlaces(unsigned cores = UsableCores()) : cores(cores) {}

    // The walk's first walker, which always runs, whether or not a place is free.
    void Enter() { taken.fetch_add(1, std::memory_order_relaxed); }
    // A place for one more walker, when one is free.
    bool TryTake();
    // Gives back `count` places (the walk's first walker and the helpers it took places for).
    void Leave(std::uint32_t count) { taken.fetch_sub(count, std::memory_order_relaxed); }
    std::uint32_t Taken() const { return taken.load(std::memory_order_relaxed); }

private:
    const unsigned cores;
    std::atomic<std::uint32_t> taken{0};
};

// Whether a walk should add a walker. On a warm cache as many walkers as cores keep the processor busy, and each
// walker more only adds switching and contention; on a cold cache the walkers wait for the disk, which serves
// several requests at once, and the cores idle. The process's use is measured over stretches of `window`: the
// blocks it read from the disk, and its processor time against the wall time times the usable cores.
// Thread-safe.
class WalkerPacing
{
public:
    static constexpr std::chrono::milliseconds DefaultWindow{5};

    // `busyWaits`, when given, adds up the nanoseconds walkers slept waiting for each other (for a lock): that
    // time counts as used, since a core idle for it would idle with more walkers too.
    explicit WalkerPacing(std::chrono::milliseconds window = DefaultWindow, unsigned cores = UsableCores(),
                          const std::atomic<std::int64_t>* busyWaits = nullptr);

    // True while the last stretch (at least one window long) read from the disk: then every walker asked for
    // pays. Otherwise true once for every two stretches in a row that left at least half of the cores idle
    // (walkers that wait on something else than the disk, such as a file system in user space), so that one
    // walker is added at a time while the processor has room for it.
    bool MayAddWalker();

private:
    std::int64_t BusyWaits() const;

    const std::chrono::nanoseconds window;
    const unsigned cores;
    const std::atomic<std::int64_t>* const busyWaits;
    std::mutex mutex;
    std::chrono::steady_clock::time_point stretchStart;
    std::int64_t stretchStartCpuNs = 0; // with the busy waits
    std::int64_t stretchStartBlocks = 0;
    bool readTheDisk = false;
    int idleStretches = 0; // in a row, up to the last one
};

} // namespace platform
