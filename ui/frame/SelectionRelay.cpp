/*
 * Keeps the category list, the duplicates pane's group list, the members view, the properties
 * pane, the output pane and the status label in step with the ResultsSession. Selection reports
 * from the two lists go through the session's Accept filters before panes are refilled, and a
 * single-shot timer then restores the group row remembered for the category. After a scan,
 * RefillPanesAfterScan rebuilds the lists and queues a category report. After a deletion,
 * ShowDeletionRun drops rows as the run summary says, and ShowFiguresAfterDeletion recounts and
 * redraws. The members, properties, output and status panes may be null and are checked before
 * each use; the two lists are not.
 */
#include "frame/SelectionRelay.h"

#include "deletion/DeletionEngine.h"
#include "models/MemberListModel.h"
#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "panes/CListBox_Duplicates_DockingPane.h"
#include "panes/COutputWnd.h"
#include "panes/CPropertiesWnd.h"
#include "report/CategorySummary.h"
#include "scan/ContentCheckBatch.h"
#include "session/ResultsSession.h"

#include <QFile>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <limits>

using _category_list_box::CListBoxCategories;

namespace
{

// TIMER_SHOW_GROUP: after a scan the remembered group comes back a little later than after a category
// switch, so that the posted category report is handled first.
constexpr int TIMER_SHOW_GROUP_AFTER_SCAN = 300;
// The category switch's delay, 100 ms shorter than the delay after a scan.
constexpr int TIMER_SHOW_GROUP_AFTER_CATEGORY = 200;

constexpr auto RestartRowTitle = "Restart the Scan to Display Duplicate Files!";

// Clamps to 0..INT32_MAX. For example, −5 becomes 0 and 3,000,000,000 becomes 2,147,483,647.
int ClampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

// The group keeps count of its members marked deleted.
bool HasUndeletedDuplicate(const DuplicateGroup& group)
{
    // At least two members must remain unmarked. With 5 members and 3 deleted, 5 ≥ 2 + 3 holds;
    // with 4 deleted it fails. A negative deletedCount counts as 0.
    return group.members.size() >= 2 + static_cast<std::size_t>(std::max(group.deletedCount, 0));
}

QString FromBytes(const std::string& text)
{
    return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

// The rows of the members the run dealt with; the engine has unchecked them already.
void RemoveMemberRows(CIterationsListFormView& view, const std::vector<std::size_t>& positions)
{
    MemberListModel* model = view.members();
    // The walk goes from the last row to the first, so removing a row leaves the rows still to
    // visit where they were. Rows whose position is negative are always kept.
    const QList<QModelIndex> rows = model->MemberIndexes();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int position = it->data(static_cast<int>(MemberListModel::Role::MemberPosition)).toInt();
        if (position >= 0 &&
            std::find(positions.begin(), positions.end(), static_cast<std::size_t>(position)) != positions.end())
            model->RemoveMemberRow(*it);
    }
}

} // namespace

SelectionRelay::SelectionRelay(ResultsSession& resultsSession, const Panes& panes, QObject* parent)
    : QObject(parent), session(resultsSession), categoryList(panes.categoryList), duplicates(panes.duplicates),
      members(panes.members), properties(panes.properties), output(panes.output), status(panes.status),
      showGroupTimerObject(new QTimer(this))
{
    showGroupTimerObject->setObjectName(QStringLiteral("TIMER_SHOW_GROUP"));
    showGroupTimerObject->setSingleShot(true);
    // A coarse timer may fire 5 % early or late; the remembered group comes back 200 ms after the category list,
    // not 190 or 210.
    showGroupTimerObject->setTimerType(Qt::PreciseTimer);
    // The timer is single-shot, so each start gives exactly one restore.
    connect(showGroupTimerObject, &QTimer::timeout, this, &SelectionRelay::OnShowGroupTimer);

    connect(categoryList, &CListBoxCategories::SelectionReported, this, &SelectionRelay::OnCategorySelected);
    connect(duplicates->groupList(), &CListBoxCategories::SelectionReported, this, &SelectionRelay::OnGroupSelected);
    connect(duplicates, &CListBox_Duplicates_DockingPane::CategorySummaryShown, this,
            &SelectionRelay::ShowCategorySummary);
    connect(duplicates, &CListBox_Duplicates_DockingPane::GroupChosen, this, &SelectionRelay::ShowGroup);
    // The badge signal is connected only when the members view exists.
    if (members)
        connect(members, &CIterationsListFormView::SelectionBadgesChanged, this,
                &SelectionRelay::UpdateSelectionBadges);
    connect(&session, &ResultsSession::TotalsStored, this, &SelectionRelay::ShowScanTotals);
}

