#include "project/ScanExclusions.h"

#include "settings/Settings.h"

#include <QFile>

QStringList ParseExclusionPatterns(const QString& text)
{
    QStringList patterns;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QString pattern = part.trimmed();
        if (!pattern.isEmpty() && !patterns.contains(pattern))
            patterns << pattern;
    }
    return patterns;
}

QStringList StoredExclusionPatterns()
{
    return ParseExclusionPatterns(Settings::ExcludedFolderPatterns());
}

int StoredMinimumFileSize()
{
    return Settings::MinimumFileSize();
}

void StoreExclusions(const QStringList& patterns, int minimumFileSize)
{
    Settings::SetExcludedFolderPatterns(patterns.join(QStringLiteral(";")));
    Settings::SetMinimumFileSize(minimumFileSize);
}

int StoredFoldersInFlight()
{
    return Settings::FoldersInFlight();
}

void StoreFoldersInFlight(int count)
{
    Settings::SetFoldersInFlight(count);
}

ScanFilters StoredScanFilters()
{
    ScanFilters filters;
    for (const QString& pattern : StoredExclusionPatterns())
        filters.excludedFolderPatterns.push_back(QFile::encodeName(pattern).toStdString());
    filters.minimumFileSize = static_cast<std::uint64_t>(StoredMinimumFileSize());
    return filters;
}
