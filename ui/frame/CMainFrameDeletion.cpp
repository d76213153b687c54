// The check-mark and deletion commands of the main frame: the deletion controller runs them, the dialogs answer
// its questions, and the frame shows each run's summary in its panes.

#include "frame/CMainFrame.h"
#include "session/ResultsSession.h"

#include "controllers/DeletionController.h"
#include "frame/DeletionDialogs.h"
#include "frame/OutputPaneDeletedLog.h"
#include "platform/TrashFileRemover.h"
#include "settings/Settings.h"
#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "panes/CListBox_Duplicates_DockingPane.h"
#include "panes/CPropertiesWnd.h"
#include "models/MemberListModel.h"
#include "scan/GroupIndex.h"
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"

#include <QAction>

#include <algorithm>

namespace
{

constexpr auto RestartRowTitle = "Restart the Scan to Display Duplicate Files!";

// The rows of the members the run dealt with; the engine has unchecked them already.
void RemoveMemberRows(CIterationsListFormView& view, const std::vector<std::size_t>& positions)
{
    MemberListModel* model = view.members();
    const QList<QModelIndex> rows = model->MemberIndexes();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int position = it->data(static_cast<int>(MemberListModel::Role::MemberPosition)).toInt();
        if (position >= 0 &&
            std::find(positions.begin(), positions.end(), static_cast<std::size_t>(position)) != positions.end())
            model->RemoveMemberRow(*it);
    }
}

} // namespace

// What the deletion commands keep between runs: the "Deleted" tab's log, the dialogs and the Trash.
struct CMainFrame::DeletionParts {
    explicit DeletionParts(CMainFrame& frame) : log(frame.outputWnd()), dialogs(&frame) {}

    OutputPaneDeletedLog log;
    DeletionDialogs dialogs;
    platform::TrashFileRemover trash;
};

void CMainFrame::WireDeletionCommands()
{
    // "Delete Selected" is offered only while the listed group has checked duplicates to delete.
    if (membersView() != nullptr)
        connect(membersView(), &CIterationsListFormView::SelectionBadgesChanged, this,
                &CMainFrame::UpdateDeleteSelectedCommand);
    if (duplicatesWnd() != nullptr)
        connect(duplicatesWnd()->groupList(), &CListBoxCategories::SelectionReported, this,
                &CMainFrame::UpdateDeleteSelectedCommand);
    UpdateDeleteSelectedCommand();
}

DeletionController* CMainFrame::deletionCommands()
{
    if (!deletion) {
        deletionParts = std::make_shared<DeletionParts>(*this);
        deletion = new DeletionController(session().index(), contentVerdicts(), deletionParts->dialogs, this);
        deletion->SetLog(&deletionParts->log);
        // After a deletion the rows, the figures, the badges and the command's own state follow what is left.
        connect(deletion, &DeletionController::DeletionFinished, this, &CMainFrame::ShowDeletionRun);
        connect(deletion, &DeletionController::DeletionFinished, this, &CMainFrame::ShowFiguresAfterDeletion);
        connect(deletion, &DeletionController::DeletionFinished, this, &CMainFrame::UpdateDeleteSelectedCommand);
        connect(deletion, &DeletionController::RestartRowWanted, this, [this] {
            if (categoryList() != nullptr)
                categoryList()->AddItem(-1, QString::fromLatin1(RestartRowTitle), QStringLiteral(".tmp"), QString(),
                                        QString());
        });
        connect(deletion, &DeletionController::NewScanWanted, this,
                [this] { RunScanSheet(IDC_BUTTON_ADD_ADDITIONAL_FOLDERS); });
    }
    return deletion;
}

DeletionDialogs* CMainFrame::deletionDialogs()
{
    deletionCommands();
    return &deletionParts->dialogs;
}

