#include "scan/RootScanner.h"

#include "platform/DirectoryWalker.h"
#include "platform/FileStatus.h"
#include "platform/FileTime.h"
#include "platform/ParallelWalk.h"
#include "platform/ProcessorUse.h"
#include "scan/CategoryTable.h"
#include "scan/DriveInventory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace
{

// A tree with many one-off extensions (dates, numbers) must not grow the cache without bound.
constexpr std::size_t MaxCachedExtensions = 4096;
// Files a worker gathers before it takes the index lock to add them.
constexpr std::size_t FilesPerIndexUpdate = 256;
// While the index lock is taken, a walker gathers up to this many files before it waits for the lock.
constexpr std::size_t MostFilesPending = 4 * FilesPerIndexUpdate;
// Groups up to this many members are kept in path order as members come; larger ones are sorted at the end.
constexpr std::size_t MembersPlacedAtOnce = 16;
// Files a walker counts before it adds them to its root's shared counters.
constexpr std::uint64_t CountsPublishedEvery = 64;

std::string FailureLine(std::string_view what, std::string_view where, const std::error_code& error)
{
    std::string line(what);
    line.append(where).append(": ").append(error.message()).push_back('.');
    return line;
}

// Adds to a counter that other walkers of the root add to as well, stopping at the largest value.
void AddSaturating(std::atomic<std::int32_t>& counter, std::int32_t amount)
{
    std::int32_t value = counter.load(std::memory_order_relaxed);
    while (!counter.compare_exchange_weak(value,
                                          value > std::numeric_limits<std::int32_t>::max() - amount
                                              ? std::numeric_limits<std::int32_t>::max()
                                              : value + amount,
                                          std::memory_order_relaxed)) {
    }
}

// What the walkers of one root share besides the root's own counters.
struct RootScanShared {
    RootScanShared(ScanIndex& index, ScanRoot& root) : index(index), root(root) {}

    ScanIndex& index;
    ScanRoot& root;
    // Guards the root's lists (errors, unreadable and excluded folders) and folderLimitReported.
    std::mutex listMutex;
    bool folderLimitReported = false;
    // Set by the first walker when the root is open, before any other walker is given a folder.
    std::int32_t rootId = -1;
    // A stop or a failed report ended the walk; endState is the state the root ends with.
    std::atomic<bool> ended{false};
    std::atomic<std::int32_t> endState{0};

    void AddError(std::string line)
    {
        std::scoped_lock lock(listMutex);
        root.errors.push_back(std::move(line));
    }
};

// One walker's visitor: its batch and caches are its own, the root's counters and lists are shared.
class RootScanVisitor final : public platform::WalkVisitor
{
public:
    explicit RootScanVisitor(RootScanShared& shared) : shared(shared), index(shared.index), root(shared.root) {}

    bool OnEntry(const platform::WalkEntry& entry) override
    {
        if (StopIfRequested())
            return false;
        if (entry.kind == platform::EntryKind::RegularFile) {
            if (entry.status->size >= root.filters.minimumFileSize)
                AddFile(entry);
            else
                ++unpublished.smallFiles;
        } else if (entry.kind == platform::EntryKind::Failed) {
            std::string path(entry.folderKey);
            path.append(entry.name);
            shared.AddError(FailureLine("Could not read the status of ", path, entry.error));
        }
        if (StopIfRequested())
            return false;
        if (entryCounter % ReportInterval == 0 && (PublishCounts(), !ReportScanState(root))) {
            End(ScanState::FinishedWithErrors);
            return false;
        }
        ++entryCounter;
        return true;
    }

    // Deletions later check that a folder's path still leads to the folder seen here, from this root down.
    void OnRootOpened(std::uint64_t device, std::uint64_t inode) override
    {
        std::scoped_lock lock(index.mutex);
        shared.rootId = index.folders.RegisterRoot(root.path, FolderIdentity{device, inode});
    }

    // The walk may wait for open folders that other roots hold; a stop must end that wait too.
    bool StopRequested() override { return StopIfRequested(); }

    bool ShouldEnter(const platform::WalkEntry& entry) override
    {
        if (!root.filters.ExcludesFolder(entry.name))
            return true;
        std::string folder(entry.folderKey);
        folder.append(entry.name).push_back('/');
        std::scoped_lock lock(shared.listMutex);
        root.excludedFolders.push_back(std::move(folder));
        return false;
    }

    bool OnUnreadableFolder(std::string_view folderKey, std::error_code error) override
    {
        std::string line = FailureLine("Could not open the folder ", folderKey, error);
        std::scoped_lock lock(shared.listMutex);
        root.unreadableFolders.emplace_back(folderKey);
        root.errors.push_back(std::move(line));
        return true;
    }

    // Puts the files gathered since the last call into the index. Taking the index lock once per batch instead
    // of once per file lets roots on several cores walk side by side instead of queueing at the lock; the index
    // still receives each file whole and in walk order.
    // With `wait` false, a lock held by another walker or root leaves the files pending for a later call: the
    // walker goes on reading its folders instead of sleeping at the lock (and the holder, on a machine with fewer
    // cores than walkers, is not made to queue behind it).
    void FlushPending(bool wait = true)
    {
        PublishCounts();
        if (pending.empty())
            return;
        std::unique_lock lock(index.mutex, std::defer_lock);
        if (!lock.try_lock()) {
            if (!wait)
                return;
            const auto start = std::chrono::steady_clock::now();
            lock.lock();
            index.lockWaitNanoseconds.fetch_add(
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count(),
                std::memory_order_relaxed);
        }
        // Taken out first, so that a failure half-way never lets a later call add the same files again.
        std::vector<PendingFile> batch;
        batch.swap(pending);
        std::string names;
        names.swap(pendingNames);
        std::vector<PendingFolder> folders;
        folders.swap(pendingFolders);
        std::int32_t joinedGroups = 0;
        {
            std::size_t registered = folders.size();
            for (std::size_t i = 0; i < batch.size(); ++i) {
                PrefetchAhead(batch, i);
                const PendingFile& file = batch[i];
                if (file.scanned.category >= 0 && file.scanned.category < CategoryTableSize) {
                    std::int32_t& fileCount = index.categories[file.scanned.category].fileCount;
                    if (fileCount < std::numeric_limits<std::int32_t>::max())
                        ++fileCount;
                }
                if (file.folder != registered) {
                    registered = file.folder;
                    const PendingFolder& folder = folders[file.folder];
                    cachedFolderId = index.folders.RegisterFolder(folder.key, folder.identity, shared.rootId);
                    if (cachedFolderId <= 0 && failedFolderKey.empty())
                        failedFolderKey = folder.key;
                }
                if (cachedFolderId <= 0)
                    continue;
                ScannedFile scanned = file.scanned;
                scanned.name = std::string_view(names).substr(file.nameOffset, file.nameLength);
                scanned.folderId = cachedFolderId;
                DuplicateGroup* group = nullptr;
                if (AddFileToIndex(index, scanned, &group)) {
                    ++joinedGroups;
                    // A small group takes its new member in path order at once (a step or two back from the
                    // end); a large one is sorted when the root ends, so a group of many thousand members is not
                    // shifted once per member. Groups never move.
                    if (group->members.size() <= MembersPlacedAtOnce)
                        PlaceLastMemberByPath(index.folders, *group);
                    else if (joined.empty() || joined.back() != group)
                        joined.push_back(group);
                }
            }
        }
        lock.unlock();
        // The emptied buffers go back, so the next batch reuses their memory.
        batch.clear();
        pending.swap(batch);
        names.clear();
        pendingNames.swap(names);
        folders.clear();
        pendingFolders.swap(folders);
        if (!failedFolderKey.empty() && !failedFolderReported) {
            failedFolderReported = true;
            std::scoped_lock lock(shared.listMutex);
            if (!shared.folderLimitReported) {
                shared.folderLimitReported = true;
                root.errors.push_back("Could not index the files of " + failedFolderKey +
                                      " and further folders: too many folders.");
            }
        }
        if (joinedGroups > 0)
            AddSaturating(root.duplicatesFound, joinedGroups);
    }

    // Adds what this walker counted since the last call to the root's counters. Walkers of a root count on their
    // own and publish now and then: two cores adding to the same counters for every file keep taking the cache
    // line from each other, which cost more than the counting itself.
    void PublishCounts()
    {
        if (unpublished.files > 0) {
            root.filesFound.fetch_add(unpublished.files, std::memory_order_relaxed);
            root.totalBytes.fetch_add(unpublished.bytes, std::memory_order_relaxed);
        }
        if (unpublished.smallFiles > 0)
            root.smallFilesSkipped.fetch_add(unpublished.smallFiles, std::memory_order_relaxed);
        unpublished = {};
    }

    // The groups of more than MembersPlacedAtOnce members this walker added to (with repeats), to be sorted when
    // the root ends.
    std::vector<DuplicateGroup*> joined;

private:
    bool StopIfRequested()
    {
        if (!root.stopRequested.load(std::memory_order_relaxed))
            return false;
        PublishCounts();
        End(ScanState::ForcedStop);
        ReportScanState(root);
        return true;
    }

    void End(ScanState state)
    {
        shared.endState.store(static_cast<std::int32_t>(state), std::memory_order_relaxed);
        shared.ended.store(true, std::memory_order_relaxed);
        root.SetState(state);
    }

    int CategoryOf(std::string_view extension)
    {
        // The files of a folder mostly share a few extensions: a repeat of the last one needs no lookup.
        if (haveLastExtension && extension == lastExtension)
            return lastCategory;
        haveLastExtension = true;
        lastExtension.assign(extension);
        lastCategory = CachedCategoryOf(extension);
        return lastCategory;
    }

    int CachedCategoryOf(std::string_view extension)
    {
        if (const auto found = categoryCache.find(extension); found != categoryCache.end())
            return found->second;
        // The lists are only rewritten while no worker runs, so reading them needs no lock.
        const int category = ClassifyExtension(index.categories, extension);
        if (categoryCache.size() >= MaxCachedExtensions)
            categoryCache.clear();
        categoryCache.emplace(extension, category);
        return category;
    }

    void AddFile(const platform::WalkEntry& entry)
    {
        const platform::FileStatus& status = *entry.status;
        unpublished.bytes += status.size;
        if (++unpublished.files >= CountsPublishedEvery)
            PublishCounts();
        if (!searching) {
            searching = true;
            if (root.GetState() != ScanState::SearchingDuplicates && !shared.ended.load(std::memory_order_relaxed))
                root.SetState(ScanState::SearchingDuplicates);
        }
        // A run of one folder's files shares one record; told by the listing, not by comparing the paths.
        if (pending.empty() || entry.folderListing != pendingFolders.back().listing)
            pendingFolders.push_back(PendingFolder{std::string(entry.folderKey),
                                                   FolderIdentity{entry.folderDevice, entry.folderInode},
                                                   entry.folderListing});
        PendingFile& file = pending.emplace_back();
        file.nameOffset = pendingNames.size();
        file.nameLength = entry.name.size();
        pendingNames.append(entry.name);
        file.folder = pendingFolders.size() - 1;
        ScannedFile& scanned = file.scanned;
        scanned.nameHash = GroupIndex::NameHash(entry.name);
        scanned.category = CategoryOf(ExtensionOf(entry.name));
        scanned.size = status.size;
        scanned.created = status.createdAt;
        scanned.accessed = status.accessed;
        scanned.modified = status.modified;
        scanned.fingerprint = platform::FileFingerprint(status);
        scanned.isLink = entry.isLink;
        // While the lock is busy, it is tried again every 32 files.
        if (pending.size() >= FilesPerIndexUpdate && pending.size() % 32 == 0)
            FlushPending(pending.size() >= MostFilesPending);
    }

    RootScanShared& shared;
    ScanIndex& index;
    ScanRoot& root;
    std::uint64_t entryCounter = 0;
    // Counted by this walker and not yet added to the root's counters (see PublishCounts).
    struct Counts {
        std::uint64_t files = 0;
        std::uint64_t bytes = 0;
        std::uint64_t smallFiles = 0;
    } unpublished;
    // This walker has found a file, so the root is past its first state.
    bool searching = false;
    bool failedFolderReported = false;
    std::int32_t cachedFolderId = 0;
    std::string failedFolderKey;
    // Looked up by the extension's bytes in place (no string made per file).
    struct ExtensionHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view extension) const { return std::hash<std::string_view>{}(extension); }
    };
    std::unordered_map<std::string, int, ExtensionHash, std::equal_to<>> categoryCache;
    bool haveLastExtension = false;
    std::string lastExtension;
    int lastCategory = 0;

    struct PendingFile {
        std::size_t nameOffset = 0; // the name's bytes in pendingNames
        std::size_t nameLength = 0;
        std::size_t folder = 0; // position in pendingFolders
        // All but the name, whose bytes live in pendingNames (which moves as the batch grows), and the folder id,
        // which is given under the index lock.
        ScannedFile scanned;
    };
    struct PendingFolder {
        std::string key;
        FolderIdentity identity;
        std::uint64_t listing = 0; // WalkEntry::folderListing
    };
    std::vector<PendingFile> pending;
    std::string pendingNames;
    std::vector<PendingFolder> pendingFolders; // the batch's folders, one per run of a folder's files

    // Under the index lock, most of a file's time went into waiting for memory: the table slot of its name, the
    // group that slot leads to, the group's name to compare, its member list, the folders of the members it is
    // placed among. Before file i is added, the processor is asked for each step of that chain for a file a few
    // places ahead, each step once the one before it has had time to arrive.
    void PrefetchAhead(const std::vector<PendingFile>& batch, std::size_t i) const
    {
        constexpr std::size_t SlotsAhead = 16;
        constexpr std::size_t GroupsAhead = 8;
        constexpr std::size_t NamesAhead = 4;
        constexpr std::size_t FoldersAhead = 2;
        const GroupIndex& groups = index.groups;
        if (i == 0) {
            for (std::size_t k = 0; k < batch.size() && k < SlotsAhead; ++k)
                groups.Prefetch(batch[k].scanned.nameHash);
        }
        if (i + SlotsAhead < batch.size())
            groups.Prefetch(batch[i + SlotsAhead].scanned.nameHash);
        if (i + GroupsAhead < batch.size()) {
            if (const DuplicateGroup* group = groups.LikelyGroupOf(batch[i + GroupsAhead].scanned.nameHash))
                PrefetchGroupRecord(group);
        }
        if (i + NamesAhead < batch.size()) {
            if (const DuplicateGroup* group = groups.LikelyGroupOf(batch[i + NamesAhead].scanned.nameHash)) {
                __builtin_prefetch(group->key.data());
                if (!group->members.empty())
                    __builtin_prefetch(group->members.end() - 1);
            }
        }
        if (i + FoldersAhead < batch.size()) {
            if (const DuplicateGroup* group = groups.LikelyGroupOf(batch[i + FoldersAhead].scanned.nameHash);
                group != nullptr && !group->members.empty() && group->members.size() < MembersPlacedAtOnce) {
                if (const FolderEntry* folder = index.folders.FolderOf(group->members.end()[-1].FolderId()))
                    __builtin_prefetch(folder->path.data());
            }
        }
    }
};

