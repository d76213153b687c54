#include "scan/RootScanner.h"

#include "platform/DirectoryWalker.h"
#include "platform/FileStatus.h"
#include "platform/FileTime.h"
#include "scan/CategoryTable.h"

#include <exception>
#include <limits>
#include <mutex>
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

std::string FailureLine(std::string_view what, std::string_view where, const std::error_code& error)
{
    std::string line(what);
    line.append(where).append(": ").append(error.message()).push_back('.');
    return line;
}

class RootScanVisitor final : public platform::WalkVisitor
{
public:
    RootScanVisitor(ScanIndex& index, ScanRoot& root) : index(index), root(root) {}

    bool OnEntry(const platform::WalkEntry& entry) override
    {
        if (StopIfRequested())
            return false;
        if (entry.kind == platform::EntryKind::RegularFile) {
            if (entry.status->size >= root.filters.minimumFileSize)
                AddFile(entry);
            else
                root.smallFilesSkipped.store(root.smallFilesSkipped.load(std::memory_order_relaxed) + 1,
                                             std::memory_order_relaxed);
        } else if (entry.kind == platform::EntryKind::Failed) {
            std::string path(entry.folderKey);
            path.append(entry.name);
            root.errors.push_back(FailureLine("Could not read the status of ", path, entry.error));
        }
        if (StopIfRequested())
            return false;
        if (entryCounter % ReportInterval == 0 && !ReportScanState(root)) {
            root.SetState(ScanState::FinishedWithErrors);
            ended = true;
            return false;
        }
        ++entryCounter;
        return true;
    }

    // Deletions later check that a folder's path still leads to the folder seen here, from this root down.
    void OnRootOpened(std::uint64_t device, std::uint64_t inode) override
    {
        std::scoped_lock lock(index.mutex);
        rootId = index.folders.RegisterRoot(root.path, FolderIdentity{device, inode});
    }

    // The walk may wait for open folders that other roots hold; a stop must end that wait too.
    bool StopRequested() override { return StopIfRequested(); }

    bool ShouldEnter(const platform::WalkEntry& entry) override
    {
        if (!root.filters.ExcludesFolder(entry.name))
            return true;
        std::string folder(entry.folderKey);
        folder.append(entry.name).push_back('/');
        root.excludedFolders.push_back(std::move(folder));
        return false;
    }

    bool OnUnreadableFolder(std::string_view folderKey, std::error_code error) override
    {
        root.unreadableFolders.emplace_back(folderKey);
        root.errors.push_back(FailureLine("Could not open the folder ", folderKey, error));
        return true;
    }

    // Puts the files gathered since the last call into the index. Taking the index lock once per batch instead
    // of once per file lets roots on several cores walk side by side instead of queueing at the lock; the index
    // still receives each file whole and in walk order.
    void FlushPending()
    {
        if (pending.empty())
            return;
        // Taken out first, so that a failure half-way never lets a later call add the same files again.
        std::vector<PendingFile> batch;
        batch.swap(pending);
        std::string names;
        names.swap(pendingNames);
        std::vector<PendingFolder> folders;
        folders.swap(pendingFolders);
        std::int32_t joinedGroups = 0;
        {
            std::scoped_lock lock(index.mutex);
            std::size_t registered = folders.size();
            constexpr std::size_t PrefetchDistance = 8;
            for (std::size_t i = 0; i < batch.size() && i < PrefetchDistance; ++i)
                index.groups.Prefetch(batch[i].scanned.nameHash);
            for (std::size_t i = 0; i < batch.size(); ++i) {
                const PendingFile& file = batch[i];
                if (i + PrefetchDistance < batch.size())
                    index.groups.Prefetch(batch[i + PrefetchDistance].scanned.nameHash);
                if (file.scanned.category >= 0 && file.scanned.category < CategoryTableSize) {
                    std::int32_t& fileCount = index.categories[file.scanned.category].fileCount;
                    if (fileCount < std::numeric_limits<std::int32_t>::max())
                        ++fileCount;
                }
                if (file.folder != registered) {
                    registered = file.folder;
                    const PendingFolder& folder = folders[file.folder];
                    cachedFolderId = index.folders.RegisterFolder(folder.key, folder.identity, rootId);
                    if (cachedFolderId <= 0 && failedFolderKey.empty())
                        failedFolderKey = folder.key;
                }
                if (cachedFolderId <= 0)
                    continue;
                ScannedFile scanned = file.scanned;
                scanned.name = std::string_view(names).substr(file.nameOffset, file.nameLength);
                scanned.folderId = cachedFolderId;
                if (AddFileToIndex(index, scanned))
                    ++joinedGroups;
            }
        }
        // The emptied buffers go back, so the next batch reuses their memory.
        batch.clear();
        pending.swap(batch);
        names.clear();
        pendingNames.swap(names);
        folders.clear();
        pendingFolders.swap(folders);
        if (!failedFolderKey.empty() && !folderLimitReported) {
            folderLimitReported = true;
            root.errors.push_back("Could not index the files of " + failedFolderKey +
                                  " and further folders: too many folders.");
        }
        if (joinedGroups > 0) {
            const std::int32_t found = root.duplicatesFound.load(std::memory_order_relaxed);
            root.duplicatesFound.store(found > std::numeric_limits<std::int32_t>::max() - joinedGroups
                                           ? std::numeric_limits<std::int32_t>::max()
                                           : found + joinedGroups,
                                       std::memory_order_relaxed);
        }
    }

