#pragma once

#include "scan/GroupIndex.h"
#include "scan/ScanRoot.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class ReportFormat { Text, Json };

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
// `interrupted` is polled while the workers run: once set, every worker is asked to stop and the results
// found so far are still printed. Returns 0 when every root scanned COMPLETED, 1 otherwise, and
// ReportNotWrittenStatus when the report could not be written whole (a message then goes to `err`).
// `index` must be fresh; the caller owns it, so that a process that ends right after the report can leave it
// unfreed instead of spending time on a million groups nobody reads again.
int RunScanCommand(const ScanCommandOptions& options, ScanIndex& index, std::FILE* out, std::FILE* err,
                   const std::atomic<bool>& interrupted);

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
