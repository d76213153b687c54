#pragma once

#include "scan/ContentCheckBatch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QProgressDialog;
class QTimer;
class QWidget;

// Runs the comparisons of "Compare Contents" on a worker thread while the window goes on: a progress dialog
// (after half a second) with the file being read and Cancel, the verdicts stored in the window's cache when
// the run ends, then Finished(). The worker is given plain paths and touches nothing else, so the index and
// the panes stay the window thread's alone.
class ContentCheckCommand : public QObject
{
    Q_OBJECT

public:
    ContentCheckCommand(QWidget* dialogParent, ContentVerdictCache& cache, QObject* parent = nullptr);
    // A run still going is cancelled and waited for: its files are closed before the window goes.
    ~ContentCheckCommand() override;

    // Starts the run and returns at once; false (nothing started) while another run is going or `tasks` is empty.
    bool Start(std::vector<ContentCheckTask> tasks);
    bool Running() const { return worker.joinable(); }
    void Cancel();
    // What the run that ended last found, and the reasons of its unreadable files (at most
    // UnreadableReasonsKept; lastCounts().unreadable tells how many there were). The run itself, with every path
    // and verdict, is let go once its verdicts are in the cache.
    static constexpr std::size_t UnreadableReasonsKept = 200;
    const ContentCheckCounts& lastCounts() const { return counts; }
    const std::vector<std::string>& lastUnreadableReasons() const { return unreadableReasons; }
    QProgressDialog* progressDialog() const;
    void SetProgressDelay(int milliseconds) { progressDelayMs = milliseconds; }
    // What the worker thread does with the batch: Run() unless a test holds the worker back first.
    using BatchRunner = std::function<void(ContentCheckBatch&)>;
    void SetBatchRunner(BatchRunner runner) { batchRunner = std::move(runner); }

signals:
    // The run ended (whole, or cancelled) and its verdicts are in the cache.
    void Finished(bool cancelled);

private:
    void Poll();
    void ShowProgress();
    void End();

    QWidget* dialogParent;
    ContentVerdictCache& cache;
    std::unique_ptr<ContentCheckBatch> batch;
    ContentCheckCounts counts;
    std::vector<std::string> unreadableReasons;
    std::thread worker;
    std::atomic<bool> workerDone{false};
    QTimer* pollTimer;
    QPointer<QProgressDialog> dialog;
    QElapsedTimer clock;
    int progressDelayMs = 500;
    BatchRunner batchRunner;
};
