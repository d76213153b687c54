#pragma once

#include "DeletionPrompts.h"

#include "deletion/DeletionEngine.h"
#include "scan/ContentCheck.h"
#include "scan/GroupIndex.h"

#include <QElapsedTimer>
#include <QObject>

#include <string>
#include <string_view>

// The three deletion commands ("Delete Selected", "Delete All Selected", "Delete All Duplicates"): count,
// confirm, run the engine, and after the last one offer a new scan. A run that lasts longer than about half a
// second shows its progress through the prompts and stops after the current file when asked to. After every run
// DeletionFinished is emitted and LastRun() holds the engine's summary, which the window applies to its rows.
// Interface thread, while no scan worker runs.
class DeletionController : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultProgressDelayMs = 500;

    DeletionController(ScanIndex& index, ContentVerdictCache& verdicts, DeletionPrompts& prompts,
                       QObject* parent = nullptr);
    ~DeletionController() override;

    // Where the lines of a run go; none without a log.
    void SetLog(DeletedFilesLog* log) { this->log = log; }
    // Without a remover files are removed from the real disk.
    void SetFileRemover(platform::FileRemover* remover) { fileRemover = remover; }
    // Keep every duplicate not proven identical to its original.
    void SetOnlyIdenticalCopies(bool only) { onlyIdenticalCopies = only; }
    void SetProgressDelay(int milliseconds) { progressDelayMs = milliseconds; }

    // `selectedGroup` is the key of the selected group, "" when none is selected.
    int CountFor(DeletionMode mode, std::string_view selectedGroup);
    // "Delete Selected" is enabled only while this holds.
    bool DeleteSelectedEnabled(std::string_view selectedGroup)
    {
        return !running && CountFor(DeletionMode::SelectedGroup, selectedGroup) > 0;
    }

    void DeleteSelected(const std::string& selectedGroup);
    void DeleteAllSelected(const std::string& selectedGroup);
    void DeleteAllDuplicates(const std::string& selectedGroup);

    bool IsRunning() const { return running; }
    const DeletionRunSummary& LastRun() const { return lastRun; }

signals:
    // After every run of the engine, whether it was stopped or not; LastRun() says what it did.
    void DeletionFinished();
    // "Delete All Duplicates" was confirmed: the category list shows a row asking for a new scan.
    void RestartRowWanted();
    // The new scan offered after "Delete All Duplicates" was accepted.
    void NewScanWanted();

private:
    void Run(DeletionMode mode, const std::string& selectedGroup);
    bool OnProgress(const DeletionProgress& progress, int expected);

    ScanIndex& index;
    ContentVerdictCache& verdicts;
    DeletionPrompts& prompts;
    DeletedFilesLog* log = nullptr;
    platform::FileRemover* fileRemover = nullptr;
    bool onlyIdenticalCopies = false;
    int progressDelayMs = DefaultProgressDelayMs;
    bool running = false;
    bool progressShown = false;
    DeletionRunSummary lastRun;
    QElapsedTimer clock;
    qint64 lastUpdate = 0;
};
