/*
 * Answers a deletion's DeletionPrompts questions with Qt dialogs. The confirmation and the
 * new-scan question go through a replaceable runner, and a dialog that confirms by itself is never
 * shown. Progress appears in an application-modal QProgressDialog, created on the first
 * ShowProgress call and refreshed on every later one. The caller polls StopRequested between files
 * and calls EndProgress when the run ends; after that, the next ShowProgress builds a new dialog.
 */
#include "frame/DeletionDialogs.h"

#include "dialogs/CDuplicateDeleteWarningDlg.h"
#include "dialogs/CDuplicateRestartSearchDlg.h"

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <climits>

DeletionDialogs::DeletionDialogs(QWidget* dialogParent, QObject* parent)
    : QObject(parent), dialogParent(dialogParent), runDialog([](QDialog& dialog) { return dialog.exec(); })
{
}

DeletionDialogs::~DeletionDialogs()
{
    // Deletes a dialog that EndProgress never released. If Qt has already destroyed it, the
    // QPointer is null and nothing is deleted.
    delete progressDialog;
}

bool DeletionDialogs::ConfirmDeletion(DeletionMode mode, int count)
{
    CDuplicateDeleteWarningDlg dialog(mode, count, dialogParent);
    return dialog.ConfirmsByItself() || runDialog(dialog) == QDialog::Accepted;
}

bool DeletionDialogs::OfferNewScan()
{
    CDuplicateRestartSearchDlg restart(dialogParent);
    return restart.ConfirmsByItself() || runDialog(restart) == QDialog::Accepted;
}

void DeletionDialogs::ShowProgress(std::size_t done, std::size_t expected, std::string_view currentPath)
{
    if (!progressDialog) {
        progressDialog = new QProgressDialog(dialogParent);
        progressDialog->setWindowTitle(tr("Deleting Duplicate Files"));
        progressDialog->setCancelButtonText(tr("Cancel"));
        progressDialog->setAccessibleName(tr("Deletion progress"));
        // Nothing else may change the index or the panes while the run goes on between two files.
        progressDialog->setWindowModality(Qt::ApplicationModal);
        progressDialog->setAutoClose(false);
        progressDialog->setAutoReset(false);
        progressDialog->setMinimumDuration(0);
        progressDialog->setMinimumWidth(480);
        // The expected count is clamped to 1..INT_MAX. A value of 0 would give the busy-indicator
        // range, and a size_t above INT_MAX would wrap in the int cast.
        progressDialog->setRange(0, static_cast<int>(std::clamp<std::size_t>(expected, 1, INT_MAX)));
        progressDialog->show();
    }
    const int filesDone = static_cast<int>(std::min<std::size_t>(done, static_cast<std::size_t>(INT_MAX)));
    // If more files are done than expected, the maximum grows, so the label never reads more done
    // than in all.
    progressDialog->setMaximum(std::max(progressDialog->maximum(), filesDone));
    progressDialog->setValue(filesDone);
    progressDialog->setLabelText(
        tr("%1 of %2 files done\n%3")
            .arg(filesDone)
            .arg(progressDialog->maximum())
            .arg(QFile::decodeName(QByteArray(currentPath.data(), static_cast<qsizetype>(currentPath.size())))));
    // There is no throttling here: every call repaints and checks for Cancel.
    QApplication::processEvents();
}

bool DeletionDialogs::StopRequested()
{
    // When no dialog exists, this reports a stop request, both before the first ShowProgress and
    // after EndProgress.
    return !progressDialog || progressDialog->wasCanceled();
}

void DeletionDialogs::EndProgress()
{
    if (progressDialog) {
        progressDialog->hide();
        progressDialog->deleteLater();
        progressDialog = nullptr;
    }
}
