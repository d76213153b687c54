#pragma once

#include "scan/ScanRoot.h"

#include <QString>
#include <QStringList>

// What scans leave out, as General Options keep it: folder-name patterns separated by ";" under
// "ExcludedFolderPatterns" and a size in bytes under "MinimumFileSize". By default nothing.
QStringList StoredExclusionPatterns();
int StoredMinimumFileSize();
void StoreExclusions(const QStringList& patterns, int minimumFileSize);

// The patterns as typed ("node_modules; .cache ;*.tmp"): trimmed, empty ones dropped.
QStringList ParseExclusionPatterns(const QString& text);

ScanFilters StoredScanFilters();
