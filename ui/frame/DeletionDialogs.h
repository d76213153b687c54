#pragma once

#include "controllers/DeletionPrompts.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include <functional>

class QDialog;
class QWidget;

// The window's answers to a deletion's questions: "Duplicate Deletion Warning" (CDuplicateDeleteWarningDlg), the
// new-scan question (CDuplicateRestartSearchDlg), and a progress dialog with the files done, the current path and
// Cancel while a long run goes on.
class DeletionDialogs : public QObject, public DeletionPrompts
{
    Q_OBJECT

public:
    explicit DeletionDialogs(QWidget* dialogParent, QObject* parent = nullptr);
    ~DeletionDialogs() override;

    bool ConfirmDeletion(DeletionMode mode, int count) override;
    bool OfferNewScan() override;
    void ShowProgress(std::size_t done, std::size_t expected, std::string_view currentPath) override;
    bool StopRequested() override;
    void EndProgress() override;

    // For tests: how a dialog is shown (exec() by default).
    void SetDialogRunner(std::function<int(QDialog&)> runner) { runDialog = std::move(runner); }
    QProgressDialog* ProgressDialog() const { return progressDialog; }

private:
    QWidget* dialogParent;
    std::function<int(QDialog&)> runDialog;
    QPointer<QProgressDialog> progressDialog;
};
