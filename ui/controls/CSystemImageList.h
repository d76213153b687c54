#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

// The icons that every list shares: file icons chosen by name alone, a folder icon and drive icons, taken from
// the desktop's icon theme. The icons are cached per MIME type, so a list with a million rows asks the theme a
// handful of times. The cache lives while at least one CSystemImageList does (panes hold one for their
// lifetime); without one it is made on demand and kept until the application ends. GUI thread only.
class CSystemImageList
{
public:
    CSystemImageList();
    ~CSystemImageList();
    CSystemImageList(const CSystemImageList&) = delete;
    CSystemImageList& operator=(const CSystemImageList&) = delete;

    static QSize SmallIconSize() { return {16, 16}; }
    static QSize LargeIconSize() { return {32, 32}; }

    // The icon of a file of that name. Only the name counts: the file is never opened or even looked up, so a
    // name that exists nowhere gets the icon of its type.
    static QIcon IconForFileName(const QString& name);
    // The theme name of that icon, or an empty string when the theme has none and the style's icon stands in.
    static QString IconNameForFileName(const QString& name);
    static QIcon FolderIcon();
    // A drive of the given type text ("Fixed Volume", "Removable Volume", "Remote Volume", "CD-ROM", "RAM disk",
    // anything else counts as a fixed disk).
    static QIcon DriveIcon(const QString& typeText);

    // Makes sure theme icons can be found: adds the desktop's icon folders where the platform gave none and
    // falls back to the Adwaita theme where the desktop names no theme (as without a desktop session).
    static void PrepareIconTheme();

    // How many times the icon theme has been asked for a file type's icon since start: a measure of the cache.
    static int ThemeLookupCount();
};
