/*
 * Collects worker reports under one mutex. pendingIndex maps a row to its slot in `pending`, so a
 * row's later report overwrites its earlier one. `signalled` limits ReportsPending to one emission
 * until the GUI thread drains with TakeReports or TakeEndedRows.
 */
#include "controllers/ScanRowSink.h"

#include <utility>

namespace
{
ScanRowSink::ReportObserver& Observer()
{
    // A function-local static, so one observer serves every sink.
    static ScanRowSink::ReportObserver observer;
    return observer;
}
} // namespace

void ScanRowSink::SetReportObserver(ReportObserver observer)
{
    Observer() = std::move(observer);
}

bool ScanRowSink::UpdateRow(std::uint64_t rowId, std::int32_t state, std::uint64_t filesFound, std::uint64_t totalBytes)
{
    // The observer is called before the lock, even after Close.
    if (Observer())
        Observer()(rowId, state);
    std::unique_lock lock(mutex);
    if (closed)
        return false;
    const Report report{rowId, state, filesFound, totalBytes};
    // Reports for rows 7, 3, 7 leave `pending` as [7, 3], with 7's second report in slot 0.
    const auto [place, isNew] = pendingIndex.try_emplace(rowId, pending.size());
    if (isNew)
        pending.push_back(report);
    else
        pending[place->second] = report;
    SignalOnce(lock);
    return true;
}

void ScanRowSink::WorkerEnded(std::uint64_t rowId)
{
    std::unique_lock lock(mutex);
    // Ended rows are recorded even after Close.
    endedRows.push_back(rowId);
    SignalOnce(lock);
}

void ScanRowSink::SignalOnce(std::unique_lock<std::mutex>& lock)
{
    if (signalled)
        return;
    signalled = true;
    // Unlocks before emitting so no connected slot runs while the mutex is held.
    lock.unlock();
    emit ReportsPending();
}

std::vector<ScanRowSink::Report> ScanRowSink::TakeReports()
{
    std::scoped_lock lock(mutex);
    std::vector<Report> reports;
    reports.swap(pending);
    pendingIndex.clear();
    signalled = false;
    return reports;
}

std::vector<std::uint64_t> ScanRowSink::TakeEndedRows()
{
    std::scoped_lock lock(mutex);
    std::vector<std::uint64_t> rows;
    rows.swap(endedRows);
    signalled = false;
    return rows;
}

void ScanRowSink::Close()
{
    std::scoped_lock lock(mutex);
    closed = true;
}
