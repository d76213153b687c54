#include "scan/RootScanner.h"

#include "platform/DirectoryWalker.h"
#include "platform/FileStatus.h"
#include "platform/FileTime.h"
#include "scan/CategoryTable.h"

#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace
{

// A tree with many one-off extensions (dates, numbers) must not grow the cache without bound.
constexpr std::size_t MaxCachedExtensions = 4096;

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
            AddFile(entry);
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

    bool OnUnreadableFolder(std::string_view folderKey, std::error_code error) override
    {
        root.unreadableFolders.emplace_back(folderKey);
        root.errors.push_back(FailureLine("Could not open the folder ", folderKey, error));
        return true;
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

        const int category = CategoryOf(ExtensionOf(entry.name));
        const platform::CalendarTime localCreated = platform::ToLocalCalendarOrUtc(status.created);
        bool joinedGroup = false;
        {
            std::scoped_lock lock(index.mutex);
            if (category >= 0 && category < CategoryTableSize)
                ++index.categories[category].fileCount;
            if (cachedFolderId == 0 || entry.folderKey != cachedFolderKey) {
                cachedFolderId = index.folders.RegisterFolder(entry.folderKey);
                cachedFolderKey.assign(entry.folderKey);
            }
            if (cachedFolderId > 0)
                joinedGroup = AddFileToIndex(index, entry.name, cachedFolderId, category, status.size, localCreated,
                                             status.accessed, status.modified);
        }
        if (cachedFolderId <= 0 && !folderLimitReported) {
            folderLimitReported = true;
            root.errors.push_back(std::string("Could not index the files of ") + cachedFolderKey +
                                  " and further folders: too many folders.");
        }
        if (joinedGroup)
            root.duplicatesFound.store(root.duplicatesFound.load(std::memory_order_relaxed) + 1,
                                       std::memory_order_relaxed);
    }

    ScanIndex& index;
    ScanRoot& root;
    std::uint64_t entryCounter = 0;
    bool ended = false;
    bool folderLimitReported = false;
    std::string cachedFolderKey;
    std::int32_t cachedFolderId = 0;
    std::unordered_map<std::string, int> categoryCache;
};

} // namespace

void RunRootScan(ScanIndex& index, ScanRoot& root)
{
    if (root.row >= MaxScanRows)
        return;
    root.totalBytes.store(0, std::memory_order_relaxed);
    root.filesFound.store(0, std::memory_order_relaxed);
    root.duplicatesFound.store(0, std::memory_order_relaxed);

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
    try {
        RootScanVisitor visitor(index, root);
        platform::DirectoryWalker walker;
        const platform::WalkOutcome outcome = walker.Walk(root.path, visitor);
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
            root.errors.push_back("Could not finish the scan of " + root.path + ": " + exception.what() + ".");
        } catch (...) {
            // Out of memory even for the message: the state alone tells it.
        }
    }

    if (!root.stopRequested.load(std::memory_order_relaxed) && !ReportScanState(root))
        root.SetState(ScanState::FinishedWithErrors);
}