void CMainFrame::ShowDeletionRun()
{
    const DeletionRunSummary& run = deletion->LastRun();
    if (run.status != DeletionRunStatus::Ran)
        return;
    ScanIndex& index = session().index();
    if (CIterationsListFormView* view = membersView()) {
        switch (run.members) {
        case SelectedMembersChange::None:
            break;
        case SelectedMembersChange::RemoveReleasedRows:
            RemoveMemberRows(*view, run.releasedPositions);
            break;
        case SelectedMembersChange::ListAgain:
            if (DuplicateGroup* group = index.groups.Find(run.selectedGroup))
                view->ShowGroupMembers(run.selectedGroup, *group);
            else
                view->ClearMembers();
            break;
        case SelectedMembersChange::Clear:
            view->ClearMembers();
            break;
        }
    }
    if (CListBoxCategories* groups = duplicatesWnd() != nullptr ? duplicatesWnd()->groupList() : nullptr) {
        if (run.selectedGroupGone && groups->CurrentSelection() >= 0)
            groups->RemoveRow(groups->CurrentSelection());
        if (run.groupRowsRefresh) {
            // The groups stay in the index with their deleted marks: their originals are still on the disk and
            // still count in the totals, and the exports still list what was deleted.
            for (int row = groups->count() - 1; row >= 0; --row) {
                const std::string name = groups->ItemFileName(row);
                const DuplicateGroup* group = name.empty() ? nullptr : index.groups.Find(name);
                if (group != nullptr && IsGroupFinished(*group))
                    groups->RemoveRow(row);
            }
            groups->ResetSelections();
        }
        groups->viewport()->update();
    }
    PruneCategoryList();
    if (run.checkCountersReset && categoryList() != nullptr)
        categoryList()->ResetSelections();
    if (run.noDuplicatesLeft) {
        // Zeros would hide the originals that are still on the disk: the totals are derived from the index.
        ShowFiguresAfterDeletion();
        if (CIterationsListFormView* view = membersView())
            view->ShowScanTotals(0, 0, 0);
    }
}

void CMainFrame::UpdateDeleteSelectedCommand()
{
    if (commandSet == nullptr)
        return;
    if (QAction* action = commandSet->action(IDC_BUTTON_DELETE_SELECTED_DUPLICATES))
        action->setEnabled(deletionCommands()->DeleteSelectedEnabled(SelectedGroupForDeletion()));
}

// The two safety settings, read anew for every command: General Options may have changed them.
void CMainFrame::ApplyDeletionSettings()
{
    DeletionController* commands = deletionCommands();
    commands->SetOnlyIdenticalCopies(ReadSetting(QStringLiteral("DeleteOnlyIdenticalCopies"), 0) != 0);
    commands->SetFileRemover(ReadSetting(QStringLiteral("MoveToTrash"), 0) != 0 ? &deletionParts->trash : nullptr);
}

std::string CMainFrame::SelectedGroupForDeletion()
{
    return duplicatesWnd() != nullptr ? duplicatesWnd()->GetSelectedGroupName() : std::string();
}

void CMainFrame::OnDeleteSelected()
{
    ApplyDeletionSettings();
    deletionCommands()->DeleteSelected(SelectedGroupForDeletion());
}

void CMainFrame::OnDeleteAllSelected()
{
    ApplyDeletionSettings();
    deletionCommands()->DeleteAllSelected(SelectedGroupForDeletion());
}

void CMainFrame::OnDeleteAllDuplicates()
{
    ApplyDeletionSettings();
    deletionCommands()->DeleteAllDuplicates(SelectedGroupForDeletion());
}

// Each box is set through the members view's model, so every change that really happens goes through the
// view's own bookkeeping (the index, the counters and the badges), as a click on the box would.
void CMainFrame::ApplyCheckCommand(int command)
{
    CIterationsListFormView* view = membersView();
    if (view == nullptr || duplicatesWnd() == nullptr || duplicatesWnd()->GetSelectedGroupName().empty())
        return;
    MemberListModel* model = view->members();
    for (const QModelIndex& row : view->MemberRows()) {
        const bool checked = model->data(row, Qt::CheckStateRole).toInt() == Qt::Checked;
        const bool wanted = command == ID_BUTTON_CHECK_ALL_DUPLICATES ? true
                            : command == ID_BUTTON_CHECK_NONE         ? false
                                                                      : !checked;
        if (wanted != checked)
            model->setData(row, wanted ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    UpdateDeleteSelectedCommand();
}

void CMainFrame::OnCheckAllDuplicates()
{
    ApplyCheckCommand(ID_BUTTON_CHECK_ALL_DUPLICATES);
}

void CMainFrame::OnCheckNone()
{
    ApplyCheckCommand(ID_BUTTON_CHECK_NONE);
}

void CMainFrame::OnInvertSelection()
{
    ApplyCheckCommand(ID_BUTTON_INVERT_SELECTION);
}
