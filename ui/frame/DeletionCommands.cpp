/*
 * Runs the three deletion commands for the main frame. Each command counts the files its mode
 * would touch, using a throwaway engine with no panes, and asks for confirmation. It then hands a
 * lambda to Run, which builds the real engine with the host's index and panes. Run sets the
 * running flag for its whole length and connects the engine's progress callback to OnProgress.
 * OnProgress creates the modal progress dialog only once the delay has passed, limits how often it
 * is redrawn, and tells the engine whether to go on. When the operation returns, Run removes the
 * dialog and emits DeletionFinished.
 */
#include "frame/DeletionCommands.h"

#include "dialogs/CDuplicateDeleteWarningDlg.h"
#include "dialogs/CDuplicateRestartSearchDlg.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>

namespace
{

// The shortest gap between two refreshes of the progress dialog. At 50 ms the label and bar change
// at most about 20 times a second, however fast files are removed.
constexpr qint64 ProgressUpdateMs = 50;

// Resets a flag however the scope is left.
class RunningGuard
{
public:
    explicit RunningGuard(bool& flag) : flag(flag) { flag = true; }
    ~RunningGuard() { flag = false; }
    // Copying is deleted so that only one guard clears the flag.
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;

private:
    bool& flag;
};

} // namespace

// By default each dialog runs modally through exec(). Tests swap in their own runner through
// SetDialogRunner so that no window blocks.
DeletionCommands::DeletionCommands(DeletionCommandHost& host, QObject* parent)
    : QObject(parent), host(host), runDialog([](QDialog& dialog) { return dialog.exec(); })
{
}

DeletionCommands::~DeletionCommands() = default;

int DeletionCommands::CountFor(DeletionMode mode)
{
    // The counting engine gets default DeletionPanes, so counting leaves every pane alone. It
    // shares the index and file remover with the real run.
    DeletionEngine engine(host.Index(), DeletionPanes{}, fileRemover);
    return engine.CountForDeletion(mode, host.SelectedGroupName());
}

bool DeletionCommands::Confirm(DeletionMode mode, int count)
{
    CDuplicateDeleteWarningDlg dialog(mode, count, host.DialogParent());
    // A warning dialog that confirms by itself is never shown. Otherwise only an Accepted result
    // lets the deletion go ahead.
    return dialog.ConfirmsByItself() || runDialog(dialog) == QDialog::Accepted;
}

void DeletionCommands::DeleteSelected()
{
    // OnProgress calls processEvents, so a command can arrive while a run is still going. This
    // check turns it away.
    if (running)
        return;
    const int count = CountFor(DeletionMode::SelectedGroup);
    // The command is disabled at 0; a shortcut pressed in between must not ask to delete nothing.
    if (count <= 0 || !Confirm(DeletionMode::SelectedGroup, count))
        return;
    Run(DeletionMode::SelectedGroup, [this](DeletionEngine& engine) {
        engine.DeleteForMode(DeletionMode::SelectedGroup, host.SelectedGroupName());
    });
}

void DeletionCommands::DeleteAllSelected()
{
    if (running)
        return;
    const int count = CountFor(DeletionMode::AllChecked);
    if (count <= 0 || !Confirm(DeletionMode::AllChecked, count))
        return;
    // The name is read after confirmation. With no group selected, nothing runs. The lambda
    // captures it by reference, which holds because Run returns before this frame ends.
    const std::string selected = host.SelectedGroupName();
    if (selected.empty())
        return;
    Run(DeletionMode::AllChecked,
        [&selected](DeletionEngine& engine) { engine.ProcessCheckedInAllGroups(DeletionAction::Delete, selected); });
}