    // The walk was ended by a stop or a failed report, and the root's final state is already set.
    bool Ended() const { return ended; }
    bool HadErrors() const { return !root.errors.empty(); }

private:
    bool StopIfRequested()
    {
        if (!root.stopRequested.load(std::memory_order_relaxed))
            return false;
        root.SetState(ScanState::ForcedStop);
        ReportScanState(root);
        ended = true;
        return true;
    }

    int CategoryOf(std::string_view extension)
    {
        if (const auto found = categoryCache.find(std::string(extension)); found != categoryCache.end())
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
        root.totalBytes.store(root.totalBytes.load(std::memory_order_relaxed) + status.size, std::memory_order_relaxed);
        root.filesFound.store(root.filesFound.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (root.GetState() != ScanState::SearchingDuplicates)
            root.SetState(ScanState::SearchingDuplicates);
        if (pending.empty() || entry.folderKey != pendingFolders.back().key)
            pendingFolders.push_back(
                PendingFolder{std::string(entry.folderKey), FolderIdentity{entry.folderDevice, entry.folderInode}});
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
        if (pending.size() >= FilesPerIndexUpdate)
            FlushPending();
    }

    ScanIndex& index;
    ScanRoot& root;
    std::uint64_t entryCounter = 0;
    bool ended = false;
    bool folderLimitReported = false;
    std::int32_t cachedFolderId = 0;
    std::int32_t rootId = -1;
    std::string failedFolderKey;
    std::unordered_map<std::string, int> categoryCache;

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
    };
    std::vector<PendingFile> pending;
    std::string pendingNames;
    std::vector<PendingFolder> pendingFolders; // the batch's folders, one per run of a folder's files
};

} // namespace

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
    if (!platform::GetFileStatus(root.path, platform::FollowLinks::Yes, error)) {
        root.errors.push_back(FailureLine("Could not scan ", root.path, error));
        root.SetState(ScanState::FinishedWithErrors);
        ReportScanState(root);
        return;
    }

    root.SetState(ScanState::Scanning);
    RootScanVisitor visitor(index, root);
    try {
        platform::DirectoryWalker walker;
        const platform::WalkOutcome outcome = walker.Walk(root.path, visitor);
        visitor.FlushPending();
        if (visitor.Ended())
            return;
        if (outcome.result == platform::WalkResult::RootFailed) {
            root.errors.push_back(FailureLine("Could not scan ", root.path, outcome.rootError));
            root.SetState(ScanState::FinishedWithErrors);
        } else {
            root.SetState(visitor.HadErrors() ? ScanState::FinishedWithErrors : ScanState::Finished);
        }
    } catch (const std::exception& exception) {
        root.SetState(ScanState::FinishedWithErrors);
        try {
            // What was found before the failure stays in the index.
            visitor.FlushPending();
            root.errors.push_back("Could not finish the scan of " + root.path + ": " + exception.what() + ".");
        } catch (...) {
            // Out of memory even for the message: the state alone tells it.
        }
    }

    if (!root.stopRequested.load(std::memory_order_relaxed) && !ReportScanState(root))
        root.SetState(ScanState::FinishedWithErrors);
}
