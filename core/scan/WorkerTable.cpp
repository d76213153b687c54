#include "scan/WorkerTable.h"

#include "platform/Thread.h"
#include "scan/RootScanner.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <utility>

namespace
{

std::uint64_t TickCount()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The worker thread's whole life. Nothing may escape it: an exception ends the root as failed.
void RunWorker(ScanIndex& index, ScanRoot& root) noexcept
{
    const std::uint64_t rowId = root.rowId;
    // A weak copy: holding the sink itself would keep a closed list alive for the whole walk.
    const std::weak_ptr<RowSink> sink = root.sink;
    // The thread is the root's first walker and ends with the root.
    if (root.walkersOwnDescriptors)
        platform::UseOwnDescriptorTable();
    try {
        root.SetState(ScanState::Started);
        ReportScanState(root);
        root.SetState(ScanState::Running);
        ReportScanState(root);
        RunRootScan(index, root);
        // A stop that comes once the walk is through finds nothing left to stop: the root holds every file, so
        // it completes (it used to stay FINISHED, which is no end state).
        const bool walkedThrough = root.GetState() == ScanState::Finished;
        if (walkedThrough ||
            (!root.stopRequested.load(std::memory_order_relaxed) && root.GetState() != ScanState::FinishedWithErrors)) {
            root.SetState(ScanState::Finalizing);
            ReportScanState(root);
            root.SetState(ScanState::Completed);
            ReportScanState(root);
        }
    } catch (const std::exception& exception) {
        root.SetState(ScanState::FinishedWithErrors);
        try {
            root.errors.push_back("Could not finish the scan of " + root.path + ": " + exception.what() + ".");
            ReportScanState(root);
        } catch (...) {
            // Out of memory even for the message: the state alone tells it.
        }
    } catch (...) {
        root.SetState(ScanState::FinishedWithErrors);
    }
    root.finalState = root.state.load(std::memory_order_relaxed);
    // From here on the owner may read the whole root and destroy it: touch it no more.
    root.SetState(ScanState::Deletable);
    if (const std::shared_ptr<RowSink> lastSink = sink.lock()) {
        try {
            lastSink->WorkerEnded(rowId);
        } catch (...) {
            // A sink that throws cannot be told anything more.
        }
    }
}

} // namespace

WorkerTable::WorkerTable(ScanIndex& index) : index(index) {}

WorkerTable::~WorkerTable()
{
    StopAllWorkers();
    for (const std::unique_ptr<Worker>& worker : workers) {
        if (worker->thread.joinable())
            worker->thread.join();
    }
}

std::uint64_t WorkerTable::MakeRowId()
{
    for (;;) {
        const std::uint64_t firstTick = TickCount();
        const auto random = static_cast<std::uint64_t>(std::rand());
        const std::uint64_t secondTick = TickCount();
        const std::uint64_t rowId = secondTick * ((random + 1) % 11977) * (firstTick * 111177);
        if (issuedRowIds.insert(rowId).second)
            return rowId;
    }
}

bool WorkerTable::StartRootWorker(std::int32_t row, std::string rootPath, std::uint64_t rowId,
                                  std::weak_ptr<RowSink> sink)
{
    if (row < 0 || row >= MaxScanRows || workers.size() >= Capacity)
        return false;
    auto worker = std::make_unique<Worker>();
    ScanRoot& root = worker->root;
    root.row = row;
    root.rowId = rowId;
    root.path = NormalizeRootPath(std::move(rootPath));
    root.sink = std::move(sink);
    root.filters = filters;
    root.foldersInFlight = foldersInFlight;
    root.walkersOwnDescriptors = walkersOwnDescriptors;
    root.SetState(ScanState::Initializing);
    issuedRowIds.insert(rowId);
    try {
        worker->thread = std::thread(&RunWorker, std::ref(index), std::ref(root));
    } catch (const std::system_error&) {
        return false;
    }
    workers.push_back(std::move(worker));
    return true;
}

void WorkerTable::StopAllWorkers()
{
    for (const std::unique_ptr<Worker>& worker : workers) {
        if (worker->root.GetState() != ScanState::Deletable)
            worker->root.stopRequested.store(true, std::memory_order_relaxed);
    }
}

void WorkerTable::StopRootWorker(std::uint64_t rowId)
{
    for (const std::unique_ptr<Worker>& worker : workers) {
        if (worker->root.rowId == rowId && worker->root.GetState() != ScanState::Deletable)
            worker->root.stopRequested.store(true, std::memory_order_relaxed);
    }
}

bool WorkerTable::AllWorkersDeletable() const
{
    for (const std::unique_ptr<Worker>& worker : workers) {
        if (worker->root.GetState() != ScanState::Deletable)
            return false;
    }
    return true;
}

void WorkerTable::JoinDeletableWorkers()
{
    for (const std::unique_ptr<Worker>& worker : workers) {
        if (worker->thread.joinable() && worker->root.GetState() == ScanState::Deletable)
            worker->thread.join();
    }
}

bool WorkerTable::WaitForAllWorkers(const std::function<bool()>& pumpEvents)
{
    if (!pumpEvents) {
        for (const std::unique_ptr<Worker>& worker : workers) {
            if (worker->thread.joinable())
                worker->thread.join();
        }
        return true;
    }
    while (!AllWorkersDeletable()) {
        if (!pumpEvents())
            return false;
    }
    JoinDeletableWorkers();
    return true;
}

bool WorkerTable::IsRootDeletable(std::uint64_t rowId) const
{
    for (const std::unique_ptr<Worker>& worker : workers) {
        if (worker->root.rowId == rowId)
            return worker->root.GetState() == ScanState::Deletable;
    }
    return true;
}
