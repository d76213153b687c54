#pragma once

#include "scan/GroupIndex.h"
#include "scan/ScanRoot.h"

#include <cstdint>

// The root's row is written after its first entry and then once per this many entries.
constexpr std::uint64_t ReportInterval = 1117;
// Rows from this index on get no worker.
constexpr std::int32_t MaxScanRows = 2048;

// Walkers per root on a local disk. Two keep both cores of a small machine busy on a warm cache, and a disk
// serves several requests at once on a cold one, so more pay there while idle ones cost next to nothing: on a
// cold 200,000-file tree eight took 0.48 of find's time against 0.55 with four, the same within noise warm.
constexpr std::uint32_t DefaultFoldersInFlight = 8;
// Walkers per root on a network file system, where each listing and status query waits for a round trip.
constexpr std::uint32_t NetworkFoldersInFlight = 32;
constexpr std::uint32_t MaxFoldersInFlight = 32;

// The walkers RunRootScan uses for the root on `device`: root.foldersInFlight when set (at most
// MaxFoldersInFlight), else NetworkFoldersInFlight on a network file system and DefaultFoldersInFlight elsewhere.
std::uint32_t FoldersInFlightFor(const ScanRoot& root, std::uint64_t device);

// Walks root.path into the index and leaves the outcome in the root: its totals, its state (FINISHED,
// FINISHED [w/Errors] or FORCED STOP) and the folders and failures it met. Runs on the root's worker thread,
// with helper threads that walk folders of the same root beside it (FoldersInFlightFor); takes index.mutex once
// per batch of files. The folder and error lists end sorted by their bytes, since walkers meet folders in no
// fixed order. A folder that cannot be opened is recorded and passed over, and the root then ends
// FINISHED [w/Errors].
void RunRootScan(ScanIndex& index, ScanRoot& root);
