#pragma once

#include "scan/ContentCheck.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// One original with the duplicates to compare with it, and what the comparison found.
struct ContentCheckTask {
    std::string originalPath;
    std::vector<std::string> duplicates;
    // One verdict per duplicate once the batch has run; Unchecked for those it did not reach (Cancel).
    std::vector<ContentVerdict> verdicts;
};

struct ContentCheckBatchProgress {
    std::size_t filesDone = 0;
    std::size_t filesTotal = 0;
    std::uint64_t bytesRead = 0;
    std::string currentPath;
};

struct ContentCheckCounts {
    std::size_t identical = 0;
    std::size_t differs = 0;
    std::size_t unreadable = 0;
    std::size_t sameFile = 0;
    std::size_t unchecked = 0;
};

// The "Compare Contents" run: its tasks are plain paths taken from the index beforehand, so that the worker
// thread that runs it never touches the index the window keeps using. Run() on one thread, which spreads the
// work over helper threads of its own (one per core unless SetThreadCount says otherwise); Cancel() and
// Progress() from any other while it runs; the tasks are read only after Run() has returned.
class ContentCheckBatch
{
public:
    explicit ContentCheckBatch(std::vector<ContentCheckTask> tasks);

    void Run();
    // How many threads Run() compares on; 0 (the default) is one per core.
    void SetThreadCount(unsigned count) { threadCount = count; }
    void Cancel() { cancel.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return cancel.load(std::memory_order_relaxed); }
    ContentCheckBatchProgress Progress() const;
    std::size_t FilesTotal() const { return filesTotal; }

    const std::vector<ContentCheckTask>& Tasks() const { return tasks; }
    ContentCheckCounts Counts() const;
    // Moves every verdict reached into `cache`, where the members view and a safe deletion find it, and lets go
    // of the tasks on the way, so a run over a whole disk never holds its paths twice. The tasks are empty after.
    void MoveInto(ContentVerdictCache& cache);

private:
    std::vector<ContentCheckTask> tasks;
    std::size_t filesTotal = 0;
    unsigned threadCount = 0;
    std::atomic<bool> cancel{false};

    mutable std::mutex progressLock;
    ContentCheckBatchProgress progress;
};
