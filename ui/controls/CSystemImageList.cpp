/*
 * Keeps one icon cache at file scope. Cache() makes it on first use, and it is dropped when the
 * last CSystemImageList goes or when the application shuts down. A file name maps to a MIME type
 * by its extension. Each type's icon is picked once from a chain of theme names that ends in a
 * style icon. The folder and drive icons sit under fixed keys in a second table.
 */
#include "controls/CSystemImageList.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStyle>

namespace
{

struct ThemeIcon {
    QString name; // empty: the style's icon stands in
    QIcon icon;
};

struct IconCache {
    QMimeDatabase mimeDatabase;
    QHash<QString, ThemeIcon> byMimeType;
    QHash<QString, QIcon> byKind;
};

IconCache* iconCache = nullptr;
// Counted up by constructors and down by destructors; after it reaches zero the cache is rebuilt
// on demand.
int liveLists = 0;
// Counts calls to IconForMimeType, which happen only on cache misses.
int themeLookups = 0;

void DropIconCache()
{
    delete iconCache;
    iconCache = nullptr;
}

IconCache& Cache()
{
    if (iconCache == nullptr) {
        // The post routine is registered once per process, even when the cache is dropped and
        // rebuilt many times.
        static bool dropAtExit = false;
        if (!dropAtExit) {
            // Icons must go while the application still exists, not with the static objects after it.
            qAddPostRoutine(DropIconCache);
            dropAtExit = true;
        }
        // The theme paths are settled before the first icon is cached, since every cached icon
        // depends on them.
        CSystemImageList::PrepareIconTheme();
        iconCache = new IconCache;
    }
    return *iconCache;
}

QStyle* Style()
{
    return QApplication::style();
}

// The first name the theme knows, with its icon; the style's icon when it knows none.
ThemeIcon FirstThemeIcon(const QStringList& names, QStyle::StandardPixmap fallback)
{
    // Names are tried in order, so the exact type's icon wins over an ancestor's or a generic one.
    // Empty names are skipped, and without a style the result is a null icon.
    for (const QString& name : names) {
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return {name, QIcon::fromTheme(name)};
    }
    return {QString(), Style() != nullptr ? Style()->standardIcon(fallback) : QIcon()};
}

ThemeIcon IconForMimeType(const QMimeType& type)
{
    ++themeLookups;
    QStringList names{type.iconName()};
    const QStringList ancestors = type.allAncestors();
    QMimeDatabase& mimeDatabase = Cache().mimeDatabase;
    for (const QString& ancestor : ancestors) {
        // Every type descends from application/octet-stream; its icon is the last resort, not a better match.
        if (ancestor != QLatin1String("application/octet-stream"))
            names << mimeDatabase.mimeTypeForName(ancestor).iconName();
    }
    names << type.genericIconName();
    if (type.inherits(QStringLiteral("text/plain")))
        names << QStringLiteral("text-x-generic");
    // Generic names close the list, so a theme that has any of them never falls back to the style
    // icon.
    names << QStringLiteral("application-x-generic") << QStringLiteral("text-x-generic") << QStringLiteral("unknown");
    return FirstThemeIcon(names, QStyle::SP_FileIcon);
}

const ThemeIcon& CachedIconForFileName(const QString& name)
{
    IconCache& cache = Cache();
    // Matching by extension alone never touches the file system, so names of files that are gone, or on a
    // drive that sleeps, cost nothing.
    const QMimeType type = cache.mimeDatabase.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // Entries are keyed by type name, so every extension that maps to the same type shares one
    // lookup.
    auto found = cache.byMimeType.find(type.name());
    if (found == cache.byMimeType.end())
        found = cache.byMimeType.insert(type.name(), IconForMimeType(type));
    // The reference points into the hash; callers copy what they need before the cache can change
    // or be dropped.
    return found.value();
}

QIcon CachedIcon(const QString& kind, const QStringList& names, QStyle::StandardPixmap fallback)
{
    IconCache& cache = Cache();
    auto found = cache.byKind.find(kind);
    if (found == cache.byKind.end())
        found = cache.byKind.insert(kind, FirstThemeIcon(names, fallback).icon);
    return found.value();
}

} // namespace

CSystemImageList::CSystemImageList()
{
    // The first live list builds the cache at once, so its cost falls at construction rather than
    // during a paint.
    if (liveLists++ == 0)
        Cache();
}

CSystemImageList::~CSystemImageList()
{
    // Dropping the cache at zero frees the icons; a later static call builds a fresh one.
    if (--liveLists == 0)
        DropIconCache();
}

QIcon CSystemImageList::IconForFileName(const QString& name)
{
    return CachedIconForFileName(name).icon;
}

QString CSystemImageList::IconNameForFileName(const QString& name)
{
    return CachedIconForFileName(name).name;
}

QIcon CSystemImageList::FolderIcon()
{
    return CachedIcon(QStringLiteral("folder"), {QStringLiteral("folder"), QStringLiteral("inode-directory")},
                      QStyle::SP_DirIcon);
}

QIcon CSystemImageList::DriveIcon(const QString& typeText)
{
    // Each known type text has its own cache key; every other text, "RAM disk" included, shares
    // the fixed-disk entry.
    if (typeText == QLatin1String("Removable Volume"))
        return CachedIcon(typeText, {QStringLiteral("drive-removable-media"), QStringLiteral("media-removable")},
                          QStyle::SP_DriveFDIcon);
    if (typeText == QLatin1String("CD-ROM"))
        return CachedIcon(typeText, {QStringLiteral("drive-optical"), QStringLiteral("media-optical")},
                          QStyle::SP_DriveCDIcon);
    if (typeText == QLatin1String("Remote Volume"))
        return CachedIcon(typeText, {QStringLiteral("folder-remote"), QStringLiteral("network-server")},
                          QStyle::SP_DriveNetIcon);
    return CachedIcon(QStringLiteral("Fixed Volume"), {QStringLiteral("drive-harddisk")}, QStyle::SP_DriveHDIcon);
}

int CSystemImageList::ThemeLookupCount()
{
    return themeLookups;
}

void CSystemImageList::PrepareIconTheme()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;

    // Without a desktop session (offscreen, a bare window manager) Qt knows neither the icon folders nor a theme.
    QStringList searchPaths = QIcon::themeSearchPaths();
    QStringList iconFolders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory);
    // The home folder's .icons is searched first. Only folders that exist and are not listed yet
    // are added, and the paths are set only when something was added.
    iconFolders.prepend(QDir::homePath() + QStringLiteral("/.icons"));
    bool added = false;
    for (const QString& folder : iconFolders) {
        if (!searchPaths.contains(folder) && QDir(folder).exists()) {
            searchPaths << folder;
            added = true;
        }
    }
    if (added)
        QIcon::setThemeSearchPaths(searchPaths);

    const QString adwaita = QStringLiteral("Adwaita");
    // An empty or hicolor name is treated as no choice, and Adwaita is put in for both the theme
    // and the fallback.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(adwaita);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(adwaita);
}
