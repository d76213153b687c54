#pragma once

#include "scan/ScanRoot.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

// Carries the scan workers' row reports to the scan dialog. A worker only stores its latest report here and,
// when none is waiting yet, emits ReportsPending, which reaches the dialog through a queued connection; so a
// worker never waits for the window, and a burst of reports costs the window one update per row.
class ScanRowSink : public QObject, public RowSink
{
    Q_OBJECT

public:
    struct Report {
        std::uint64_t rowId = 0;
        std::int32_t state = 0;
        std::uint64_t filesFound = 0;
        std::uint64_t totalBytes = 0;
    };

    // Worker threads.
    bool UpdateRow(std::uint64_t rowId, std::int32_t state, std::uint64_t filesFound,
                   std::uint64_t totalBytes) override;
    void WorkerEnded(std::uint64_t rowId) override;

    // GUI thread: the latest report of each row since the last call, in the order the rows first reported,
    // and the rows whose workers ended since then.
    std::vector<Report> TakeReports();
    std::vector<std::uint64_t> TakeEndedRows();
    // The list is gone: later reports fail, as they would for a closed window.
    void Close();

    // Called on the worker thread with every report before it is stored; tests hold a worker here to catch it
    // in the middle of a scan. Set it while no worker runs.
    using ReportObserver = std::function<void(std::uint64_t rowId, std::int32_t state)>;
    static void SetReportObserver(ReportObserver observer);

signals:
    void ReportsPending();

private:
    void SignalOnce(std::unique_lock<std::mutex>& lock);

    std::mutex mutex;
    std::vector<Report> pending;
    std::unordered_map<std::uint64_t, std::size_t> pendingIndex;
    std::vector<std::uint64_t> endedRows;
    bool signalled = false;
    bool closed = false;
};
