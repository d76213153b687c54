// The selection relay: how results and selections travel between the category list, the duplicates pane,
// the members view and the properties pane.

#include "frame/CMainFrame.h"

#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "panes/CListBox_Duplicates_DockingPane.h"
#include "panes/COutputWnd.h"
#include "panes/CPropertiesWnd.h"
#include "report/CategorySummary.h"
#include "scan/GroupIndex.h"

#include <QDockWidget>
#include <QTimer>

namespace
{

// TIMER_SHOW_GROUP: after a scan the remembered group comes back a little later than after a category
// switch, so that the posted category report is handled first.
constexpr int TIMER_SHOW_GROUP_AFTER_SCAN = 300;
// The category delay is the shorter one because here no category report is waiting to be handled
// first.
constexpr int TIMER_SHOW_GROUP_AFTER_CATEGORY = 200;

} // namespace

// The timer must exist before anything else is wired: RefillPanesAfterScan, OnCategorySelected and
// OnShowGroupTimer all call it without checking for null. WireEditCommands comes last, after the
// panes are connected.
void CMainFrame::WireResultPanes()
{
    showGroupTimerObject = new QTimer(this);
    showGroupTimerObject->setObjectName(QStringLiteral("TIMER_SHOW_GROUP"));
    // Single-shot, and start() on a running QTimer restarts its countdown, so a quick run of
    // category switches ends in one OnShowGroupTimer, after the last switch.
    showGroupTimerObject->setSingleShot(true);
    connect(showGroupTimerObject, &QTimer::timeout, this, &CMainFrame::OnShowGroupTimer);

    duplicatesBody->SetMainFrame(statusLabel, output, propertiesBody);
    duplicatesBody->SetMembersView(membersWidget);
    connect(categoryListView, &CListBoxCategories::SelectionReported, this, &CMainFrame::OnCategorySelected);
    connect(duplicatesBody->groupList(), &CListBoxCategories::SelectionReported, this, &CMainFrame::OnGroupSelected);
    connect(duplicatesBody, &CListBox_Duplicates_DockingPane::ContextMenuRequested, this,
            &CMainFrame::ShowDuplicatesMenu);
    connect(this, &CMainFrame::SelectionColoursChanged, duplicatesBody,
            &CListBox_Duplicates_DockingPane::OnLookChanged);
    if (membersWidget) {
        connect(membersWidget, &CIterationsListFormView::ContextMenuRequested, this, &CMainFrame::ShowDuplicatesMenu);
        connect(membersWidget, &CIterationsListFormView::SelectionBadgesChanged, this,
                &CMainFrame::UpdateSelectionBadges);
        connect(this, &CMainFrame::LookChanged, membersWidget, &CIterationsListFormView::OnLookChanged);
    }
    WireEditCommands();
}

void CMainFrame::RefillPanesAfterScan(int checkedDriveCount, int checkedFolderCount)
{
    // With the guards back at -1, the queued category report below cannot be dropped as a repeat
    // of one from the old results. Stopping the timer keeps a pending group restore from acting on
    // the emptied lists.
    lastGroupRow = -1;
    lastCategoryReport = -1;
    shownCategory = -1;
    showGroupTimerObject->stop();

    categoryListView->FreeItemData();
    categoryListView->RemoveAllRows();
    CListBoxCategories* groups = duplicatesBody->groupList();
    groups->FreeItemData();
    groups->RemoveAllRows();
    if (membersWidget)
        membersWidget->ClearMembers();

    ScanIndex& index = TheScanIndex();
    // A row remembered from the previous results would name an unrelated group in the new ones.
    for (int i = 0; i < CategoryTableSize; ++i)
        index.categories[i].selectedRow = 0;
    // The counts are refreshed before ShowCategoryTotals, so the list shows totals for the index
    // as it is now.
    RecountCategoryDuplicates(index.groups, index.categories);
    categoryListView->ShowCategoryTotals(index.categories);
    // Results kept through a dialog cancelled before any scan keep their check marks: the badges say so.
    for (int row = 0; row < categoryListView->count(); ++row) {
        const int category = categoryListView->ItemKey(row);
        // ItemKey can give -1 or a key outside the table, so it is checked before indexing the
        // categories.
        if (category >= 0 && category < CategoryTableSize && index.categories[category].checkedCount > 0)
            categoryListView->SetItemSelection(row, index.categories[category].checkedCount, 0, 0,
                                               index.categories[category].checkedOriginals);
    }

    // The message appears only when neither a drive nor a folder was checked, for example both
    // counts at 0.
    if (checkedDriveCount <= 0 && checkedFolderCount <= 0 && output != nullptr)
        output->InsertMainLine(tr("No Logical Disk Drives or Additional Folders Selected!"));

    categoryListView->SetCurrentSelection(0);
    const int row = categoryListView->CurrentSelection();
    const int key = row < 0 ? 0 : categoryListView->ItemKey(row);
    // The report is queued so that it runs after this call returns. It carries the key of the
    // first row, or 0 when the list has no rows. The 300 ms timer then restores that category's
    // remembered group.
    QMetaObject::invokeMethod(this, [this, key] { OnCategorySelected(key); }, Qt::QueuedConnection);
    showGroupTimerObject->start(TIMER_SHOW_GROUP_AFTER_SCAN);
}

