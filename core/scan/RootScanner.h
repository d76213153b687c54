#pragma once

#include "scan/GroupIndex.h"
#include "scan/ScanRoot.h"

#include <cstdint>

// The root's row is written after its first entry and then once per this many entries.
constexpr std::uint64_t ReportInterval = 1117;
// Rows from this index on get no worker.
constexpr std::int32_t MaxScanRows = 2048;

// Walkers per root on a local disk, at most. One per core keeps the processor busy on a warm cache, where each
// walker more only adds switching and contention (two roots of 100,000 files: 8 walkers each took 1.20 times
// the time of two finds, 2 each 1.12); a disk serves several requests at once on a cold cache, where eight took
// 0.48 of find's time against 0.55 with four. So the walkers beyond one per core (shared by the roots of the
// index, CorePlaces) start only while a core idles.
constexpr std::uint32_t DefaultFoldersInFlight = 8;
// Walkers per root on a network file system, where each listing and status query waits for a round trip.
constexpr std::uint32_t NetworkFoldersInFlight = 32;
constexpr std::uint32_t MaxFoldersInFlight = 32;

struct FoldersInFlight {
    std::uint32_t walkers = 1;
    // The walkers beyond one per core of those shared by the index's roots start only while a core of the
    // processor idles (a local disk's default);
    // otherwise each starts as soon as there is a folder for it.
    bool pacedByIdleCores = false;
};

// The walkers RunRootScan uses for the root on `device`: root.foldersInFlight when set (at most
// MaxFoldersInFlight), else NetworkFoldersInFlight on a network file system and DefaultFoldersInFlight, paced,
// elsewhere. A count the user set is the user's to pace: it is not.
FoldersInFlight FoldersInFlightFor(const ScanRoot& root, std::uint64_t device);

// Walks root.path into the index and leaves the outcome in the root: its totals, its state (FINISHED,
// FINISHED [w/Errors] or FORCED STOP) and the folders and failures it met. Runs on the root's worker thread,
// with helper threads that walk folders of the same root beside it (FoldersInFlightFor); takes index.mutex once
// per batch of files. The folder and error lists end sorted by their bytes, since walkers meet folders in no
// fixed order. A folder that cannot be opened is recorded and passed over, and the root then ends
// FINISHED [w/Errors].
void RunRootScan(ScanIndex& index, ScanRoot& root);
