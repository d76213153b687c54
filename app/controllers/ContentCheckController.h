#pragma once

#include "scan/ContentCheckBatch.h"
#include "scan/GroupIndex.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class QTimer;

enum class ContentCheckScope : std::uint8_t { SelectedGroup, AllGroups };

// Runs the comparisons of "Compare Contents" on a worker thread while the window goes on: after half a second
// ProgressChanged tells the file being read at every poll, the verdicts are stored in the cache when the run
// ends, then Finished(). The worker is given plain paths and touches nothing else, so the index stays the
// interface thread's alone.
class ContentCheckController : public QObject
{
    Q_OBJECT

public:
    ContentCheckController(ScanIndex& index, ContentVerdictCache& cache, QObject* parent = nullptr);
    // A run still going is cancelled and waited for: its files are closed before the window goes.
    ~ContentCheckController() override;

    // Compares every present duplicate of the selected group (by key), or of every group with duplicates, with
    // its original. Returns the number of duplicates to compare; 0 when nothing was started (a run is going, or
    // there is nothing to compare).
    std::size_t Compare(ContentCheckScope scope, std::string_view selectedGroup);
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
    void SetProgressDelay(int milliseconds) { progressDelayMs = milliseconds; }
    // What the worker thread does with the batch: Run() unless a test holds the worker back first.
    using BatchRunner = std::function<void(ContentCheckBatch&)>;
    void SetBatchRunner(BatchRunner runner) { batchRunner = std::move(runner); }

signals:
    // Once the run has lasted past the delay, at every poll: the files compared of all, the file being read.
    // `cancelling` once a cancel was asked for: the figures are then left as they were.
    void ProgressChanged(quint64 filesDone, quint64 filesTotal, const QString& currentPath, bool cancelling);
    // Cancel was asked for; the worker stops after the file it reads.
    void Cancelling();
    // The run ended (whole, or cancelled) and its verdicts are in the cache.
    void Finished(bool cancelled);

private:
    void Poll();
    void End();

    ScanIndex& index;
    ContentVerdictCache& cache;
    std::unique_ptr<ContentCheckBatch> batch;
    ContentCheckCounts counts;
    std::vector<std::string> unreadableReasons;
    std::thread worker;
    std::atomic<bool> workerDone{false};
    QTimer* pollTimer;
    QElapsedTimer clock;
    int progressDelayMs = 500;
    BatchRunner batchRunner;
};