// A root's share of its index's walker places: the first walker's from the start of the walk, and one for each
// helper started on a free place, all given back when the walk is over (or the scan failed). Only roots whose
// walkers are paced take part (`takesPart`): the walkers of a network file system, or a count the user set, start
// regardless, and mostly wait on the server rather than use a core.
class RootPlaces
{
public:
    RootPlaces(platform::CorePlaces& places, bool takesPart) : places(places), left(!takesPart)
    {
        if (takesPart)
            places.Enter();
    }
    ~RootPlaces() { Leave(); }
    RootPlaces(const RootPlaces&) = delete;
    RootPlaces& operator=(const RootPlaces&) = delete;

    // Asked under the walk's lock, so by one walker at a time.
    bool TryTake()
    {
        if (!places.TryTake())
            return false;
        ++helpers;
        return true;
    }

    void Leave()
    {
        if (left)
            return;
        left = true;
        places.Leave(1 + helpers);
    }

private:
    platform::CorePlaces& places;
    std::uint32_t helpers = 0;
    bool left = false;
};

} // namespace

FoldersInFlight FoldersInFlightFor(const ScanRoot& root, std::uint64_t device)
{
    if (root.foldersInFlight > 0)
        return {std::min(root.foldersInFlight, MaxFoldersInFlight), false};
    if (IsNetworkDevice(ReadMountTable(), device))
        return {NetworkFoldersInFlight, false};
    return {DefaultFoldersInFlight, true};
}

