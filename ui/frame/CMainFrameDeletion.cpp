// The check-mark and deletion commands of the main frame: the deletion controller runs them, the dialogs answer
// its questions, and the selection relay shows each run's summary in the panes.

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
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"

#include <QAction>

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
        connect(deletion, &DeletionController::DeletionFinished, this,
                [this] { relay->ShowDeletionRun(deletion->LastRun()); });
        connect(deletion, &DeletionController::DeletionFinished, relay, &SelectionRelay::ShowFiguresAfterDeletion);
        connect(deletion, &DeletionController::DeletionFinished, this, &CMainFrame::UpdateDeleteSelectedCommand);
        connect(deletion, &DeletionController::RestartRowWanted, relay, &SelectionRelay::ShowRestartRow);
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
    commands->SetOnlyIdenticalCopies(Settings::DeleteOnlyIdenticalCopies());
    commands->SetFileRemover(Settings::MoveToTrash() ? &deletionParts->trash : nullptr);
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

void CMainFrame::ApplyCheckCommand(SelectionRelay::MemberChecks change)
{
    relay->SetMemberChecks(change);
    UpdateDeleteSelectedCommand();
}

void CMainFrame::OnCheckAllDuplicates()
{
    ApplyCheckCommand(SelectionRelay::MemberChecks::All);
}

void CMainFrame::OnCheckNone()
{
    ApplyCheckCommand(SelectionRelay::MemberChecks::None);
}

void CMainFrame::OnInvertSelection()
{
    ApplyCheckCommand(SelectionRelay::MemberChecks::Invert);
}
