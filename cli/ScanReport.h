#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ScanIndex;

// What the command line prints of one root once its worker has ended.
struct RootResult {
    std::string path;         // as the user gave it
    std::string resolvedPath; // the folder that was walked
    std::int32_t state = 0;
    std::uint64_t filesFound = 0;
    std::uint64_t totalBytes = 0;
    std::int32_t duplicatesFound = 0;
    std::vector<std::string> unreadableFolders;
    std::vector<std::string> errors;
    std::vector<std::string> excludedFolders;
    std::uint64_t smallFilesSkipped = 0;
};

struct ReportOptions {
    // Each duplicate's content is compared with its original while its group is written, so that the report
    // holds no more than one group's verdicts at a time.
    bool verify = false;
    std::uint64_t minimumFileSize = 0;
};

// Both reports read the index as the scan left it; the category figures must have been recounted first.
// They return 0, or the errno of the first write that failed (nothing more is written after it).
// The text report shows names and paths through EscapeForTerminal; the JSON report keeps them exact.
int WriteTextReport(std::FILE* out, const std::vector<RootResult>& roots, ScanIndex& index,
                    const ReportOptions& options = {});
int WriteJsonReport(std::FILE* out, const std::vector<RootResult>& roots, ScanIndex& index,
                    const ReportOptions& options = {});