int SelectionRelay::CurrentCategory() const
{
    // With no row selected, the category is 0.
    const int row = categoryList->CurrentSelection();
    return row < 0 ? 0 : categoryList->ItemKey(row);
}

void SelectionRelay::RefillPanesAfterScan(int checkedDriveCount, int checkedFolderCount)
{
    // Stops a pending restore so that it cannot select a group row in lists about to be emptied.
    showGroupTimerObject->stop();

    // Each row's item data is freed before the rows are removed, first in the category list and
    // then in the group list.
    categoryList->FreeItemData();
    categoryList->RemoveAllRows();
    CListBoxCategories* groups = duplicates->groupList();
    groups->FreeItemData();
    groups->RemoveAllRows();
    if (members)
        members->ClearMembers();

    // The session is reset before the category list is refilled from its index.
    session.ResetForNewResults();
    const CategoryTable& categories = session.index().categories;
    categoryList->ShowCategoryTotals(categories);
    // Results kept through a dialog cancelled before any scan keep their check marks: the badges say so.
    for (int row = 0; row < categoryList->count(); ++row) {
        const int category = categoryList->ItemKey(row);
        // Keys outside the table, such as the restart row's −1, get no badge.
        if (category >= 0 && category < CategoryTableSize && categories[category].checkedCount > 0)
            categoryList->SetItemSelection(row, categories[category].checkedCount, 0, 0,
                                           categories[category].checkedOriginals);
    }

    // This line is written only when neither a drive nor a folder was checked.
    if (checkedDriveCount <= 0 && checkedFolderCount <= 0 && output)
        output->InsertMainLine(tr("No Logical Disk Drives or Additional Folders Selected!"));

    categoryList->SetCurrentSelection(0);
    const int key = CurrentCategory();
    // Queued, so the category report is handled once this call returns, well ahead of the 300 ms
    // restore.
    QMetaObject::invokeMethod(this, [this, key] { OnCategorySelected(key); }, Qt::QueuedConnection);
    showGroupTimerObject->start(TIMER_SHOW_GROUP_AFTER_SCAN);
}

int SelectionRelay::OnCategorySelected(int report)
{
    // A report the session does not accept changes nothing.
    if (!session.AcceptCategoryReport(report))
        return 0;
    const int row = categoryList->CurrentSelection();
    int category = 0;
    if (row >= 0) {
        category = categoryList->ItemKey(row);
        // Key −1 is the restart row; selecting it shows no duplicates.
        if (category == -1)
            return 0;
    }
    duplicates->ShowCategoryDuplicates(category);
    session.SetShownCategory(category);
    // The list's fill has just counted what is left of the category.
    const std::optional<CategoryFigures>& counted = duplicates->ShownCategoryFigures();
    // The figures counted by the list's fill are used when they exist; otherwise the session works
    // them out itself.
    if (const std::optional<ResultsSession::CategoryView> view =
            counted ? session.FiguresOfCategory(category, *counted) : session.FiguresOfCategory(category);
        view && properties)
        properties->SetSelectedCategory(QString::fromStdString(view->name), view->tableDuplicates, view->tableBytes,
                                        view->left.spaceToFree);
    // Each accepted switch restarts the timer, so the restore comes 200 ms after the last switch.
    showGroupTimerObject->start(TIMER_SHOW_GROUP_AFTER_CATEGORY);
    return 0;
}

int SelectionRelay::OnGroupSelected(int report)
{
    if (!session.AcceptGroupReport(report))
        return 0;
    const int category = CurrentCategory();
    // The restart row's key, −1, neither shows nor remembers a group.
    if (category != -1) {
        duplicates->ShowSelectedGroup(category);
        // The row is remembered per category, so switching back to the category later restores it.
        session.RememberGroupRow(category, duplicates->groupList()->CurrentSelection());
    }
    return 0;
}

