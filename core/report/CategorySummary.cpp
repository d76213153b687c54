/*
 * Derives every figure the panes, the status bar and the exports show from the group index,
 * counting only members not marked deleted. ComputeGroupFigures turns one group into what is left
 * on disk, and the per-category and whole-index functions fold those figures over the index's
 * iterators. RecountCategoryDuplicates and CollectCategoryDuplicates write their totals back into
 * the category table, so its duplicateCount and duplicateSize follow deletions.
 * CategorySummaryLine and StatusSummaryLine turn totals into display text, and counts kept as
 * 32-bit values saturate through AddCount.
 */
#include "report/CategorySummary.h"

#include "report/Format.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{

// The limit applies only to the details; the category name and " :: " are put in front after the
// cut.
constexpr std::size_t SummaryTextLimit = 255;

// Counts that the panes keep as 32-bit values stop at the largest one instead of wrapping.
std::int32_t AddCount(std::int32_t value, std::size_t amount)
{
    // Both sides are widened to 64 bits so the sum is exact before the test: 2,147,483,000 plus
    // 1,000 gives 2,147,484,000, above 2,147,483,647, so the maximum is returned.
    const std::int64_t sum = static_cast<std::int64_t>(value) + static_cast<std::int64_t>(amount);
    return sum > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                          : static_cast<std::int32_t>(sum);
}

} // namespace

GroupFigures ComputeGroupFigures(const DuplicateGroup& group)
{
    GroupFigures figures;
    const auto memberCount = static_cast<std::int64_t>(group.members.size());
    // A negative deletedCount is read as 0, and more deletions than members give 0 members. For
    // example, 5 members with 2 deleted give 3 members and 2 duplicates.
    figures.members = std::max<std::int64_t>(memberCount - std::max(group.deletedCount, 0), 0);
    figures.duplicates = std::max<std::int64_t>(figures.members - 1, 0);
    // deletedSize is capped at totalSize so the unsigned subtraction never wraps: totalSize 300
    // and deletedSize 100 give 200.
    figures.allBytes = group.totalSize - std::min(group.deletedSize, group.totalSize);
    figures.originalBytes = group.originalSize;
    // The original's size is taken off the bytes left, capped so the result is never below zero:
    // 200 left with a 100-byte original frees 100.
    figures.spaceToFree = figures.allBytes - std::min(group.originalSize, figures.allBytes);
    return figures;
}

int RecountCategoryDuplicates(const GroupIndex& groups, CategoryTable& table)
{
    // Zeroed first, so an empty index, or a category with no surviving group, ends with zeros.
    for (int i = 0; i < CategoryTableSize; ++i) {
        table[i].duplicateCount = 0;
        table[i].duplicateSize = 0;
    }
    if (groups.empty())
        return 0;
    // The pass after a scan: the two halves of the index are counted side by side, and the index notes each
    // group's category on the way instead of passing over them again when the first category is listed. The
    // counts stop at the largest 32-bit value either way, since nothing negative is added.
    struct Sum {
        std::uint64_t duplicates = 0;
        std::uint64_t bytes = 0;
    };
    // Sums are indexed as half * CategoryTableSize + category, so each half accumulates in its own
    // slots and the halves are added only at the end. The 64-bit sums cannot overflow before the
    // saturating step.
    std::vector<Sum> sums(2 * static_cast<std::size_t>(CategoryTableSize));
    groups.ForEachInHalvesNotingCategories([&sums](int half, const DuplicateGroup& group) {
        // A category outside the table is skipped rather than indexing past the sums.
        if (group.category < 0 || group.category >= CategoryTableSize)
            return;
        const GroupFigures figures = ComputeGroupFigures(group);
        if (!figures.HasDuplicates())
            return;
        Sum& sum = sums[static_cast<std::size_t>(half) * CategoryTableSize + static_cast<std::size_t>(group.category)];
        sum.duplicates += static_cast<std::uint64_t>(figures.duplicates);
        sum.bytes += figures.allBytes;
    });
    for (int i = 0; i < CategoryTableSize; ++i) {
        const Sum& lower = sums[static_cast<std::size_t>(i)];
        const Sum& upper = sums[static_cast<std::size_t>(CategoryTableSize + i)];
        // The combined count saturates into 32 bits; the bytes stay 64-bit.
        table[i].duplicateCount = AddCount(0, lower.duplicates + upper.duplicates);
        table[i].duplicateSize = lower.bytes + upper.bytes;
    }
    return 0;
}

