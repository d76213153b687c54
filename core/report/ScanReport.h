#pragma once

#include "report/CategorySummary.h"
#include "scan/CategoryTable.h"
#include "scan/ContentCheck.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ScanIndex;
struct DuplicateGroup;
class GroupIndex;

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
    // Content states checked earlier (the window's comparison), used where `verify` is off: the member's
    // position in its group to its state.
    std::function<ContentState(const DuplicateGroup&, std::size_t)> knownContent;
    // Adds a "deleted" array of booleans to each group, index for index with "members".
    bool withDeletedStates = false;
};

struct CategoryTotals {
    std::int32_t groups = 0;
    std::int32_t duplicates = 0;
    std::uint64_t bytes = 0;
};

// The groups that have duplicates, in unsigned byte order of their names, each category's figures and the whole
// index's, in two passes over the index: sorting only these groups is far cheaper than ordering the whole index,
// most of which is single files. Reads the index only.
struct SharedGroups {
    std::vector<const DuplicateGroup*> groups;
    std::array<CategoryTotals, UsedCategoryCount> categories{};
    // ComputeScanSummary's figures, taken on the same pass.
    ScanSummary summary;
};
SharedGroups CollectSharedGroups(const GroupIndex& index);
// The member that is the group's original: the first one in the original's folder.
std::optional<std::size_t> OriginalPosition(const DuplicateGroup& group);

// Both reports read the index as the scan left it and count every figure from the groups themselves; of the
// category table they read only names and file counts, so its duplicate figures need not be recounted first.
// They return 0, or the errno of the first write that failed (nothing more is written after it).
// The text report shows names and paths through EscapeForTerminal; the JSON report keeps them exact.
int WriteTextReport(std::FILE* out, const std::vector<RootResult>& roots, ScanIndex& index,
                    const ReportOptions& options = {});
int WriteJsonReport(std::FILE* out, const std::vector<RootResult>& roots, ScanIndex& index,
                    const ReportOptions& options = {});
