/*
 * Runs a ContentCheckBatch on its own std::thread and follows it from the window thread with a 50
 * ms poll timer; the worker sends no signals. Start builds the batch, clears the last results and
 * launches the worker, which sets workerDone with release order when it ends. Poll reads that flag
 * with acquire order, so End sees everything the worker wrote. The progress dialog is made only
 * once the run has lasted progressDelayMs. End joins the worker, closes the dialog, keeps the
 * counts and the first unreadable reasons, moves the verdicts into the cache, frees the batch and
 * emits Finished.
 */
#include "frame/ContentCheckCommand.h"

#include <QFile>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <utility>

namespace
{

constexpr int PollIntervalMs = 50;

int Clamped(std::size_t value)
{
    // QProgressDialog takes int values, so sizes beyond INT_MAX are capped there.
    return static_cast<int>(std::min<std::size_t>(value, static_cast<std::size_t>(INT_MAX)));
}

} // namespace

ContentCheckCommand::ContentCheckCommand(QWidget* dialogParent, ContentVerdictCache& cache, QObject* parent)
    : QObject(parent), dialogParent(dialogParent), cache(cache), pollTimer(new QTimer(this))
{
    pollTimer->setInterval(PollIntervalMs);
    connect(pollTimer, &QTimer::timeout, this, &ContentCheckCommand::Poll);
}

ContentCheckCommand::~ContentCheckCommand()
{
    // The worker holds a raw pointer into the batch, so it is cancelled and joined before the
    // members are destroyed.
    if (worker.joinable()) {
        batch->Cancel();
        worker.join();
    }
    delete dialog;
}

bool ContentCheckCommand::Start(std::vector<ContentCheckTask> tasks)
{
    if (Running() || tasks.empty())
        return false;
    batch = std::make_unique<ContentCheckBatch>(std::move(tasks));
    counts = ContentCheckCounts();
    unreadableReasons.clear();
    workerDone.store(false, std::memory_order_relaxed);
    ContentCheckBatch* run = batch.get();
    // The runner is copied into the thread when it starts, so a later SetBatchRunner does not
    // affect a run already going.
    worker = std::thread([this, run, runner = batchRunner] {
        if (runner)
            runner(*run);
        else
            run->Run();
        workerDone.store(true, std::memory_order_release);
    });
    clock.start();
    pollTimer->start();
    return true;
}

QProgressDialog* ContentCheckCommand::progressDialog() const
{
    return dialog;
}

void ContentCheckCommand::Cancel()
{
    // Cancel only flags the batch; the worker stops on its own, and Poll still calls End, so
    // Finished(true) is emitted.
    if (!Running())
        return;
    batch->Cancel();
    if (dialog)
        dialog->setLabelText(tr("Cancelling..."));
}

void ContentCheckCommand::Poll()
{
    if (workerDone.load(std::memory_order_acquire)) {
        End();
        return;
    }
    // With the default delay of 500, a run that ends in under half a second never shows a dialog.
    if (clock.elapsed() >= progressDelayMs)
        ShowProgress();
}

void ContentCheckCommand::ShowProgress()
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
        // The maximum is at least 1, so a total of 0 does not give QProgressDialog an empty range,
        // which it shows as a busy indicator.
        dialog->setRange(0, std::max(Clamped(batch->FilesTotal()), 1));
        connect(dialog, &QProgressDialog::canceled, this, &ContentCheckCommand::Cancel);
        dialog->show();
    }
    // Once cancelled, the "Cancelling..." label is not overwritten by progress text.
    if (batch->Cancelled())
        return;
    const ContentCheckBatchProgress progress = batch->Progress();
    dialog->setValue(Clamped(progress.filesDone));
    dialog->setLabelText(tr("%1 of %2 files compared\n%3")
                             .arg(progress.filesDone)
                             .arg(progress.filesTotal)
                             .arg(QFile::decodeName(QByteArray(progress.currentPath.data(),
                                                               static_cast<qsizetype>(progress.currentPath.size())))));
}

void ContentCheckCommand::End()
{
    pollTimer->stop();
    // The join comes before any read of the batch; workerDone means the thread has already
    // finished its work.
    worker.join();
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
        dialog = nullptr;
    }
    counts = batch->Counts();
    unreadableReasons.clear();
    for (const ContentCheckTask& task : batch->Tasks()) {
        for (const ContentVerdict& verdict : task.verdicts) {
            if (verdict.state == ContentState::Unreadable && unreadableReasons.size() < UnreadableReasonsKept)
                unreadableReasons.push_back(verdict.reason);
        }
    }
    batch->MoveInto(cache);
    // Cancelled() is read before reset() frees the batch.
    const bool cancelled = batch->Cancelled();
    // A check of every duplicate on a big disk holds hundreds of thousands of paths; the cache has what counts.
    batch.reset();
    emit Finished(cancelled);
}
