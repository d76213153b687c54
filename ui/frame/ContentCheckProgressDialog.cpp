/*
 * Shows a QProgressDialog for a ContentCheckController by following three of its signals:
 * ProgressChanged builds or updates the dialog, Cancelling relabels it, and Finished removes it.
 * The dialog is made on the first progress report, so any delay before it appears is up to the
 * controller. Its Cancel button goes straight to the controller's Cancel.
 */
#include "frame/ContentCheckProgressDialog.h"

#include "controllers/ContentCheckController.h"

#include <QProgressDialog>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace
{

int Clamped(quint64 value)
{
    // Capped at INT_MAX because QProgressDialog takes int values.
    return static_cast<int>(std::min<quint64>(value, static_cast<quint64>(INT_MAX)));
}

} // namespace

ContentCheckProgressDialog::ContentCheckProgressDialog(ContentCheckController& controller, QWidget* dialogParent,
                                           QObject* parent)
    : QObject(parent), controller(controller), dialogParent(dialogParent)
{
    connect(&controller, &ContentCheckController::ProgressChanged, this, &ContentCheckProgressDialog::Show);
    connect(&controller, &ContentCheckController::Cancelling, this, [this] {
        if (dialog)
            dialog->setLabelText(tr("Cancelling..."));
    });
    connect(&controller, &ContentCheckController::Finished, this, &ContentCheckProgressDialog::Hide);
}

ContentCheckProgressDialog::~ContentCheckProgressDialog()
{
    delete dialog;
}

QProgressDialog* ContentCheckProgressDialog::progressDialog() const
{
    return dialog;
}

void ContentCheckProgressDialog::Show(quint64 filesDone, quint64 filesTotal, const QString& currentPath,
                                      bool cancelling)
{
    if (!dialog) {
        dialog = new QProgressDialog(dialogParent);
        dialog->setObjectName(QStringLiteral("contentCheckProgress"));
        dialog->setWindowTitle(tr("Comparing Contents"));
        dialog->setAccessibleName(tr("Content check progress"));
        dialog->setCancelButtonText(tr("Cancel"));
        // The window repaints and answers while the files are read; only new commands wait for the run.
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setMinimumDuration(0);
        dialog->setMinimumWidth(480);
        // The range is set once, from the first report's total; later totals only change the label
        // text.
        dialog->setRange(0, std::max(Clamped(filesTotal), 1));
        connect(dialog, &QProgressDialog::canceled, &controller, &ContentCheckController::Cancel);
        dialog->show();
    }
    // While the run is cancelling, the value and the "Cancelling..." label are left as they are.
    if (cancelling)
        return;
    dialog->setValue(Clamped(filesDone));
    dialog->setLabelText(tr("%1 of %2 files compared\n%3").arg(filesDone).arg(filesTotal).arg(currentPath));
}

void ContentCheckProgressDialog::Hide()
{
    // The pointer is cleared so that the next run's first report builds a new dialog, and so the
    // destructor's delete does nothing.
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
        dialog = nullptr;
    }
}
