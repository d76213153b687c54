#include "platform/ParallelWalk.h"

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <exception>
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

// What the walkers of one walk share.
class SharedWalk
{
public:
    explicit SharedWalk(std::size_t helpers) : helpers(helpers) {}

    // Takes the folder for the queue when the queue is short of work for the helpers.
    bool TryHandOff(const WalkEntry& entry)
    {
        // A handed-over folder is opened by its path, which must stay within PATH_MAX; deeper folders are walked
        // by the walker that met them, relative to their open parent.
        if (helpers == 0 || entry.folderKey.size() + entry.name.size() + 2 >= PATH_MAX)
            return false;
        {
            std::scoped_lock lock(mutex);
            if (ended || queue.size() >= helpers)
                return false;
            Subfolder& folder = queue.emplace_back();
            folder.key.reserve(entry.folderKey.size() + entry.name.size() + 1);
            folder.key.append(entry.folderKey).append(entry.name).push_back('/');
            folder.inode = entry.status->inode;
        }
        queued.notify_one();
        return true;
    }

    // Waits for the next folder; false once the walk is over: nothing queued and nobody walking who could
    // queue more, or the walk was ended.
    bool TakeFolder(Subfolder& folder)
    {
        std::unique_lock lock(mutex);
        queued.wait(lock, [this] { return ended || !queue.empty() || walking == 0; });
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
            over = --walking == 0 && queue.empty();
        }
        if (over)
            queued.notify_all();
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
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<Subfolder> queue;
    std::size_t walking = 1; // the first walker, at the root, from the start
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

WalkOutcome ParallelWalk::Walk(const std::string& rootPath, const std::vector<WalkVisitor*>& visitors)
{
    if (visitors.empty())
        return WalkOutcome{WalkResult::Stopped, {}};
    if (visitors.size() == 1)
        return DirectoryWalker(maxOpenFolders, budget).Walk(rootPath, *visitors[0]);

    // Helpers that cannot be started leave their folders to the ones that could.
    std::vector<std::thread> helpers;
    helpers.reserve(visitors.size() - 1);
    SharedWalk shared(visitors.size() - 1);
    std::vector<std::unique_ptr<Relay>> relays;
    for (WalkVisitor* visitor : visitors)
        relays.push_back(std::make_unique<Relay>(*visitor, shared));

    WalkOutcome outcome;
    {
        DirectoryWalker walker(maxOpenFolders, budget);
        try {
            for (std::size_t i = 1; i < visitors.size(); ++i) {
                helpers.emplace_back([this, &shared, &relay = *relays[i]] {
                    try {
                        DirectoryWalker helperWalker(maxOpenFolders, budget);
                        WalkQueuedFolders(shared, helperWalker, relay);
                    } catch (...) {
                        shared.Fail(std::current_exception());
                    }
                });
            }
        } catch (const std::system_error&) {
            // Fewer helpers than asked for: the queue is served by those that run.
        }
        try {
            outcome = walker.Walk(rootPath, *relays[0]);
        } catch (...) {
            shared.Fail(std::current_exception());
        }
        shared.FolderDone();
        WalkQueuedFolders(shared, walker, *relays[0]);
    }
    for (std::thread& helper : helpers)
        helper.join();

    if (const std::exception_ptr failure = shared.Failure())
        std::rethrow_exception(failure);
    if (outcome.result == WalkResult::Completed && shared.Ended())
        outcome.result = WalkResult::Stopped;
    return outcome;
}

} // namespace platform
