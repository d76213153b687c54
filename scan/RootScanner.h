#pragma once

#include "scan/GroupIndex.h"
#include "scan/ScanRoot.h"

#include <cstdint>

// The root's row is written after its first entry and then once per this many entries.
constexpr std::uint64_t ReportInterval = 1117;
// Rows from this index on get no worker.
constexpr std::int32_t MaxScanRows = 2048;

// Walks root.path into the index and leaves the outcome in the root: its totals, its state (FINISHED,
// FINISHED [w/Errors] or FORCED STOP) and the folders and failures it met. Runs on the root's worker thread;
// takes index.mutex once per regular file. A folder that cannot be opened is recorded and passed over, and
// the root then ends FINISHED [w/Errors].
void RunRootScan(ScanIndex& index, ScanRoot& root);