void DeletionCommands::DeleteAllDuplicates()
{
    if (running)
        return;
    const int count = CountFor(DeletionMode::AllDuplicates);
    if (count <= 0 || !Confirm(DeletionMode::AllDuplicates, count))
        return;
    // The engine runs only while a group is selected. The restart row and the new-scan question
    // follow in either case.
    if (!host.SelectedGroupName().empty())
        Run(DeletionMode::AllDuplicates,
            [](DeletionEngine& engine) { engine.ProcessAllDuplicates(DeletionAction::Delete); });
    host.AddRestartRow();
    CDuplicateRestartSearchDlg restart(host.DialogParent());
    // Accepting the question, or a dialog that confirms by itself, starts the add-folders scan.
    if (restart.ConfirmsByItself() || runDialog(restart) == QDialog::Accepted)
        host.RunAddFolders();
}

void DeletionCommands::Run(DeletionMode mode, const std::function<void(DeletionEngine&)>& operation)
{
    RunningGuard guard(running);
    // The count is taken again just before the run and becomes the progress bar's starting
    // maximum.
    const int expected = CountFor(mode);
    DeletionEngine engine(host.Index(), host.Panes(), fileRemover);
    // The settings given through SetSafety are applied to every run.
    engine.SetSafety(onlyIdenticalCopies, verdicts);
    engine.SetProgressCallback(
        [this, expected](const DeletionProgress& progress) { return OnProgress(progress, expected); });
    clock.start();
    // Starting one gap below zero makes the first callback after the delay refresh at once. For
    // example, at 500 ms, 500 − (−50) = 550, which is at least 50.
    lastUpdate = -ProgressUpdateMs;
    operation(engine);
    lastRun = engine.LastRun();
    if (progressDialog) {
        progressDialog->hide();
        // deleteLater leaves the destruction to the event loop. Clearing the pointer at once means
        // the next run builds a fresh dialog.
        progressDialog->deleteLater();
        progressDialog = nullptr;
    }
    emit DeletionFinished();
}

bool DeletionCommands::OnProgress(const DeletionProgress& progress, int expected)
{
    const qint64 elapsed = clock.elapsed();
    // Until the delay has passed, the callback only lets the engine go on: no dialog and no event
    // processing. A short run therefore shows nothing.
    if (elapsed < progressDelayMs)
        return true;
    if (!progressDialog) {
        progressDialog = new QProgressDialog(host.DialogParent());
        progressDialog->setWindowTitle(tr("Deleting Duplicate Files"));
        progressDialog->setCancelButtonText(tr("Cancel"));
        progressDialog->setAccessibleName(tr("Deletion progress"));
        // Nothing else may change the index or the panes while the run goes on between two files.
        progressDialog->setWindowModality(Qt::ApplicationModal);
        progressDialog->setAutoClose(false);
        progressDialog->setAutoReset(false);
        progressDialog->setMinimumDuration(0);
        progressDialog->setMinimumWidth(480);
        // The range is at least 1. A range of 0..0 would make QProgressDialog show a busy
        // indicator instead of a bar.
        progressDialog->setRange(0, std::max(expected, 1));
        progressDialog->show();
    }
    if (elapsed - lastUpdate >= ProgressUpdateMs) {
        lastUpdate = elapsed;
        // QProgressDialog takes int, so the count of files done is capped at INT_MAX.
        const int done = static_cast<int>(std::min<std::size_t>(progress.filesDone, static_cast<std::size_t>(INT_MAX)));
        // The maximum grows if more files are done than were counted. With 10 expected and 12
        // done, the maximum becomes 12 and the label reads "12 of 12".
        progressDialog->setMaximum(std::max(progressDialog->maximum(), done));
        progressDialog->setValue(done);
        progressDialog->setLabelText(
            tr("%1 of %2 files done\n%3")
                .arg(done)
                .arg(progressDialog->maximum())
                .arg(QFile::decodeName(
                    QByteArray(progress.currentPath.data(), static_cast<qsizetype>(progress.currentPath.size())))));
        // Lets the dialog repaint and receive a Cancel click. Application modality keeps every
        // other window from acting meanwhile.
        QApplication::processEvents();
    }
    // Returning false asks the engine to stop. This happens after Cancel, and also when the dialog
    // has already been destroyed.
    return progressDialog && !progressDialog->wasCanceled();
}
