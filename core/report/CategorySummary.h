#pragma once

#include "scan/CategoryTable.h"
#include "scan/GroupIndex.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What one group holds on the disk now: members marked deleted are gone, with their bytes. Every figure the
// panes, the status bar and the exports show is built from these, so that none of them counts a deleted file.
struct GroupFigures {
    std::int64_t members = 0;    // files left, the original included
    std::int64_t duplicates = 0; // files left beyond the original
    std::uint64_t allBytes = 0;  // bytes of the files left, the original included
    std::uint64_t originalBytes = 0;
    std::uint64_t spaceToFree = 0; // bytes of the duplicates left: what deleting them all would free

    bool HasDuplicates() const { return duplicates > 0; }
};
GroupFigures ComputeGroupFigures(const DuplicateGroup& group);

// Sets duplicateCount and duplicateSize of every category anew from the groups that still have a duplicate that
// was not deleted. Returns 0.
int RecountCategoryDuplicates(const GroupIndex& groups, CategoryTable& table);

// One category's figures: its groups with a duplicate left, their duplicates, all their bytes (the originals
// included) and the bytes of their duplicates.
struct CategoryFigures {
    std::int32_t groups = 0, duplicates = 0;
    std::uint64_t bytes = 0, spaceToFree = 0;
};
// Zeros for an index outside 0..127.
CategoryFigures ComputeCategoryFigures(const GroupIndex& groups, int categoryIndex);

struct CategoryDuplicates : CategoryFigures {
    std::vector<const DuplicateGroup*> rows; // the category's groups with a duplicate left, in key order
    std::string summaryLine;
};

// nullopt (and nothing changed) for an index below 0 or above 127. Otherwise stores the category's duplicateCount
// and duplicateSize and builds "<name> :: Original Files: g. Duplicates d. Duplicate Sizes: b Bytes.".
std::optional<CategoryDuplicates> CollectCategoryDuplicates(const GroupIndex& groups, CategoryTable& table,
                                                            int categoryIndex);

// "<name> :: Original Files: g. Duplicates d. Duplicate Sizes: b Bytes.", the part after the name cut to 255
// characters. Every group has one original, so g is the number of groups with duplicates.
std::string CategorySummaryLine(const std::string& categoryName, std::int32_t groups, std::int32_t duplicates,
                                std::uint64_t bytes);

// "+<memberCount - 1> duplicates", no singular form.
std::string DuplicatesRowText(int memberCount);
// The same for a group as it stands: its files left less the original.
std::string DuplicatesRowText(const GroupFigures& figures);

// The status bar's line: the summary line followed by " Space to Free: <bytes> Bytes.".
std::string StatusSummaryLine(const std::string& summaryLine, std::uint64_t spaceToFree);

// Whether a group of the category still has a duplicate that was not deleted.
bool CategoryHasUndeletedDuplicates(const GroupIndex& groups, int categoryIndex);

// The whole index as it stands: every group (one original each), the duplicates left, the originals' bytes, the
// bytes of every file left (the originals included) and the bytes of the duplicates left.
struct ScanSummary {
    std::uint64_t groups = 0, duplicates = 0, originalBytes = 0, allBytes = 0, spaceToFree = 0;
};

ScanSummary ComputeScanSummary(const GroupIndex& groups);
