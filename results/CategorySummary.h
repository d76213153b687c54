#pragma once

#include "scan/CategoryTable.h"
#include "scan/GroupIndex.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Sets duplicateCount and duplicateSize of every category anew from the groups with two or more members
// (deleted members count). Returns 0.
int RecountCategoryDuplicates(const GroupIndex& groups, CategoryTable& table);

struct CategoryDuplicates {
    std::int32_t groups = 0, duplicates = 0;
    std::uint64_t bytes = 0;
    std::vector<const DuplicateGroup*> rows; // the category's groups with duplicates, in key order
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

// Whether a group of the category still has a duplicate that was not deleted.
bool CategoryHasUndeletedDuplicates(const GroupIndex& groups, int categoryIndex);

struct ScanSummary {
    std::uint64_t groups = 0, duplicates = 0, originalBytes = 0, allBytes = 0;
};

ScanSummary ComputeScanSummary(const GroupIndex& groups);
