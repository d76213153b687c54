/*
 * Reads and writes the scan exclusions through the settings helpers and turns them into the
 * ScanFilters a scan uses. The patterns are kept as one ";"-joined string and parsed back on every
 * read.
 */
#include "project/ScanExclusions.h"

#include "project/Settings.h"

#include <QFile>

#include <algorithm>

namespace
{

const QString PatternsKey = QStringLiteral("ExcludedFolderPatterns");
const QString MinimumSizeKey = QStringLiteral("MinimumFileSize");

} // namespace

QStringList ParseExclusionPatterns(const QString& text)
{
    QStringList patterns;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QString pattern = part.trimmed();
        // Repeated patterns are dropped as well, keeping the first one: "a; b;;a" gives a and b.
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
    // A negative stored size reads as 0.
    return std::max(0, ReadSetting(MinimumSizeKey, 0));
}

void StoreExclusions(const QStringList& patterns, int minimumFileSize)
{
    WriteStringSetting(PatternsKey, patterns.join(QStringLiteral(";")));
    WriteSetting(MinimumSizeKey, std::max(0, minimumFileSize));
}

ScanFilters StoredScanFilters()
{
    ScanFilters filters;
    for (const QString& pattern : StoredExclusionPatterns())
        filters.excludedFolderPatterns.push_back(QFile::encodeName(pattern).toStdString());
    filters.minimumFileSize = static_cast<std::uint64_t>(StoredMinimumFileSize());
    return filters;
}
