/*
 * Runs one content-check batch at a time on a worker thread and follows it from the interface
 * thread through a 50 ms poll timer. Compare picks the groups and builds the tasks, and Start
 * takes ownership of the batch and starts the thread. Poll reports progress until the worker
 * raises workerDone. End then joins the thread, keeps the counts and a few unreadable reasons,
 * moves the verdicts into the cache and drops the batch. Running() is whether the thread is
 * joinable, so a run counts as going until End has joined it.
 */
#include "controllers/ContentCheckController.h"

#include "report/ContentCheckTasks.h"
#include "report/ScanReport.h"

#include <QFile>
#include <QTimer>

#include <utility>

namespace
{

constexpr int PollIntervalMs = 50;

} // namespace

ContentCheckController::ContentCheckController(ScanIndex& index, ContentVerdictCache& cache, QObject* parent)
    : QObject(parent), index(index), cache(cache), pollTimer(new QTimer(this))
{
    pollTimer->setInterval(PollIntervalMs);
    connect(pollTimer, &QTimer::timeout, this, &ContentCheckController::Poll);
}

ContentCheckController::~ContentCheckController()
{
    if (worker.joinable()) {
        // Cancel first so the worker stops after its current file instead of comparing every
        // remaining one before the join returns.
        batch->Cancel();
        worker.join();
    }
}

std::size_t ContentCheckController::Compare(ContentCheckScope scope, std::string_view selectedGroup)
{
    if (Running())
        return 0;
    std::vector<const DuplicateGroup*> groups;
    if (scope == ContentCheckScope::SelectedGroup) {
        // An empty key skips the lookup; an unknown key leaves `groups` empty, so Start gets no
        // tasks and Compare returns 0.
        if (const DuplicateGroup* group = selectedGroup.empty() ? nullptr : index.groups.Find(selectedGroup))
            groups.push_back(group);
    } else {
        groups = CollectSharedGroups(index.groups).groups;
    }
    std::vector<ContentCheckTask> tasks = ContentCheckTasksFor(index, groups);
    std::size_t files = 0;
    for (const ContentCheckTask& task : tasks)
        files += task.duplicates.size();
    // For example, tasks with 3 and 2 duplicates give 5, but only if the batch was actually
    // started.
    return Start(std::move(tasks)) ? files : 0;
}

bool ContentCheckController::Start(std::vector<ContentCheckTask> tasks)
{
    if (Running() || tasks.empty())
        return false;
    batch = std::make_unique<ContentCheckBatch>(std::move(tasks));
    counts = ContentCheckCounts();
    unreadableReasons.clear();
    // Relaxed is enough here: starting the thread below orders this store before anything the
    // worker does.
    workerDone.store(false, std::memory_order_relaxed);
    // The worker gets a raw pointer, not the member, which stays valid because End resets `batch`
    // only after joining; the runner is copied so a later SetBatchRunner does not touch this run.
    ContentCheckBatch* run = batch.get();
    worker = std::thread([this, run, runner = batchRunner] {
        if (runner)
            runner(*run);
        else
            run->Run();
        // The release store pairs with the acquire load in Poll, so End sees the batch's final
        // state.
        workerDone.store(true, std::memory_order_release);
    });
    clock.start();
    pollTimer->start();
    return true;
}

void ContentCheckController::Cancel()
{
    if (!Running())
        return;
    batch->Cancel();
    emit Cancelling();
}

void ContentCheckController::Poll()
{
    if (workerDone.load(std::memory_order_acquire)) {
        End();
        return;
    }
    // With the default 500 ms delay, the polls before half a second pass emit nothing.
    if (clock.elapsed() < progressDelayMs)
        return;
    if (batch->Cancelled()) {
        // Once cancelled, the done count is shown as 0 and no path is given.
        emit ProgressChanged(0, batch->FilesTotal(), QString(), true);
        return;
    }
    const ContentCheckBatchProgress progress = batch->Progress();
    emit ProgressChanged(progress.filesDone, progress.filesTotal,
                         QFile::decodeName(QByteArray(progress.currentPath.data(),
                                                      static_cast<qsizetype>(progress.currentPath.size()))),
                         false);
}

void ContentCheckController::End()
{
    pollTimer->stop();
    worker.join();
    counts = batch->Counts();
    unreadableReasons.clear();
    for (const ContentCheckTask& task : batch->Tasks()) {
        for (const ContentVerdict& verdict : task.verdicts) {
            // Only the first UnreadableReasonsKept reasons are kept, in task order; counts still
            // holds the full number.
            if (verdict.state == ContentState::Unreadable && unreadableReasons.size() < UnreadableReasonsKept)
                unreadableReasons.push_back(verdict.reason);
        }
    }
    batch->MoveInto(cache);
    // Read before the reset below destroys the batch.
    const bool cancelled = batch->Cancelled();
    // A check of every duplicate on a big disk holds hundreds of thousands of paths; the cache has what counts.
    batch.reset();
    emit Finished(cancelled);
}
