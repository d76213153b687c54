/*
 * Wraps DeletionEngine for the three deletion commands. Each command counts with an engine that
 * has no log, asks the prompts to confirm, then runs an engine that has the log, remover and
 * safety settings. Progress is throttled and shown only once the run passes the delay. The
 * `running` flag, set through RunningGuard, makes a command issued during a run return at once.
 */
#include "controllers/DeletionController.h"

namespace
{

constexpr qint64 ProgressUpdateMs = 50;

// Resets a flag however the scope is left.
class RunningGuard
{
public:
    explicit RunningGuard(bool& flag) : flag(flag) { flag = true; }
    ~RunningGuard() { flag = false; }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;

private:
    bool& flag;
};

} // namespace

DeletionController::DeletionController(ScanIndex& index, ContentVerdictCache& verdicts, DeletionPrompts& prompts,
                                       QObject* parent)
    : QObject(parent), index(index), verdicts(verdicts), prompts(prompts)
{
}

DeletionController::~DeletionController() = default;

int DeletionController::CountFor(DeletionMode mode, std::string_view selectedGroup)
{
    // Counting uses a null log, so asking for a count writes no lines.
    DeletionEngine engine(index, nullptr, fileRemover);
    return engine.CountForDeletion(mode, selectedGroup);
}

void DeletionController::DeleteSelected(const std::string& selectedGroup)
{
    if (running)
        return;
    const int count = CountFor(DeletionMode::SelectedGroup, selectedGroup);
    // The command is disabled at 0; a shortcut pressed in between must not ask to delete nothing.
    if (count <= 0 || !prompts.ConfirmDeletion(DeletionMode::SelectedGroup, count))
        return;
    Run(DeletionMode::SelectedGroup, selectedGroup);
}

void DeletionController::DeleteAllSelected(const std::string& selectedGroup)
{
    if (running)
        return;
    const int count = CountFor(DeletionMode::AllChecked, selectedGroup);
    if (count <= 0 || !prompts.ConfirmDeletion(DeletionMode::AllChecked, count))
        return;
    Run(DeletionMode::AllChecked, selectedGroup);
}

void DeletionController::DeleteAllDuplicates(const std::string& selectedGroup)
{
    if (running)
        return;
    const int count = CountFor(DeletionMode::AllDuplicates, selectedGroup);
    if (count <= 0 || !prompts.ConfirmDeletion(DeletionMode::AllDuplicates, count))
        return;
    Run(DeletionMode::AllDuplicates, selectedGroup);
    // Emitted once the run returns, whatever the run did.
    emit RestartRowWanted();
    if (prompts.OfferNewScan())
        emit NewScanWanted();
}

void DeletionController::Run(DeletionMode mode, const std::string& selectedGroup)
{
    // No group key means no run for any mode, and DeletionFinished is not emitted.
    if (selectedGroup.empty())
        return;
    RunningGuard guard(running);
    // Counted again inside the guard; this figure is the total shown by ShowProgress.
    const int expected = CountFor(mode, selectedGroup);
    DeletionEngine engine(index, log, fileRemover);
    engine.SetSafety(onlyIdenticalCopies, &verdicts);
    engine.SetProgressCallback(
        [this, expected](const DeletionProgress& progress) { return OnProgress(progress, expected); });
    clock.start();
    // Starting one interval in the past makes the first check after the delay pass the interval
    // test.
    lastUpdate = -ProgressUpdateMs;
    progressShown = false;
    lastRun = engine.Run(mode, selectedGroup);
    if (progressShown)
        prompts.EndProgress();
    progressShown = false;
    emit DeletionFinished();
}

bool DeletionController::OnProgress(const DeletionProgress& progress, int expected)
{
    const qint64 elapsed = clock.elapsed();
    if (elapsed < progressDelayMs)
        return true;
    // Delay 500, calls at 510, 530 and 570 ms: 510 shows because nothing has shown yet, 530 is
    // skipped because only 20 ms have passed, and 570 shows.
    if (!progressShown || elapsed - lastUpdate >= ProgressUpdateMs) {
        lastUpdate = elapsed;
        progressShown = true;
        // The total is kept at least 1 even when the count came out 0.
        prompts.ShowProgress(progress.filesDone, static_cast<std::size_t>(std::max(expected, 1)),
                             progress.currentPath);
    }
    // Returning false asks the engine to stop; before the delay the run continues regardless of
    // the prompts.
    return !prompts.StopRequested();
}
