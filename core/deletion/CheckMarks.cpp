/*
 * Keeps the check marks of duplicate-group members and the counters built on them in step inside
 * the ScanIndex. CheckMember and UncheckMember change one member's check byte together with its
 * group's and category's counters. ApplyCheckCommand drives them over the rows the members view
 * lists, BadgeNumbersOf reads the counters back for the badges, and the two recount functions
 * rebuild counters from the member bytes after a deletion.
 */
#include "deletion/CheckMarks.h"

#include <algorithm>
#include <array>
#include <limits>

namespace
{

// True when the group's category indexes the category table; every read or write of
// index.categories below is guarded by it, so a negative or too-large category touches no
// category.
bool HasCategory(const DuplicateGroup& group)
{
    return group.category >= 0 && group.category < CategoryTableSize;
}

// A negative originalIndex means the group has no original position, so no position matches.
bool IsOriginalPosition(const DuplicateGroup& group, std::size_t position)
{
    return group.originalIndex >= 0 && static_cast<std::size_t>(group.originalIndex) == position;
}

} // namespace

bool CheckMember(ScanIndex& index, std::string_view groupName, std::size_t position)
{
    // An empty name skips the lookup and is treated like an unknown group.
    DuplicateGroup* group = groupName.empty() ? nullptr : index.groups.Find(groupName);
    if (group == nullptr || position >= group->members.size() || group->members[position].IsChecked())
        return false;
    const bool isOriginal = IsOriginalPosition(*group, position);
    // The group counters rise only while fewer than all members are counted, and a negative
    // checkedCount is read as 0. The check byte and the category counters below change even when
    // this cap holds the group counters back.
    if (static_cast<std::size_t>(std::max(group->checkedCount, 0)) < group->members.size()) {
        ++group->checkedCount;
        if (isOriginal)
            ++group->originalChecked;
    }
    group->members[position].SetChecked(true);
    if (HasCategory(*group)) {
        FileCategory& category = index.categories[group->category];
        ++category.checkedCount;
        if (isOriginal)
            ++category.checkedOriginals;
    }
    return true;
}

bool UncheckMember(ScanIndex& index, std::string_view groupName, std::size_t position)
{
    DuplicateGroup* group = groupName.empty() ? nullptr : index.groups.Find(groupName);
    if (group == nullptr || position >= group->members.size() || !group->members[position].IsChecked())
        return false;
    const bool isOriginal = IsOriginalPosition(*group, position);
    group->members[position].SetChecked(false);
    // Each counter is lowered only when above 0, so counters that are already short stay at 0
    // instead of going negative.
    if (group->checkedCount > 0)
        --group->checkedCount;
    if (isOriginal && group->originalChecked > 0)
        --group->originalChecked;
    if (HasCategory(*group)) {
        FileCategory& category = index.categories[group->category];
        if (category.checkedCount > 0)
            --category.checkedCount;
        if (isOriginal && category.checkedOriginals > 0)
            --category.checkedOriginals;
    }
    return true;
}

std::vector<std::size_t> ListedPositions(const ScanIndex& index, const DuplicateGroup& group)
{
    std::vector<std::size_t> positions;
    for (std::size_t j = 0; j < group.members.size(); ++j) {
        const GroupMember member = group.members[j];
        // A folder id below 1 or a folder without a registered path keeps the member out of the
        // list, just as a deleted member is kept out.
        if (!member.IsDeleted() && member.FolderId() >= 1 && index.folders.FolderPathOf(member.FolderId()) != nullptr)
            positions.push_back(j);
    }
    return positions;
}