namespace
{

// Adds one group's figures to its category's when it has a duplicate left; says whether it had.
bool AddGroupFigures(CategoryFigures& figures, const DuplicateGroup& group)
{
    // A group counts only while at least one duplicate is left undeleted, and it adds one to the
    // group count.
    const GroupFigures left = ComputeGroupFigures(group);
    if (!left.HasDuplicates())
        return false;
    figures.groups = AddCount(figures.groups, 1);
    figures.duplicates = AddCount(figures.duplicates, static_cast<std::size_t>(left.duplicates));
    figures.bytes += left.allBytes;
    figures.spaceToFree += left.spaceToFree;
    return true;
}

} // namespace

CategoryFigures ComputeCategoryFigures(const GroupIndex& groups, int categoryIndex)
{
    CategoryFigures result;
    if (categoryIndex < 0 || categoryIndex >= CategoryTableSize)
        return result;
    groups.ForEachWithDuplicatesInCategoryInKeyOrder(
        categoryIndex, [&result](const DuplicateGroup& group) { AddGroupFigures(result, group); });
    return result;
}

std::optional<CategoryDuplicates> CollectCategoryDuplicates(const GroupIndex& groups, CategoryTable& table,
                                                            int categoryIndex)
{
    if (categoryIndex < 0 || categoryIndex >= CategoryTableSize)
        return std::nullopt;

    CategoryDuplicates result;
    // A pointer is pushed only when the group was added, so rows matches the groups counted.
    groups.ForEachWithDuplicatesInCategoryInKeyOrder(categoryIndex, [&result](const DuplicateGroup& group) {
        if (AddGroupFigures(result, group))
            result.rows.push_back(&group);
    });

    // The same two fields RecountCategoryDuplicates sets, refreshed here for this one category.
    FileCategory& entry = table[categoryIndex];
    entry.duplicateCount = result.duplicates;
    entry.duplicateSize = result.bytes;

    result.summaryLine = CategorySummaryLine(entry.name, result.groups, result.duplicates, result.bytes);
    return result;
}

std::string CategorySummaryLine(const std::string& categoryName, std::int32_t groups, std::int32_t duplicates,
                                std::uint64_t bytes)
{
    // Negative counts print as 0.
    std::string details = "Original Files: " + FormatNumber(static_cast<std::uint64_t>(std::max(groups, 0))) +
                          ". Duplicates " + FormatNumber(static_cast<std::uint64_t>(std::max(duplicates, 0))) +
                          ". Duplicate Sizes: " + FormatNumber(bytes) + " Bytes.";
    if (details.size() > SummaryTextLimit)
        details.resize(SummaryTextLimit);
    return categoryName + " :: " + details;
}

std::string DuplicatesRowText(int memberCount)
{
    // Widened before subtracting so the smallest int cannot overflow; 4 members give "+3
    // duplicates".
    return "+" + std::to_string(static_cast<long long>(memberCount) - 1) + " duplicates";
}

std::string DuplicatesRowText(const GroupFigures& figures)
{
    return "+" + std::to_string(static_cast<long long>(figures.duplicates)) + " duplicates";
}

std::string StatusSummaryLine(const std::string& summaryLine, std::uint64_t spaceToFree)
{
    return summaryLine + " Space to Free: " + FormatNumber(spaceToFree) + " Bytes.";
}

bool CategoryHasUndeletedDuplicates(const GroupIndex& groups, int categoryIndex)
{
    if (categoryIndex < 0 || categoryIndex >= CategoryTableSize)
        return false;
    bool found = false;
    // ForEach still visits every group after a match; found only stops further figures from being
    // computed.
    groups.ForEach([&](const DuplicateGroup& group) {
        if (!found && group.category == categoryIndex && ComputeGroupFigures(group).HasDuplicates())
            found = true;
    });
    return found;
}

ScanSummary ComputeScanSummary(const GroupIndex& groups)
{
    ScanSummary summary;
    // Every group is counted, even one whose duplicates were all deleted.
    groups.ForEach([&summary](const DuplicateGroup& group) {
        const GroupFigures figures = ComputeGroupFigures(group);
        ++summary.groups;
        summary.duplicates += static_cast<std::uint64_t>(figures.duplicates);
        summary.originalBytes += figures.originalBytes;
        summary.allBytes += figures.allBytes;
        summary.spaceToFree += figures.spaceToFree;
    });
    return summary;
}
