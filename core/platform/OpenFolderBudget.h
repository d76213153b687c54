#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace platform
{

// The folders that walkers may hold open at once, shared by every walker of the process: each worker on its
// own would stay within its cap, but forty deep roots together would run out of descriptors and end with
// "Too many open files". A walker first waits for the few descriptors it cannot do without, then takes more
// only while some are left, so any number of roots at any depth completes. Any thread may call it.
class OpenFolderBudget
{
public:
    explicit OpenFolderBudget(std::size_t capacity);
    OpenFolderBudget(const OpenFolderBudget&) = delete;
    OpenFolderBudget& operator=(const OpenFolderBudget&) = delete;

    // Waits until `count` descriptors are free and takes them; gives up (false, nothing taken) as soon as
    // `stopRequested` returns true, which is asked every few milliseconds while waiting.
    bool Acquire(std::size_t count, const std::function<bool()>& stopRequested);
    // Takes one descriptor when one is free, without waiting.
    bool TryAcquireOne();
    void Release(std::size_t count);

    std::size_t Capacity() const { return capacity; }
    // The most descriptors ever taken at once; for tests.
    std::size_t MostInUse() const;

private:
    const std::size_t capacity;
    mutable std::mutex mutex;
    std::condition_variable released;
    std::size_t inUse = 0;
    std::size_t mostInUse = 0;
};

// The budget of this process: its open-file limit (the soft limit raised to the hard one on first use) less
// a reserve for everything else the program opens (the window system, fonts, the files it reads and deletes).
OpenFolderBudget& ProcessOpenFolderBudget();

// What that budget comes to for an open-file limit of `limit` descriptors.
std::size_t OpenFolderBudgetFor(std::size_t limit);

} // namespace platform
