#pragma once

#include "deletion/DeletionEngine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include <functional>
#include <memory>
#include <string>

class QDialog;

class QWidget;

// What the deletion commands need from the main frame. Implemented by the frame; tests use a fake. Panes() hands
// out the frame's adapters: OutputPaneDeletedLog for the "Deleted" tab, the members view, the duplicates pane's
// group list and the frame itself (PruneCategoryList, ClearCheckCounters, the scan totals); a pane whose window
// does not exist is passed as null.
class DeletionCommandHost
{
public:
    virtual ~DeletionCommandHost() = default;
    virtual ScanIndex& Index() = 0;
    // GetSelectedGroupName of the duplicates pane's group list; "" when no group row is selected.
    virtual std::string SelectedGroupName() = 0;
    virtual DeletionPanes Panes() = 0;
    virtual QWidget* DialogParent() = 0;
    // The category list's row asking for a new scan (key -1, icon of ".tmp").
    virtual void AddRestartRow() = 0;
    // Command 425: the scan sheet with its folder browser.
    virtual void RunAddFolders() = 0;
};

// Commands 431 "Delete Selected", 432 "Delete All Selected" and 433 "Delete All Duplicates": count, confirm, run
// the engine, and after 433 offer a new scan. A run that lasts longer than about half a second shows a progress
// dialog with the files done, the current path and Cancel; Cancel stops after the current file. Interface thread.
class DeletionCommands : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultProgressDelayMs = 500;
    static constexpr auto RestartRowTitle = "Restart the Scan to Display Duplicate Files!";

    explicit DeletionCommands(DeletionCommandHost& host, QObject* parent = nullptr);
    ~DeletionCommands() override;

    // 431 is enabled only while this is above 0.
    int CountFor(DeletionMode mode);
    bool DeleteSelectedEnabled() { return !running && CountFor(DeletionMode::SelectedGroup) > 0; }

    void DeleteSelected();
    void DeleteAllSelected();
    void DeleteAllDuplicates();

    bool IsRunning() const { return running; }
    const DeletionRunSummary& LastRun() const { return lastRun; }

    // For tests: how a dialog is shown (exec() by default), the file remover, the progress dialog's delay.
    void SetDialogRunner(std::function<int(QDialog&)> runner) { runDialog = std::move(runner); }
    void SetFileRemover(platform::FileRemover* remover) { fileRemover = remover; }
    // Keep every duplicate not proven identical to its original (verdicts reused from `cache` while valid).
    void SetSafety(bool onlyIdentical, ContentVerdictCache* cache)
    {
        onlyIdenticalCopies = onlyIdentical;
        verdicts = cache;
    }
    void SetProgressDelay(int milliseconds) { progressDelayMs = milliseconds; }
    QProgressDialog* ProgressDialog() const { return progressDialog; }

signals:
    // After every run of the engine, whether it was cancelled or not.
    void DeletionFinished();

private:
    bool Confirm(DeletionMode mode, int count);
    void Run(DeletionMode mode, const std::function<void(DeletionEngine&)>& operation);
    bool OnProgress(const DeletionProgress& progress, int expected);

    DeletionCommandHost& host;
    std::function<int(QDialog&)> runDialog;
    platform::FileRemover* fileRemover = nullptr;
    bool onlyIdenticalCopies = false;
    ContentVerdictCache* verdicts = nullptr;
    int progressDelayMs = DefaultProgressDelayMs;
    bool running = false;
    DeletionRunSummary lastRun;
    QElapsedTimer clock;
    qint64 lastUpdate = 0;
    QPointer<QProgressDialog> progressDialog;
};