void SelectionRelay::OnShowGroupTimer()
{
    showGroupTimerObject->stop();
    session.ForgetReports();
    const int row = categoryList->CurrentSelection();
    int category = 0;
    if (row >= 0) {
        // A selected row without item data is not restored.
        if (categoryList->ItemData(row) == nullptr)
            return;
        category = categoryList->ItemKey(row);
    }
    // A key outside the table, such as −1, has no remembered group.
    if (category < 0 || category >= CategoryTableSize)
        return;
    const int remembered = session.RememberedGroupRow(category);
    CListBoxCategories* groups = duplicates->groupList();
    // A remembered row that is no longer inside the group list is ignored, but the selected group
    // is shown all the same.
    if (remembered >= 0 && remembered < groups->count())
        groups->SetCurrentSelection(remembered);
    duplicates->ShowSelectedGroup(category);
}

void SelectionRelay::ShowCategorySummary(const QString& statusLine, const QString& summaryLine)
{
    if (status) {
        status->setText(statusLine);
        // repaint draws the new text at once instead of waiting for the event loop.
        status->repaint();
    }
    if (output)
        output->InsertMainLine(summaryLine);
}

void SelectionRelay::ShowGroup(const QByteArray& name)
{
    const std::string key = name.toStdString();
    // A name not found in the index leaves both panes as they are.
    DuplicateGroup* group = session.index().groups.Find(key);
    if (group == nullptr)
        return;
    if (members)
        members->ShowGroupMembers(key, *group);
    if (properties)
        properties->SetSelectedGroup(key, *group, session.index().folders);
}

void SelectionRelay::PruneCategoryList()
{
    const int selected = categoryList->CurrentSelection();
    bool selectedRemoved = false;
    // Rows are checked from the last to the first, so a removal does not shift unvisited rows. If
    // the selected row goes, the members view is cleared.
    for (int row = categoryList->count() - 1; row >= 0; --row) {
        if (session.CategoryHasDuplicatesLeft(categoryList->ItemKey(row)))
            continue;
        categoryList->RemoveRow(row);
        if (row == selected)
            selectedRemoved = true;
    }
    if (selectedRemoved && members)
        members->ClearMembers();
}

void SelectionRelay::ClearCheckCounters()
{
    // Both the list's badges and the session's counters are reset.
    categoryList->ResetSelections();
    session.ClearCheckCounters();
}

void SelectionRelay::UpdateSelectionBadges(int groupChecked, int remaining, int originalChecked,
                                           int categoryOriginalsChecked)
{
    const int categoryRow = categoryList->CurrentSelection();
    if (categoryRow >= 0) {
        const int category = categoryList->ItemKey(categoryRow);
        if (category >= 0 && category < CategoryTableSize) {
            // The category badge takes the session's count for the whole category. The group badge
            // below uses groupChecked from the members view.
            categoryList->SetItemSelection(categoryRow, session.CategoryCheckedCount(category), remaining,
                                           originalChecked, categoryOriginalsChecked);
            categoryList->viewport()->update();
        }
    }
    CListBoxCategories* groups = duplicates->groupList();
    const int groupRow = groups->CurrentSelection();
    if (groupRow >= 0) {
        groups->SetItemSelection(groupRow, groupChecked, remaining, originalChecked, categoryOriginalsChecked);
        groups->viewport()->update();
    }
}