void RunRootScan(ScanIndex& index, ScanRoot& root)
{
    if (root.row >= MaxScanRows)
        return;
    root.totalBytes.store(0, std::memory_order_relaxed);
    root.filesFound.store(0, std::memory_order_relaxed);
    root.duplicatesFound.store(0, std::memory_order_relaxed);
    root.smallFilesSkipped.store(0, std::memory_order_relaxed);

    // Neither case may end as a completed scan of nothing.
    if (root.path.empty()) {
        root.errors.emplace_back("Could not scan: no folder was given.");
        root.SetState(ScanState::FinishedWithErrors);
        ReportScanState(root);
        return;
    }
    if (root.sink.expired()) {
        root.SetState(ScanState::FinishedWithErrors);
        return;
    }
    if (!root.stopRequested.load(std::memory_order_relaxed) && !ReportScanState(root)) {
        root.SetState(ScanState::FinishedWithErrors);
        return;
    }

    std::error_code error;
    const std::optional<platform::FileStatus> rootStatus =
        platform::GetFileStatus(root.path, platform::FollowLinks::Yes, error);
    if (!rootStatus) {
        root.errors.push_back(FailureLine("Could not scan ", root.path, error));
        root.SetState(ScanState::FinishedWithErrors);
        ReportScanState(root);
        return;
    }

    root.SetState(ScanState::Scanning);
    RootScanShared shared(index, root);
    std::vector<std::unique_ptr<RootScanVisitor>> visitors;
    std::vector<platform::WalkVisitor*> walkers;
    // Puts what the walkers gathered into the index, then the members of every group they added to in path
    // order: several walkers, and other roots, add members in no fixed order. Every group is sorted by the last
    // root that added to it, after its last member came.
    auto flushAll = [&visitors, &index] {
        for (const std::unique_ptr<RootScanVisitor>& visitor : visitors)
            visitor->FlushPending();
        // Only groups too large to be kept in order as members came are left (see FlushPending).
        std::vector<DuplicateGroup*> joined;
        for (const std::unique_ptr<RootScanVisitor>& visitor : visitors) {
            joined.insert(joined.end(), visitor->joined.begin(), visitor->joined.end());
            visitor->joined = {};
        }
        std::sort(joined.begin(), joined.end());
        joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
        if (joined.empty())
            return;
        std::scoped_lock lock(index.mutex);
        for (DuplicateGroup* group : joined)
            SortGroupMembersByPath(index.folders, *group);
    };
    try {
        const FoldersInFlight inFlight = FoldersInFlightFor(root, rootStatus->device);
        for (std::uint32_t i = 0; i < inFlight.walkers; ++i) {
            visitors.push_back(std::make_unique<RootScanVisitor>(shared));
            walkers.push_back(visitors.back().get());
        }
        platform::WalkerPacing pacing(platform::WalkerPacing::DefaultWindow, platform::UsableCores(),
                                      &index.lockWaitNanoseconds);
        RootPlaces places(index.walkerPlaces, inFlight.pacedByIdleCores);
        platform::ParallelWalk walk;
        if (inFlight.pacedByIdleCores)
            walk.StartFreely(1, [&pacing, &places] { return places.TryTake() || pacing.MayAddWalker(); });
        if (root.walkersOwnDescriptors)
            walk.GiveHelpersOwnDescriptorTables();
        const platform::WalkOutcome outcome = walk.Walk(root.path, walkers);
        places.Leave();
        flushAll();
        // Walkers meet folders in no fixed order; sorted, the lists read the same whatever the number of walkers.
        std::sort(root.unreadableFolders.begin(), root.unreadableFolders.end());
        std::sort(root.excludedFolders.begin(), root.excludedFolders.end());
        std::sort(root.errors.begin(), root.errors.end());
        if (shared.ended.load()) {
            // Another walker may have written its own state after the one that ended the walk; and the row the
            // ending walker reported lacked what the others had counted but not yet published.
            const auto endState = static_cast<ScanState>(shared.endState.load());
            if (root.GetState() != endState)
                root.SetState(endState);
            ReportScanState(root);
            return;
        }
        if (outcome.result == platform::WalkResult::RootFailed) {
            root.errors.push_back(FailureLine("Could not scan ", root.path, outcome.rootError));
            root.SetState(ScanState::FinishedWithErrors);
        } else {
            root.SetState(root.errors.empty() ? ScanState::Finished : ScanState::FinishedWithErrors);
        }
    } catch (const std::exception& exception) {
        root.SetState(ScanState::FinishedWithErrors);
        try {
            // What was found before the failure stays in the index.
            flushAll();
            root.errors.push_back("Could not finish the scan of " + root.path + ": " + exception.what() + ".");
        } catch (...) {
            // Out of memory even for the message: the state alone tells it.
        }
    }

    if (!root.stopRequested.load(std::memory_order_relaxed) && !ReportScanState(root))
        root.SetState(ScanState::FinishedWithErrors);
}
