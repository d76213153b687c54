#include "platform/ProcessorUse.h"

#include <sched.h>
#include <sys/resource.h>

namespace platform
{

namespace
{

struct ProcessUse {
    std::int64_t cpuNs = 0;
    std::int64_t blocksRead = 0;
};

// Processor time and blocks read of all the process's threads, those that ended included.
ProcessUse CurrentProcessUse()
{
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return {};
    const auto ns = [](const timeval& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(time.tv_usec) * 1000;
    };
    return {ns(usage.ru_utime) + ns(usage.ru_stime), static_cast<std::int64_t>(usage.ru_inblock)};
}

} // namespace

unsigned UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1u;
}

WalkerPacing::WalkerPacing(std::chrono::milliseconds window, unsigned cores,
                           const std::atomic<std::int64_t>* busyWaits)
    : window(window), cores(cores > 0 ? cores : 1), busyWaits(busyWaits),
      stretchStart(std::chrono::steady_clock::now())
{
    const ProcessUse use = CurrentProcessUse();
    stretchStartCpuNs = use.cpuNs + BusyWaits();
    stretchStartBlocks = use.blocksRead;
}

std::int64_t WalkerPacing::BusyWaits() const
{
    return busyWaits != nullptr ? busyWaits->load(std::memory_order_relaxed) : 0;
}

bool WalkerPacing::MayAddWalker()
{
    std::scoped_lock lock(mutex);
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::nanoseconds wall = now - stretchStart;
    if (wall < window)
        return readTheDisk;
    const ProcessUse use = CurrentProcessUse();
    const std::int64_t used = use.cpuNs + BusyWaits();
    const std::int64_t cpuUsed = used - stretchStartCpuNs;
    readTheDisk = use.blocksRead > stretchStartBlocks;
    stretchStart = now;
    stretchStartCpuNs = used;
    stretchStartBlocks = use.blocksRead;
    if (readTheDisk)
        return true;
    // Less than half the cores' time used, two stretches in a row. A stricter bound, or a single stretch, added
    // walkers in the moments when a walk that keeps the cores busy starts, runs short of folders or loses its
    // core to another program for a moment, which the walkers to come cannot use either: a warm scan of a
    // million files ran with 2 to 8 walkers from one run to the next.
    const bool idled = 2 * cpuUsed < wall.count() * static_cast<std::int64_t>(cores);
    idleStretches = idled ? idleStretches + 1 : 0;
    if (idleStretches < 2)
        return false;
    idleStretches = 0;
    return true;
}

bool CorePlaces::TryTake()
{
    std::uint32_t now = taken.load(std::memory_order_relaxed);
    while (now < cores) {
        if (taken.compare_exchange_weak(now, now + 1, std::memory_order_relaxed))
            return true;
    }
    return false;
}

} // namespace platform
