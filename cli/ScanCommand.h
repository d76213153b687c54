#pragma once

#include "scan/GroupIndex.h"
#include "scan/ScanRoot.h"

#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class ReportFormat { Text, Json };

// A stop asked for by a signal (Ctrl-C), and the wake-up of the scan's wait that goes with it. Both halves of
// Raise are safe in a signal handler (a lock-free flag and a POSIX semaphore), so the wait needs no timer to notice
// an interrupt: waking every 2 ms to look at a flag took a core from the walkers 100 times in a scan of 200,000
// files (2-3 % of its time).
class ScanInterrupt
{
public:
    ScanInterrupt();
    ~ScanInterrupt();
    ScanInterrupt(const ScanInterrupt&) = delete;
    ScanInterrupt& operator=(const ScanInterrupt&) = delete;

    // Async-signal-safe.
    void Raise() noexcept;
    bool Raised() const { return raised.load(); }
    // Ends the current or next Wait without raising: a worker ended.
    void Wake() noexcept;
    // Returns after a Raise or Wake since the last return, or after `timeout`.
    void Wait(std::chrono::milliseconds timeout);

private:
    std::atomic<bool> raised{false};
    sem_t wake;
};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler raises the interrupt");

struct ScanCommandOptions {
    std::vector<std::string> roots;
    ReportFormat format = ReportFormat::Text;
    // Rows are redrawn in place only when a person watches the terminal.
    bool liveRows = false;
    // Compare each duplicate's content with its original for the report.
    bool verify = false;
    ScanFilters filters;
    // Folders walked at once inside each root; 0 lets each root's file system decide.
    std::uint32_t foldersInFlight = 0;
};

// Scans every root at once on a worker each, into the process-wide index, and prints the report. A root that is
// the folder of an earlier root, or lies inside a root whose walk reaches it, is not scanned, lest its files be
// listed as duplicates of themselves; a line on `err` says so, and the report lists only the roots scanned.
// Once `interrupt` is raised, every worker is asked to stop and the results found so far are still printed.
// Returns 0 when every root scanned COMPLETED, 1 otherwise, and ReportNotWrittenStatus when the report could not
// be written whole (a message then goes to `err`).
// `index` must be fresh; the caller owns it, so that a process that ends right after the report can leave it
// unfreed instead of spending time on a million groups nobody reads again.
int RunScanCommand(const ScanCommandOptions& options, ScanIndex& index, std::FILE* out, std::FILE* err,
                   ScanInterrupt& interrupt);

constexpr int ReportNotWrittenStatus = 3;

struct RootPaths {
    // What the user typed, made absolute, with only "." parts and repeated "/" taken out; a folder ends in "/".
    std::string shown;
    // The folder the kernel reaches by that path, links and ".." resolved as it resolves them, ending in one
    // "/": the walk starts there, so member paths name the files the user meant. Where it cannot be resolved,
    // the shown path, whose walk then fails with the reason.
    std::string walked;
};
RootPaths ResolveRootPaths(const std::string& typed);
