#pragma once

#include "scan/GroupIndex.h"
#include "scan/ScanRoot.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

// The scan roots of one opening of the scan dialog (or one command-line run), each walked on a thread of its
// own into the shared index. Every member function is for the owning thread only; the workers touch nothing
// but their own ScanRoot and, under its mutex, the index.
class WorkerTable
{
public:
    static constexpr std::size_t Capacity = 2048;

    explicit WorkerTable(ScanIndex& index);
    // Stops whatever still runs and joins it.
    ~WorkerTable();
    WorkerTable(const WorkerTable&) = delete;
    WorkerTable& operator=(const WorkerTable&) = delete;

    // Tick count and rand() mixed as the row ids have always been made, but never an id this table has
    // handed out before.
    std::uint64_t MakeRowId();

    // false when no worker was started: a row outside 0..2047, a full table, or no thread to be had.
    bool StartRootWorker(std::int32_t row, std::string rootPath, std::uint64_t rowId, std::weak_ptr<RowSink> sink);
    // What the roots started from now on leave out.
    void SetScanFilters(ScanFilters newFilters) { filters = std::move(newFilters); }
    // Folders walked at once inside each root started from now on; 0 lets each root's file system decide.
    void SetFoldersInFlight(std::uint32_t count) { foldersInFlight = count; }
    // Whether the roots started from now on walk with descriptor tables of their own (ScanRoot::
    // walkersOwnDescriptors): only for sinks that use no descriptor they did not open on the calling thread.
    void SetWalkersOwnDescriptors(bool own) { walkersOwnDescriptors = own; }

    // Asks every worker that has not ended to stop after its current entry.
    void StopAllWorkers();
    // The same for the workers of one row.
    void StopRootWorker(std::uint64_t rowId);
    bool AllWorkersDeletable() const;
    // Calls pumpEvents until every worker is DELETABLE, then joins them all. pumpEvents should process the
    // caller's events (RowSink::WorkerEnded tells when one more worker is done); returning false gives up the
    // wait, and the function returns false. Without pumpEvents, simply joins.
    bool WaitForAllWorkers(const std::function<bool()>& pumpEvents);
    // true when the first worker with this id is DELETABLE, or no worker has it.
    bool IsRootDeletable(std::uint64_t rowId) const;

    std::size_t size() const { return workers.size(); }
    const ScanRoot& root(std::size_t i) const { return workers[i]->root; }

private:
    struct Worker {
        ScanRoot root;
        std::thread thread;
    };

    void JoinDeletableWorkers();

    ScanIndex& index;
    std::vector<std::unique_ptr<Worker>> workers;
    std::unordered_set<std::uint64_t> issuedRowIds;
    ScanFilters filters;
    std::uint32_t foldersInFlight = 0;
    bool walkersOwnDescriptors = false;
};
