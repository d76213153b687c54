#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class ScanState : std::int32_t {
    AwaitingStart = 0,
    Initializing,
    Started,
    Running,
    Scanning,
    ComputingCrc32c,
    SearchingDuplicates,
    AwaitingTimer,
    AwaitingTimerErrors,
    Suspended,
    Resumed,
    Stopped,
    Finalizing,
    Finished,
    FinishedWithErrors,
    PreparingToFinish,
    ForcedStop,
    Completed,
    Deletable,
};

// The Status column's text; "?" outside 0..18.
const char* ScanStateLabel(std::int32_t state);
// A worker in one of these states may still be walking.
bool IsActiveState(std::int32_t state);

// Where a worker writes its root's row: the folders list of the scan dialog, or the command line's progress.
// Called on the worker thread; an implementation must return quickly and never wait for the GUI thread.
class RowSink
{
public:
    virtual ~RowSink() = default;
    // false when the list that shows the row is gone.
    virtual bool UpdateRow(std::uint64_t rowId, std::int32_t state, std::uint64_t filesFound,
                           std::uint64_t totalBytes) = 0;
    // The worker of rowId has become DELETABLE and touches nothing of its root any more: a waiting GUI can
    // wake up and look again.
    virtual void WorkerEnded(std::uint64_t rowId) { (void)rowId; }
};

// What a scan leaves out; by default nothing.
struct ScanFilters {
    // Folders whose name matches one of these shell patterns (fnmatch: "*", "?", "[...]") are not entered.
    std::vector<std::string> excludedFolderPatterns;
    // Files smaller than this many bytes are not indexed.
    std::uint64_t minimumFileSize = 0;

    bool Empty() const { return excludedFolderPatterns.empty() && minimumFileSize == 0; }
    bool ExcludesFolder(std::string_view name) const;
};

// One scanned folder. Its worker writes it, and so do the helper threads that walk folders of the root beside the
// worker (the counters by atomic additions, the lists under a lock of the worker's) until the worker has joined
// them; other threads may read the atomics at any time, and the lists once `state` reads DELETABLE (the worker
// stores that state last, with release order).
struct ScanRoot {
    std::weak_ptr<RowSink> sink;
    std::atomic<bool> stopRequested{false};
    std::int32_t row = 0;
    std::uint64_t rowId = 0;
    std::atomic<std::uint64_t> totalBytes{0};
    std::atomic<std::uint64_t> filesFound{0};
    std::atomic<std::int32_t> duplicatesFound{0};
    std::string path; // a folder ending in "/"
    std::atomic<std::int32_t> state{0};
    // The state the row ends with (COMPLETED, FORCED STOP, ...), kept because DELETABLE replaces it; readable
    // once `state` reads DELETABLE.
    std::int32_t finalState = 0;
    std::vector<std::string> unreadableFolders; // folder keys (trailing "/") that could not be opened or listed
    std::vector<std::string> errors;            // "what failed, where, why" lines
    ScanFilters filters;                        // set before the worker starts
    std::vector<std::string> excludedFolders;   // folder keys passed over by the filters, readable like errors
    std::atomic<std::uint64_t> smallFilesSkipped{0};
    // Folders walked at once inside this root (walkers); 0 lets the root's file system decide. Set before the
    // worker starts.
    std::uint32_t foldersInFlight = 0;
    // The worker thread and its walkers take descriptor tables of their own (platform::UseOwnDescriptorTable),
    // which makes the walk faster: for a sink that uses no descriptor it did not open on the calling thread (a
    // sink that wakes an event loop does). Set before the worker starts.
    bool walkersOwnDescriptors = false;

    void SetState(ScanState newState) { state.store(static_cast<std::int32_t>(newState), std::memory_order_release); }
    ScanState GetState() const { return static_cast<ScanState>(state.load(std::memory_order_acquire)); }
};

// Writes the root's state and totals to its sink; false when the sink is gone or refuses.
bool ReportScanState(ScanRoot& root);

// The folder with exactly one trailing "/" ("/" stays "/", "" stays "").
std::string NormalizeRootPath(std::string path);
