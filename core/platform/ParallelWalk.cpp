#include "platform/ParallelWalk.h"

#include "platform/Thread.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform
{

namespace
{

struct Subfolder {
    std::string key; // with its trailing "/"
    std::uint64_t inode = 0;
};

// What the walkers of one walk share: the queue of handed-over folders, who is walking, and how the walk ended.
class SharedWalk
{
public:
    // Of `helpers`, `allowed` may start at once; each further one once `mayAddHelper` says so.
    SharedWalk(std::size_t helpers, std::size_t allowed, std::function<bool()> mayAddHelper)
        : helpers(helpers), allowed(std::min(allowed, helpers)), mayAddHelper(std::move(mayAddHelper))
    {
    }

    // Helper n (from 0) is started by this, on the thread that first hands over a folder nobody idle can take.
    std::function<void(std::size_t)> startHelper;

    // Takes the folder for the queue when the queue is short of work for the helpers allowed so far, and starts a
    // helper when none waits for work and not all allowed have been started. A full queue asks whether one more
    // helper may be allowed.
    bool TryHandOff(const WalkEntry& entry)
    {
        // A handed-over folder is opened by its path, which must stay within PATH_MAX; deeper folders are walked
        // by the walker that met them, relative to their open parent.
        if (helpers == 0 || entry.folderKey.size() + entry.name.size() + 2 >= PATH_MAX)
            return false;
        std::size_t helperToStart = helpers;
        {
            std::scoped_lock lock(mutex);
            if (ended)
                return false;
            if (queue.size() >= allowed) {
                if (allowed >= helpers || !mayAddHelper || !mayAddHelper())
                    return false;
                ++allowed;
            }
            Subfolder& folder = queue.emplace_back();
            folder.key.reserve(entry.folderKey.size() + entry.name.size() + 1);
            folder.key.append(entry.folderKey).append(entry.name).push_back('/');
            folder.inode = entry.status->inode;
            if (idle < queue.size() && started < allowed)
                helperToStart = started++;
        }
        queued.notify_one();
        // A helper that cannot be started leaves its folders to the walkers that run; the first walker takes
        // what is left once its own part is done.
        if (helperToStart < helpers)
            startHelper(helperToStart);
        return true;
    }

    // Waits for the next folder; false once the walk is over: nothing queued and nobody walking who could
    // queue more, or the walk was ended.
    bool TakeFolder(Subfolder& folder)
    {
        std::unique_lock lock(mutex);
        ++idle;
        queued.wait(lock, [this] { return ended || !queue.empty() || walking == 0; });
        --idle;
        if (ended || queue.empty())
            return false;
        folder = std::move(queue.front());
        queue.pop_front();
        ++walking;
        return true;
    }

    void FolderDone()
    {
        bool over = false;
        {
            std::scoped_lock lock(mutex);
            over = --walking == 0;
        }
        if (over)
            queued.notify_all();
    }

    // Waits until no walker is inside a folder any more (after an end, each leaves after its current entry),
    // so that no helper is started after this returns.
    void WaitUntilNobodyWalks()
    {
        std::unique_lock lock(mutex);
        queued.wait(lock, [this] { return walking == 0; });
    }

    void End()
    {
        {
            std::scoped_lock lock(mutex);
            ended = true;
            queue.clear();
        }
        endedFlag.store(true, std::memory_order_relaxed);
        queued.notify_all();
    }

    // Read on every entry, so without the lock.
    bool Ended() const { return endedFlag.load(std::memory_order_relaxed); }

    void Fail(std::exception_ptr error)
    {
        {
            std::scoped_lock lock(mutex);
            if (!failure)
                failure = error;
        }
        End();
    }
    std::exception_ptr Failure()
    {
        std::scoped_lock lock(mutex);
        return failure;
    }

    // Written by the first walker before it reports any entry, so before anything is queued.
    std::uint64_t rootDevice = 0;

private:
    const std::size_t helpers;
    std::size_t allowed;
    const std::function<bool()> mayAddHelper;
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<Subfolder> queue;
    std::size_t walking = 1; // the first walker, at the root, from the start
    std::size_t idle = 0;    // walkers waiting in TakeFolder
    std::size_t started = 0; // helpers started
    bool ended = false;
    std::atomic<bool> endedFlag{false};
    std::exception_ptr failure;
};

// Passes a walker's calls to its visitor, and ends every walker once one visitor ends the walk.
class Relay final : public WalkVisitor
{
public:
    Relay(WalkVisitor& visitor, SharedWalk& shared) : visitor(visitor), shared(shared) {}

    bool OnEntry(const WalkEntry& entry) override { return Continue(!shared.Ended() && visitor.OnEntry(entry)); }

    bool OnUnreadableFolder(std::string_view folderKey, std::error_code error) override
    {
        return Continue(!shared.Ended() && visitor.OnUnreadableFolder(folderKey, error));
    }

    void OnRootOpened(std::uint64_t device, std::uint64_t inode) override
    {
        shared.rootDevice = device;
        visitor.OnRootOpened(device, inode);
    }

    bool StopRequested() override { return !Continue(!shared.Ended() && !visitor.StopRequested()); }

    bool ShouldEnter(const WalkEntry& entry) override
    {
        return visitor.ShouldEnter(entry) && !shared.TryHandOff(entry);
    }

private:
    bool Continue(bool goOn)
    {
        if (!goOn)
            shared.End();
        return goOn;
    }

    WalkVisitor& visitor;
    SharedWalk& shared;
};

void WalkQueuedFolders(SharedWalk& shared, DirectoryWalker& walker, Relay& relay)
{
    Subfolder folder;
    while (shared.TakeFolder(folder)) {
        try {
            walker.WalkSubfolder(folder.key, shared.rootDevice, folder.inode, relay);
        } catch (...) {
            shared.Fail(std::current_exception());
        }
        shared.FolderDone();
    }
}

} // namespace

ParallelWalk::ParallelWalk(std::size_t maxOpenFolders, OpenFolderBudget* budget)
    : maxOpenFolders(maxOpenFolders), budget(budget)
{
}

void ParallelWalk::StartFreely(std::size_t walkers, std::function<bool()> mayAddWalker)
{
    walkersStartedFreely = walkers;
    this->mayAddWalker = std::move(mayAddWalker);
}

WalkOutcome ParallelWalk::Walk(const std::string& rootPath, const std::vector<WalkVisitor*>& visitors)
{
    if (visitors.empty())
        return WalkOutcome{WalkResult::Stopped, {}};
    if (visitors.size() == 1)
        return DirectoryWalker(maxOpenFolders, budget).Walk(rootPath, *visitors[0]);

    const std::size_t helperCount = visitors.size() - 1;
    SharedWalk shared(helperCount, walkersStartedFreely > 0 ? walkersStartedFreely - 1 : 0, mayAddWalker);
    std::vector<std::unique_ptr<Relay>> relays;
    for (WalkVisitor* visitor : visitors)
        relays.push_back(std::make_unique<Relay>(*visitor, shared));

    // Helpers start only once there are folders to hand over, so a root of one folder costs no thread.
    std::mutex helpersMutex;
    std::vector<Thread> helpers;
    helpers.reserve(visitors.size() - 1);
    shared.startHelper = [&](std::size_t helper) {
        Relay& relay = *relays[helper + 1];
        std::scoped_lock lock(helpersMutex);
        try {
            helpers.emplace_back([this, &shared, &relay] {
                try {
                    if (helpersOwnDescriptors)
                        UseOwnDescriptorTable();
                    DirectoryWalker helperWalker(maxOpenFolders, budget);
                    WalkQueuedFolders(shared, helperWalker, relay);
                } catch (...) {
                    shared.Fail(std::current_exception());
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: the walkers that run take its folders.
        }
    };

    WalkOutcome outcome;
    {
        DirectoryWalker walker(maxOpenFolders, budget);
        try {
            outcome = walker.Walk(rootPath, *relays[0]);
        } catch (...) {
            shared.Fail(std::current_exception());
        }
        shared.FolderDone();
        WalkQueuedFolders(shared, walker, *relays[0]);
    }
    shared.WaitUntilNobodyWalks();
    {
        std::scoped_lock lock(helpersMutex);
        for (Thread& helper : helpers)
            helper.join();
    }

    if (const std::exception_ptr failure = shared.Failure())
        std::rethrow_exception(failure);
    if (outcome.result == WalkResult::Completed && shared.Ended())
        outcome.result = WalkResult::Stopped;
    return outcome;
}

} // namespace platform
