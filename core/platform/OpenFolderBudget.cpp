#include "platform/OpenFolderBudget.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>

namespace platform
{

// A walker cannot work with fewer than four descriptors (see DirectoryWalker::LeastDescriptors).
OpenFolderBudget::OpenFolderBudget(std::size_t capacity) : capacity(std::max<std::size_t>(capacity, 4)) {}

bool OpenFolderBudget::Acquire(std::size_t count, const std::function<bool()>& stopRequested)
{
    // More than the whole budget can never be granted; a walker asking for that gets all of it instead of
    // waiting for ever.
    count = std::min(count, capacity);
    std::unique_lock lock(mutex);
    while (capacity - inUse < count) {
        if (stopRequested && stopRequested())
            return false;
        released.wait_for(lock, std::chrono::milliseconds(20));
    }
    inUse += count;
    mostInUse = std::max(mostInUse, inUse);
    return true;
}

bool OpenFolderBudget::TryAcquireOne()
{
    std::scoped_lock lock(mutex);
    if (inUse >= capacity)
        return false;
    ++inUse;
    mostInUse = std::max(mostInUse, inUse);
    return true;
}

void OpenFolderBudget::Release(std::size_t count)
{
    {
        std::scoped_lock lock(mutex);
        inUse -= std::min(count, inUse);
    }
    released.notify_all();
}

std::size_t OpenFolderBudget::MostInUse() const
{
    std::scoped_lock lock(mutex);
    return mostInUse;
}

std::size_t OpenFolderBudgetFor(std::size_t limit)
{
    // A quarter of a small limit, and never more than 256, stays free for the rest of the program.
    const std::size_t reserve = std::min<std::size_t>(256, std::max<std::size_t>(limit / 4, 8));
    return limit > reserve + 8 ? limit - reserve : 8;
}

OpenFolderBudget& ProcessOpenFolderBudget()
{
    static OpenFolderBudget budget([] {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return OpenFolderBudgetFor(1024);
        if (limit.rlim_cur < limit.rlim_max) {
            rlimit raised = limit;
            raised.rlim_cur = limit.rlim_max;
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
                limit = raised;
        }
        // An unlimited or huge limit still gives a bounded budget: nobody needs a million open folders.
        constexpr rlim_t MostUseful = 1 << 16;
        const rlim_t usable = limit.rlim_cur == RLIM_INFINITY ? MostUseful : std::min(limit.rlim_cur, MostUseful);
        return OpenFolderBudgetFor(static_cast<std::size_t>(usable));
    }());
    return budget;
}

} // namespace platform