void SelectionRelay::ShowFiguresAfterDeletion()
{
    // The recount comes first; every figure shown afterwards is read from the recounted index.
    session.RecountAfterDeletion();
    ScanIndex& index = session.index();

    // The category rows: those without a duplicate left go, the others show their figures and checks anew.
    // The deletion may already have pruned the selected category's row; the pane still shows its figures.
    const int selectedCategory = session.shownCategory();
    PruneCategoryList();
    for (int row = 0; row < categoryList->count(); ++row) {
        const int category = categoryList->ItemKey(row);
        if (category >= 0 && category < CategoryTableSize)
            categoryList->UpdateCategoryItem(row, index.categories[category],
                                             index.categories[category].checkedCount);
    }
    categoryList->viewport()->update();

    // The group rows: a group without a duplicate left leaves the list.
    CListBoxCategories* groupRows = duplicates->groupList();
    const std::string selectedGroup = duplicates->GetSelectedGroupName();
    const DuplicateGroup* shownGroup = nullptr;
    // Rows are visited from the last to the first. A row whose group is unnamed, missing or
    // without a duplicate left is removed.
    for (int row = groupRows->count() - 1; row >= 0; --row) {
        const std::string name = groupRows->ItemFileName(row);
        const DuplicateGroup* group = name.empty() ? nullptr : index.groups.Find(name);
        const GroupFigures figures = group != nullptr ? ComputeGroupFigures(*group) : GroupFigures();
        if (group == nullptr || !figures.HasDuplicates()) {
            groupRows->RemoveRow(row);
            continue;
        }
        // A group whose category is outside the table shows 0 checked originals.
        const int checkedOriginals = group->category >= 0 && group->category < CategoryTableSize
                                         ? index.categories[group->category].checkedOriginals
                                         : 0;
        groupRows->UpdateFileItem(row, QString::fromStdString(DuplicatesRowText(figures)), group->checkedCount,
                                  ClampToInt(figures.members), group->originalChecked, checkedOriginals);
        if (name == selectedGroup)
            shownGroup = group;
    }
    // Removing rows moves the current row; the selection stays on the group it was on, or on none.
    int selectedRow = -1;
    // A second pass finds the selected group's new row after the removals. For example, if it was
    // at row 4 and rows 1 and 2 went, it is now at row 2. With no shown group, −1 clears the
    // selection.
    for (int row = 0; shownGroup != nullptr && row < groupRows->count(); ++row) {
        if (groupRows->ItemFileName(row) == selectedGroup)
            selectedRow = row;
    }
    groupRows->SetCurrentSelection(selectedRow);
    groupRows->viewport()->update();

    // The group in the members view and the properties pane.
    if (shownGroup != nullptr) {
        // The group is looked up again to get a non-const reference. A non-null shownGroup means
        // it exists.
        DuplicateGroup& group = *index.groups.Find(selectedGroup);
        // The members view is listed again only if it already shows this group.
        if (members && members->groupName() == selectedGroup)
            members->ShowGroupMembers(selectedGroup, group);
        if (properties)
            properties->SetSelectedGroup(selectedGroup, group, index.folders);
    } else {
        if (members)
            members->ClearMembers();
        if (properties)
            properties->ClearSelectedGroup();
    }

    // The selected category's line in the status bar and its figures in the properties pane; a category whose
    // row went shows its zeros.
    if (const std::optional<ResultsSession::CategoryView> view = session.FiguresOfCategory(selectedCategory)) {
        if (status)
            status->setText(QString::fromStdString(view->StatusLine()));
        if (properties)
            properties->SetSelectedCategory(QString::fromStdString(view->name), view->left.duplicates,
                                            view->left.bytes, view->left.spaceToFree);
    }
    ShowRecountedTotals();
}

void SelectionRelay::ShowScanTotals()
{
    const ResultsSession::ScanTotals& totals = session.scanTotals();
    if (members)
        members->ShowScanTotals(totals.groups, totals.duplicates, totals.allBytes);
    // The counts are capped at INT32_MAX for SetScanTotals.
    if (properties)
        properties->SetScanTotals(static_cast<std::int32_t>(std::min<qint64>(totals.groups, INT32_MAX)),
                                  static_cast<std::int32_t>(std::min<qint64>(totals.duplicates, INT32_MAX)),
                                  totals.originalBytes, totals.allBytes);
}

void SelectionRelay::ShowRecountedTotals()
{
    // "Current Scan" and the members view's header; the time the scan finished stays.
    const ResultsSession::ScanTotals& totals = session.scanTotals();
    if (members)
        members->ShowScanTotals(totals.groups, totals.duplicates, totals.allBytes);
    // ClampToInt also raises negative counts to 0.
    if (properties)
        properties->UpdateScanTotals(ClampToInt(totals.groups), ClampToInt(totals.duplicates), totals.originalBytes,
                                     totals.allBytes);
}

