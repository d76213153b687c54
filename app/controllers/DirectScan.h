#pragma once

#include "scan/GroupIndex.h"

#include <string>
#include <vector>

// Scans folders into an index without the scan dialog: empties the index, walks every folder on a worker of its
// own and waits for all of them. For snapshots, benchmarks and tests that need real results; the dialog remains
// the way a user scans. Returns the number of folders whose walk could be started.
int ScanFoldersDirectly(ScanIndex& index, const std::vector<std::string>& folders);
