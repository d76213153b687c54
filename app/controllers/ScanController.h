#pragma once

#include "report/CategorySummary.h"
#include "scan/GroupIndex.h"
#include "scan/WorkerTable.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

class LogSink;
class ScanRowSink;

// The scans of one opening of the scan dialog: every root is walked on a worker of its own into the index,
// its row's state, files and bytes come back as signals, what went wrong or was left out is written to the log
// sink once the root has ended, and the opening ends with the index's summary. The first root started (or the
// end of an opening that started none) empties the index, so Cancel before any scan leaves the results whole.
// GUI thread only; the workers reach it through a queued connection.
class ScanController : public QObject
{
    Q_OBJECT

public:
    ScanController(ScanIndex& scanIndex, LogSink& logSink, QObject* parent = nullptr);
    // Stops every worker and joins it.
    ~ScanController() override;

    // An id for a new row, never one this opening has handed out before.
    std::uint64_t MakeRowId();
    // Starts walking `path` (bytes, ending in "/") for the row; the filters and the folders walked at once are
    // read from the stored options now, since they may change while the dialog stays open. false when no worker
    // was started: the row is past the limit or no thread could be had; the log says which.
    bool StartRoot(int row, const QByteArray& path, std::uint64_t rowId);

    // Stops the root's worker and waits for it, keeping the window painting; its last report and outcome lines
    // come out before this returns. Nothing happens for a root that has already ended.
    void StopRootAndWait(std::uint64_t rowId);
    // The same for every root.
    void StopAllAndWait();
    // True while a Stop...AndWait processes events.
    bool IsWaiting() const { return waiting; }

    // OK: stops and waits for every root, empties the index when no root was started, and reports the summary
    // of what the index now holds through ScanFinished.
    ScanSummary Finish();

    const WorkerTable& workers() const { return *workerTable; }

signals:
    // A row's latest report; rows repaint at most every few milliseconds, so a burst costs one per row.
    void RowChanged(quint64 rowId, qint32 state, quint64 filesFound, quint64 totalBytes);
    // What the root's filters left out; sent only when something was, just before RootEnded.
    void RootFilteredOut(quint64 rowId, quint64 excludedFolders, quint64 smallFilesSkipped, quint64 minimumFileSize);
    // The root's worker is done: its final state was sent through RowChanged and its lines are in the log.
    void RootEnded(quint64 rowId);
    void ScanFinished(qint64 groups, qint64 duplicates, quint64 originalBytes, quint64 allBytes);

private:
    void EmptyIndexOnce();
    void OnReportsPending();
    void ApplyReports();
    void WriteRootOutcome(std::uint64_t rowId);
    // Processes events until a worker ends or a short while has passed.
    bool PumpEvents();

    ScanIndex& index;
    LogSink& log;
    QTimer reportTimer;
    QElapsedTimer sinceLastReport;
    // Declared before the worker table so that it outlives the workers, which hold it only weakly.
    std::shared_ptr<ScanRowSink> rowSink;
    std::unique_ptr<WorkerTable> workerTable;
    bool waiting = false;
    bool indexEmptied = false;
};