// Each exit goes through finish, which sets lastGroupRow to -1 so that the next group report is
// handled even if it names the same row number. The result is always 0.
int CMainFrame::OnCategorySelected(int report)
{
    const auto finish = [this] {
        lastGroupRow = -1;
        return 0;
    };
    if (report == lastCategoryReport)
        return finish();
    // With no duplicates pane the report is remembered but nothing is shown, and no group restore
    // is scheduled.
    if (duplicatesBody == nullptr) {
        lastCategoryReport = report;
        return finish();
    }
    const int row = categoryListView->CurrentSelection();
    int category = 0;
    // When no category row is selected, category 0 is shown.
    if (row < 0) {
        duplicatesBody->ShowCategoryDuplicates(0);
    } else {
        category = categoryListView->ItemKey(row);
        // A row keyed -1 shows nothing and starts no timer.
        if (category == -1) {
            lastCategoryReport = report;
            return finish();
        }
        duplicatesBody->ShowCategoryDuplicates(category);
    }
    shownCategory = category;
    // A key outside the table still shows its groups and schedules the restore, but the properties
    // pane is left unchanged.
    if (category < 0 || category >= CategoryTableSize) {
        showGroupTimerObject->start(TIMER_SHOW_GROUP_AFTER_CATEGORY);
        lastCategoryReport = report;
        return finish();
    }
    const FileCategory& entry = TheScanIndex().categories[category];
    if (propertiesBody != nullptr) {
        const CategoryFigures figures = ComputeCategoryFigures(TheScanIndex().groups, category);
        propertiesBody->SetSelectedCategory(QString::fromStdString(entry.name), entry.duplicateCount,
                                            entry.duplicateSize, figures.spaceToFree);
    }
    showGroupTimerObject->start(TIMER_SHOW_GROUP_AFTER_CATEGORY);
    lastCategoryReport = report;
    return finish();
}

// Repeats of the last row are ignored. Otherwise the group list's current row is stored as the
// category's selectedRow, which is what OnShowGroupTimer later restores.
int CMainFrame::OnGroupSelected(int report)
{
    if (report == lastGroupRow)
        return 0;
    if (duplicatesBody != nullptr) {
        const int row = categoryListView->CurrentSelection();
        const int category = row < 0 ? 0 : categoryListView->ItemKey(row);
        if (category != -1) {
            duplicatesBody->ShowSelectedGroup(category);
            if (category >= 0 && category < CategoryTableSize)
                TheScanIndex().categories[category].selectedRow = duplicatesBody->groupList()->CurrentSelection();
        }
    }
    lastGroupRow = report;
    return 0;
}

// Both guards are cleared so that the next category or group report is handled even if it repeats
// an earlier one.
void CMainFrame::OnShowGroupTimer()
{
    showGroupTimerObject->stop();
    lastGroupRow = -1;
    lastCategoryReport = -1;
    const int row = categoryListView->CurrentSelection();
    int category = 0;
    if (row >= 0) {
        // A row with no item data ends the restore before anything is shown.
        if (categoryListView->ItemData(row) == nullptr)
            return;
        category = categoryListView->ItemKey(row);
    }
    if (category < 0 || category >= CategoryTableSize || duplicatesBody == nullptr)
        return;
    const int remembered = TheScanIndex().categories[category].selectedRow;
    CListBoxCategories* groups = duplicatesBody->groupList();
    // A remembered row that no longer fits is ignored, and the group list keeps its current row.
    // For example, with a remembered row of 5 and only 3 groups, row 5 is not selected, but
    // ShowSelectedGroup still runs.
    if (remembered >= 0 && remembered < groups->count())
        groups->SetCurrentSelection(remembered);
    duplicatesBody->ShowSelectedGroup(category);
}

void CMainFrame::PruneCategoryList()
{
    const int selected = categoryListView->CurrentSelection();
    bool selectedRemoved = false;
    const GroupIndex& groups = TheScanIndex().groups;
    // The walk runs bottom-up so that removing a row never shifts a row not yet visited. This
    // keeps `selected` pointing at the same row when it is reached: if selected is 2 and rows 4
    // and 2 go, the match at row 2 still holds.
    for (int row = categoryListView->count() - 1; row >= 0; --row) {
        const int category = categoryListView->ItemKey(row);
        if (CategoryHasUndeletedDuplicates(groups, category))
            continue;
        categoryListView->RemoveRow(row);
        if (row == selected)
            selectedRemoved = true;
    }
    if (selectedRemoved && membersWidget)
        membersWidget->ClearMembers();
}

// Only checkedCount is reset; checkedOriginals and the per-group counts stay as they are.
void CMainFrame::ClearCheckCounters()
{
    categoryListView->ResetSelections();
    CategoryTable& categories = TheScanIndex().categories;
    for (int i = 0; i < CategoryTableSize; ++i)
        categories[i].checkedCount = 0;
}

void CMainFrame::UpdateSelectionBadges(int groupChecked, int remaining, int originalChecked,
                                       int categoryOriginalsChecked)
{
    const int categoryRow = categoryListView->CurrentSelection();
    if (categoryRow >= 0) {
        const int category = categoryListView->ItemKey(categoryRow);
        if (category >= 0 && category < CategoryTableSize) {
            // The category row takes the category's stored checkedCount rather than groupChecked.
            // The other figures are passed on as they came in.
            categoryListView->SetItemSelection(categoryRow, TheScanIndex().categories[category].checkedCount,
                                               remaining, originalChecked, categoryOriginalsChecked);
            categoryListView->viewport()->update();
        }
    }
    CListBoxCategories* groups = duplicatesBody->groupList();
    const int groupRow = groups->CurrentSelection();
    if (groupRow >= 0) {
        groups->SetItemSelection(groupRow, groupChecked, remaining, originalChecked, categoryOriginalsChecked);
        groups->viewport()->update();
    }
}