std::vector<std::size_t> ApplyCheckCommand(ScanIndex& index, std::string_view groupName,
                                           std::span<const std::size_t> listedPositions, CheckCommand command)
{
    std::vector<std::size_t> changed;
    DuplicateGroup* group = groupName.empty() ? nullptr : index.groups.Find(groupName);
    if (group == nullptr)
        return changed;
    for (const std::size_t position : listedPositions) {
        if (position >= group->members.size())
            continue;
        const bool checked = group->members[position].IsChecked();
        // InvertChecks wants the opposite of the current mark; the other two commands want a fixed
        // value.
        const bool wanted = command == CheckCommand::CheckAll     ? true
                            : command == CheckCommand::UncheckAll ? false
                                                                  : !checked;
        // A member already in the wanted state is not reported. For CheckAll or UncheckAll, a
        // position listed twice is therefore reported once.
        if (wanted == checked)
            continue;
        const bool done = wanted ? CheckMember(index, groupName, position) : UncheckMember(index, groupName, position);
        if (done)
            changed.push_back(position);
    }
    return changed;
}

SelectionBadgeNumbers BadgeNumbersOf(const ScanIndex& index, const DuplicateGroup& group)
{
    SelectionBadgeNumbers numbers;
    numbers.groupChecked = group.checkedCount;
    // The member count is capped at the int32 maximum so that the difference below fits the badge
    // field.
    const auto memberCount = static_cast<std::int64_t>(
        std::min<std::size_t>(group.members.size(), std::numeric_limits<std::int32_t>::max()));
    // With 5 members and deletedCount 2, remaining is 3. With deletedCount 5 or more, it is 1, not
    // 0.
    numbers.remaining =
        group.deletedCount >= memberCount ? 1 : static_cast<std::int32_t>(memberCount - group.deletedCount);
    numbers.originalChecked = group.originalChecked;
    numbers.categoryCheckedOriginals = HasCategory(group) ? index.categories[group.category].checkedOriginals : 0;
    return numbers;
}

void RecountCategoryCheckedCounts(ScanIndex& index)
{
    // The sums are kept in 64 bits and capped at the int32 maximum when stored. Only checkedCount
    // is rebuilt; checkedOriginals and the group counters are left as they are.
    std::array<std::int64_t, CategoryTableSize> counts{};
    index.groups.ForEach([&counts](const DuplicateGroup& group) {
        if (!HasCategory(group))
            return;
        for (const GroupMember& member : group.members) {
            // A member that is checked but deleted no longer counts toward its category.
            if (member.IsChecked() && !member.IsDeleted())
                ++counts[static_cast<std::size_t>(group.category)];
        }
    });
    for (int i = 0; i < CategoryTableSize; ++i)
        index.categories[i].checkedCount = static_cast<std::int32_t>(
            std::min<std::int64_t>(counts[static_cast<std::size_t>(i)], std::numeric_limits<std::int32_t>::max()));
}

void RecountCheckCounters(ScanIndex& index)
{
    std::array<std::int64_t, CategoryTableSize> checked{};
    std::array<std::int64_t, CategoryTableSize> originals{};
    index.groups.ForEach([&](DuplicateGroup& group) {
        std::int32_t groupChecked = 0;
        std::int32_t originalChecked = 0;
        for (std::size_t j = 0; j < group.members.size(); ++j) {
            GroupMember& member = group.members[j];
            // The check byte of a deleted member is cleared here, so the recount also changes the
            // marks themselves, not only the counters.
            if (member.IsDeleted())
                member.SetChecked(false);
            if (!member.IsChecked())
                continue;
            ++groupChecked;
            if (IsOriginalPosition(group, j))
                ++originalChecked;
        }
        // Unlike RecountCategoryCheckedCounts, the group counters are overwritten with the fresh
        // counts.
        group.checkedCount = groupChecked;
        group.originalChecked = originalChecked;
        if (HasCategory(group)) {
            checked[static_cast<std::size_t>(group.category)] += groupChecked;
            originals[static_cast<std::size_t>(group.category)] += originalChecked;
        }
    });
    // Counts are never negative, so only the upper end is clamped.
    const auto clamp = [](std::int64_t value) {
        return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
    };
    for (int i = 0; i < CategoryTableSize; ++i) {
        index.categories[i].checkedCount = clamp(checked[static_cast<std::size_t>(i)]);
        index.categories[i].checkedOriginals = clamp(originals[static_cast<std::size_t>(i)]);
    }
}
