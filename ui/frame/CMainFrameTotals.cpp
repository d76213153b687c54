// The figures after a deletion: every pane shows what is left on the disk, derived from the index in one place
// rather than lowered pane by pane.

#include "frame/CMainFrame.h"

#include "deletion/CheckMarks.h"
#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "panes/CListBox_Duplicates_DockingPane.h"
#include "panes/CPropertiesWnd.h"
#include "report/CategorySummary.h"
#include "scan/GroupIndex.h"

#include <QLabel>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace
{

int ClampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

void CMainFrame::ShowFiguresAfterDeletion()
{
    ScanIndex& index = TheScanIndex();
    RecountCheckCounters(index);
    RecountCategoryDuplicates(index.groups, index.categories);

    // The category rows: those without a duplicate left go, the others show their figures and checks anew.
    // The deletion may already have pruned the selected category's row; the pane still shows its figures.
    const int selectedCategory = shownCategory;
    PruneCategoryList();
    for (int row = 0; row < categoryListView->count(); ++row) {
        const int category = categoryListView->ItemKey(row);
        if (category >= 0 && category < CategoryTableSize)
            categoryListView->UpdateCategoryItem(row, index.categories[category],
                                                 index.categories[category].checkedCount);
    }
    categoryListView->viewport()->update();

    // The group rows: a group without a duplicate left leaves the list.
    CListBoxCategories* groupRows = duplicatesBody != nullptr ? duplicatesBody->groupList() : nullptr;
    const std::string selectedGroup =
        duplicatesBody != nullptr ? duplicatesBody->GetSelectedGroupName() : std::string();
    const DuplicateGroup* shownGroup = nullptr;
    for (int row = groupRows != nullptr ? groupRows->count() - 1 : -1; row >= 0; --row) {
        const std::string name = groupRows->ItemFileName(row);
        const DuplicateGroup* group = name.empty() ? nullptr : index.groups.Find(name);
        const GroupFigures figures = group != nullptr ? ComputeGroupFigures(*group) : GroupFigures();
        if (group == nullptr || !figures.HasDuplicates()) {
            groupRows->RemoveRow(row);
            continue;
        }
        const int checkedOriginals = group->category >= 0 && group->category < CategoryTableSize
                                         ? index.categories[group->category].checkedOriginals
                                         : 0;
        groupRows->UpdateFileItem(row, QString::fromStdString(DuplicatesRowText(figures)), group->checkedCount,
                                  ClampToInt(figures.members), group->originalChecked, checkedOriginals);
        if (name == selectedGroup)
            shownGroup = group;
    }
    if (groupRows != nullptr) {
        // Removing rows moves the current row; the selection stays on the group it was on, or on none.
        int selectedRow = -1;
        for (int row = 0; shownGroup != nullptr && row < groupRows->count(); ++row) {
            if (groupRows->ItemFileName(row) == selectedGroup)
                selectedRow = row;
        }
        groupRows->SetCurrentSelection(selectedRow);
        groupRows->viewport()->update();
    }

    // The group in the members view and the properties pane.
    if (shownGroup != nullptr) {
        DuplicateGroup& group = *index.groups.Find(selectedGroup);
        if (membersWidget && membersWidget->groupName() == selectedGroup)
            membersWidget->ShowGroupMembers(selectedGroup, group);
        if (propertiesBody != nullptr)
            propertiesBody->SetSelectedGroup(selectedGroup, group);
    } else {
        if (membersWidget)
            membersWidget->ClearMembers();
        if (propertiesBody != nullptr)
            propertiesBody->ClearSelectedGroup();
    }

    // The selected category's line in the status bar and its figures in the properties pane; a category whose
    // row went shows its zeros.
    if (selectedCategory >= 0 && selectedCategory < CategoryTableSize) {
        const FileCategory& entry = index.categories[selectedCategory];
        const CategoryFigures figures = ComputeCategoryFigures(index.groups, selectedCategory);
        if (statusLabel != nullptr)
            statusLabel->setText(QString::fromStdString(
                StatusSummaryLine(CategorySummaryLine(entry.name, figures.groups, figures.duplicates, figures.bytes),
                                  figures.spaceToFree)));
        if (propertiesBody != nullptr)
            propertiesBody->SetSelectedCategory(QString::fromStdString(entry.name), figures.duplicates, figures.bytes,
                                                figures.spaceToFree);
    }

    // The scan's totals: the header of the members view and "Current Scan"; the time the scan finished stays.
    const ScanSummary summary = ComputeScanSummary(index.groups);
    scanGroups = static_cast<qint64>(summary.groups);
    scanDuplicates = static_cast<qint64>(summary.duplicates);
    scanOriginalBytes = summary.originalBytes;
    scanAllBytes = summary.allBytes;
    if (membersWidget)
        membersWidget->ShowScanTotals(scanGroups, scanDuplicates, scanAllBytes);
    if (propertiesBody != nullptr)
        propertiesBody->UpdateScanTotals(ClampToInt(scanGroups), ClampToInt(scanDuplicates), scanOriginalBytes,
                                         scanAllBytes);
}
