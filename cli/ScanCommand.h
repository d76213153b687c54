#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

enum class ReportFormat { Text, Json };

struct ScanCommandOptions {
    std::vector<std::string> roots;
    ReportFormat format = ReportFormat::Text;
    // Rows are redrawn in place only when a person watches the terminal.
    bool liveRows = false;
};

// Scans every root at once on a worker each, into the process-wide index, and prints the report.
// `interrupted` is polled while the workers run: once set, every worker is asked to stop and the results
// found so far are still printed. Returns 0 when every root COMPLETED, 1 otherwise.
int RunScanCommand(const ScanCommandOptions& options, std::FILE* out, std::FILE* err,
                   const std::atomic<bool>& interrupted);

// A root as the user typed it, made absolute and ending in one "/", so that member paths are full paths.
std::string AbsoluteRootPath(const std::string& typed);