void SelectionRelay::ShowDeletionRun(const DeletionRunSummary& run)
{
    // Any run whose status is not Ran leaves every pane as it was.
    if (run.status != DeletionRunStatus::Ran)
        return;
    ScanIndex& index = session.index();
    if (members) {
        switch (run.members) {
        case SelectedMembersChange::None:
            break;
        case SelectedMembersChange::DropReleased:
            // Only the rows at released positions go; the other rows stay with their check marks.
            RemoveMemberRows(*members, run.releasedPositions);
            break;
        case SelectedMembersChange::ListAgain:
            // The group is listed again, or the view is cleared if the group has left the index.
            if (DuplicateGroup* group = index.groups.Find(run.selectedGroup))
                members->ShowGroupMembers(run.selectedGroup, *group);
            else
                members->ClearMembers();
            break;
        case SelectedMembersChange::Clear:
            members->ClearMembers();
            break;
        }
    }
    CListBoxCategories* groups = duplicates->groupList();
    // Removes the current group row, if there is one.
    if (run.selectedGroupGone && groups->CurrentSelection() >= 0)
        groups->RemoveRow(groups->CurrentSelection());
    if (run.finishedGroupsLeave) {
        // The groups stay in the index with their deleted marks: their originals are still on the disk and
        // still count in the totals, and the exports still list what was deleted.
        for (int row = groups->count() - 1; row >= 0; --row) {
            const std::string name = groups->ItemFileName(row);
            const DuplicateGroup* group = name.empty() ? nullptr : index.groups.Find(name);
            if (group != nullptr && IsGroupFinished(*group))
                groups->RemoveRow(row);
        }
        // The group list's badges are reset after finished groups leave.
        groups->ResetSelections();
    }
    groups->viewport()->update();
    PruneCategoryList();
    // The category badges are reset only when the run reset the check counters.
    if (run.checkCountersReset)
        categoryList->ResetSelections();
    if (run.noDuplicatesLeft) {
        // Zeros would hide the originals that are still on the disk: the totals are derived from the index.
        ShowFiguresAfterDeletion();
        // This runs after ShowFiguresAfterDeletion, so the members view's header ends at zero
        // while the properties pane keeps the recounted totals.
        if (members)
            members->ShowScanTotals(0, 0, 0);
    }
}

void SelectionRelay::ShowRestartRow()
{
    // Key −1 marks the restart row, which OnCategorySelected and OnGroupSelected pass over.
    categoryList->AddItem(-1, QString::fromLatin1(RestartRowTitle), QStringLiteral(".tmp"), QString(), QString());
}

// Each box is set through the members view's model, so every change that really happens goes through the
// view's own bookkeeping (the index, the counters and the badges), as a click on the box would.
void SelectionRelay::SetMemberChecks(MemberChecks change)
{
    // The checks need both the members view and a selected group.
    if (!members || duplicates->GetSelectedGroupName().empty())
        return;
    MemberListModel* model = members->members();
    for (const QModelIndex& row : members->MemberRows()) {
        const bool checked = model->data(row, Qt::CheckStateRole).toInt() == Qt::Checked;
        // All and None set each box; any other value inverts it. Only boxes that really change are
        // written.
        const bool wanted = change == MemberChecks::All ? true : change == MemberChecks::None ? false : !checked;
        if (wanted != checked)
            model->setData(row, wanted ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
}

bool SelectionRelay::SelectedGroupHasUndeletedDuplicate() const
{
    const std::string name = duplicates->GetSelectedGroupName();
    // An empty name is never looked up.
    const DuplicateGroup* group = name.empty() ? nullptr : session.index().groups.Find(name);
    return group != nullptr && HasUndeletedDuplicate(*group);
}

void SelectionRelay::ShowContentCheckResult(const ContentCheckCounts& counts,
                                            const std::vector<std::string>& unreadableReasons, bool cancelled)
{
    if (output) {
        for (const std::string& reason : unreadableReasons)
            output->InsertMainLine(tr("Could not compare: %1").arg(FromBytes(reason)));
        // There may be fewer reasons than unreadable files. With 7 unreadable and 5 reasons, five
        // lines are written, then "... and 2 more".
        if (counts.unreadable > unreadableReasons.size())
            output->InsertMainLine(tr("... and %1 more file(s) that could not be compared.")
                                       .arg(counts.unreadable - unreadableReasons.size()));
        QString summary = tr("Content check %1: %2 identical, %3 differ, %4 unreadable.")
                              .arg(cancelled ? tr("cancelled") : tr("done"))
                              .arg(counts.identical)
                              .arg(counts.differs)
                              .arg(counts.unreadable);
        // Each extra sentence is added only when its count is above zero.
        if (counts.sameFile > 0)
            summary += tr(" %1 the original itself under another name.").arg(counts.sameFile);
        if (counts.unchecked > 0)
            summary += tr(" %1 not compared.").arg(counts.unchecked);
        output->InsertMainLine(summary);
    }
    // The members view is refreshed even when there is no output pane.
    if (members)
        members->RefreshContent();
}
