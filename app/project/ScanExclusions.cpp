/*
 * Stores and reads back the scan exclusions and the folders-in-flight setting through the Settings
 * functions, and turns them into the ScanFilters a scan takes.
 */
#include "project/ScanExclusions.h"

#include "settings/Settings.h"
#include "scan/RootScanner.h"

#include <QFile>

#include <algorithm>

namespace
{

const QString PatternsKey = QStringLiteral("ExcludedFolderPatterns");
const QString MinimumSizeKey = QStringLiteral("MinimumFileSize");
const QString FoldersInFlightKey = QStringLiteral("FoldersInFlight");

bool IsFoldersInFlight(int count)
{
    // The range starts at 0 because 0 is the automatic value.
    return count >= AutomaticFoldersInFlight && count <= static_cast<int>(MaxFoldersInFlight);
}

} // namespace

QStringList ParseExclusionPatterns(const QString& text)
{
    QStringList patterns;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QString pattern = part.trimmed();
        // The first occurrence keeps its place: "a; b ;a;;" yields "a" and "b".
        if (!pattern.isEmpty() && !patterns.contains(pattern))
            patterns << pattern;
    }
    return patterns;
}

QStringList StoredExclusionPatterns()
{
    return ParseExclusionPatterns(ReadStringSetting(PatternsKey, QString()));
}

int StoredMinimumFileSize()
{
    // A negative stored size reads as 0, just as StoreExclusions clamps before writing.
    return std::max(0, ReadSetting(MinimumSizeKey, 0));
}

void StoreExclusions(const QStringList& patterns, int minimumFileSize)
{
    WriteStringSetting(PatternsKey, patterns.join(QStringLiteral(";")));
    WriteSetting(MinimumSizeKey, std::max(0, minimumFileSize));
}

int StoredFoldersInFlight()
{
    // A hand-edited count the walk would not take means nothing we wrote; the file system decides then.
    const int count = ReadSetting(FoldersInFlightKey, AutomaticFoldersInFlight);
    return IsFoldersInFlight(count) ? count : AutomaticFoldersInFlight;
}

void StoreFoldersInFlight(int count)
{
    // A count outside 0 to MaxFoldersInFlight is stored as the automatic 0 rather than refused.
    WriteSetting(FoldersInFlightKey, IsFoldersInFlight(count) ? count : AutomaticFoldersInFlight);
}

ScanFilters StoredScanFilters()
{
    ScanFilters filters;
    for (const QString& pattern : StoredExclusionPatterns())
        filters.excludedFolderPatterns.push_back(QFile::encodeName(pattern).toStdString());
    filters.minimumFileSize = static_cast<std::uint64_t>(StoredMinimumFileSize());
    return filters;
}
