#pragma once

#include <string>
#include <vector>

// Scans folders into the process-wide index without the scan dialog: empties the index, walks every folder on
// a worker of its own and waits for all of them. For snapshots, benchmarks and tests that need real results;
// the dialog remains the way a user scans. Returns the number of folders whose walk could be started.
int ScanFoldersDirectly(const std::vector<std::string>& folders);
