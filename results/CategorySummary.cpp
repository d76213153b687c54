/*
 * Derives duplicate figures from a GroupIndex. Recounting rewrites every category's counts in the
 * CategoryTable. Collecting one category also gathers its groups in key order and builds its
 * summary line. The scan summary totals all groups. A group's members beyond the first count as
 * its duplicates, and the 32-bit counts saturate through AddCount instead of wrapping.
 */
#include "results/CategorySummary.h"

#include "results/Format.h"

#include <algorithm>
#include <limits>
#include <string>

namespace
{

constexpr std::size_t SummaryTextLimit = 255;

// Counts that the panes keep as 32-bit values stop at the largest one instead of wrapping.
std::int32_t AddCount(std::int32_t value, std::size_t amount)
{
    const std::int64_t sum = static_cast<std::int64_t>(value) + static_cast<std::int64_t>(amount);
    // E.g. a count of 2,147,483,640 plus 20 stays at 2,147,483,647.
    return sum > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                          : static_cast<std::int32_t>(sum);
}

} // namespace

int RecountCategoryDuplicates(const GroupIndex& groups, CategoryTable& table)
{
    // Clearing first means that an empty index, or a category with no duplicate groups, ends with
    // zero counts.
    for (int i = 0; i < CategoryTableSize; ++i) {
        table[i].duplicateCount = 0;
        table[i].duplicateSize = 0;
    }
    if (groups.empty())
        return 0;
    groups.ForEach([&table](const DuplicateGroup& group) {
        // Groups outside the table's range or without duplicates are skipped; a group of 4 members
        // adds 3 to duplicateCount and its whole totalSize to duplicateSize.
        if (group.category < 0 || group.category >= CategoryTableSize || !group.HasDuplicates())
            return;
        FileCategory& entry = table[group.category];
        entry.duplicateCount = AddCount(entry.duplicateCount, group.members.size() - 1);
        entry.duplicateSize += group.totalSize;
    });
    return 0;
}

std::optional<CategoryDuplicates> CollectCategoryDuplicates(const GroupIndex& groups, CategoryTable& table,
                                                            int categoryIndex)
{
    if (categoryIndex < 0 || categoryIndex >= CategoryTableSize)
        return std::nullopt;

    CategoryDuplicates result;
    groups.ForEachInCategoryInKeyOrder(categoryIndex, [&](const DuplicateGroup& group) {
        if (!group.HasDuplicates())
            return;
        result.groups = AddCount(result.groups, 1);
        result.duplicates = AddCount(result.duplicates, group.members.size() - 1);
        result.bytes += group.totalSize;
        result.rows.push_back(&group);
    });

    // The table is written even when the category has no duplicate groups, which sets both figures
    // to zero.
    FileCategory& entry = table[categoryIndex];
    entry.duplicateCount = result.duplicates;
    entry.duplicateSize = result.bytes;

    result.summaryLine = CategorySummaryLine(entry.name, result.groups, result.duplicates, result.bytes);
    return result;
}

std::string CategorySummaryLine(const std::string& categoryName, std::int32_t groups, std::int32_t duplicates,
                                std::uint64_t bytes)
{
    // Negative counts are shown as 0, and every number gets thousands separators from
    // FormatNumber, e.g. 1234567 bytes as 1,234,567.
    std::string details = "Original Files: " + FormatNumber(static_cast<std::uint64_t>(std::max(groups, 0))) +
                          ". Duplicates " + FormatNumber(static_cast<std::uint64_t>(std::max(duplicates, 0))) +
                          ". Duplicate Sizes: " + FormatNumber(bytes) + " Bytes.";
    if (details.size() > SummaryTextLimit)
        details.resize(SummaryTextLimit);
    return categoryName + " :: " + details;
}

std::string DuplicatesRowText(int memberCount)
{
    // Widened before subtracting, so memberCount 1 gives "+0 duplicates" and the smallest int
    // cannot overflow.
    return "+" + std::to_string(static_cast<long long>(memberCount) - 1) + " duplicates";
}

bool CategoryHasUndeletedDuplicates(const GroupIndex& groups, int categoryIndex)
{
    if (categoryIndex < 0 || categoryIndex >= CategoryTableSize)
        return false;
    bool found = false;
    groups.ForEach([&](const DuplicateGroup& group) {
        // A group with 5 members and 3 deleted still has one undeleted duplicate; with the signed
        // 64-bit arithmetic an empty group gives -1 and never matches.
        if (!found && group.category == categoryIndex &&
            static_cast<std::int64_t>(group.deletedCount) < static_cast<std::int64_t>(group.members.size()) - 1)
            found = true;
    });
    return found;
}

ScanSummary ComputeScanSummary(const GroupIndex& groups)
{
    ScanSummary summary;
    groups.ForEach([&summary](const DuplicateGroup& group) {
        // Unlike the category counts, every group counts here, including single-member ones, and
        // each adds both of its sizes.
        ++summary.groups;
        if (group.HasDuplicates())
            summary.duplicates += group.members.size() - 1;
        summary.originalBytes += group.originalSize;
        summary.allBytes += group.totalSize;
    });
    return summary;
}
