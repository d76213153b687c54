#pragma once

#include "scan/GroupIndex.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The check bookkeeping of the members that the members view lists. Check marks live in the index: a member's
// check byte, its group's checkedCount and originalChecked, its category's checkedCount and checkedOriginals.
// Interface thread only, while no scan worker runs.

// Checks the member at `position` of the group named `groupName`. False (nothing changed) when there is no such
// group or member, or when the member is checked already, so a repeated report cannot count a member twice.
bool CheckMember(ScanIndex& index, std::string_view groupName, std::size_t position);
// The reverse; counters never fall below 0.
bool UncheckMember(ScanIndex& index, std::string_view groupName, std::size_t position);

// The positions the members view lists for a group: members not deleted whose folder is registered.
std::vector<std::size_t> ListedPositions(const ScanIndex& index, const DuplicateGroup& group);

enum class CheckCommand : std::uint8_t { CheckAll, UncheckAll, InvertChecks };

// Sets the box of every listed row of the group as the command says, through CheckMember / UncheckMember, and
// returns the positions whose mark really changed (in row order). An empty name (no group selected) or an
// unknown group changes nothing. The caller refreshes the selection badges once per changed position.
std::vector<std::size_t> ApplyCheckCommand(ScanIndex& index, std::string_view groupName,
                                           std::span<const std::size_t> listedPositions, CheckCommand command);

// The four numbers of the selection badges of the selected category row and group row.
struct SelectionBadgeNumbers {
    std::int32_t groupChecked = 0;
    std::int32_t remaining = 0; // members less deletedCount, 1 once every member is deleted
    std::int32_t originalChecked = 0;
    std::int32_t categoryCheckedOriginals = 0;
    friend bool operator==(const SelectionBadgeNumbers&, const SelectionBadgeNumbers&) = default;
};
SelectionBadgeNumbers BadgeNumbersOf(const ScanIndex& index, const DuplicateGroup& group);

// Sets every category's checkedCount to the members that are checked and not deleted, as a deletion leaves them.
void RecountCategoryCheckedCounts(ScanIndex& index);

// After a deletion: a deleted member is no longer checked, and every group's checkedCount and originalChecked and
// every category's checkedCount and checkedOriginals count the checked members left, so that no badge counts a
// file that is gone.
void RecountCheckCounters(ScanIndex& index);
