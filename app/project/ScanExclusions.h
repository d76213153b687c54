#pragma once

#include "scan/ScanRoot.h"

#include <QString>
#include <QStringList>

// What scans leave out, as General Options keep it: folder-name patterns separated by ";" under
// "ExcludedFolderPatterns" and a size in bytes under "MinimumFileSize". By default nothing.
QStringList StoredExclusionPatterns();
int StoredMinimumFileSize();
void StoreExclusions(const QStringList& patterns, int minimumFileSize);

// How many folders of one scanned drive or folder are read at once, kept under "FoldersInFlight": 0, the
// default, lets each root's file system decide (many on network mounts, a few on local disks); 1..32 sets it.
// A stored value outside 0..32 reads as the default.
constexpr int AutomaticFoldersInFlight = 0;
int StoredFoldersInFlight();
void StoreFoldersInFlight(int count);

// The patterns as typed ("node_modules; .cache ;*.tmp"): trimmed, empty ones dropped.
QStringList ParseExclusionPatterns(const QString& text);

ScanFilters StoredScanFilters();
