#pragma once

#include <QByteArray>
#include <QUrl>

#include <functional>

class QObject;

// The user's file manager, reached over the session bus (org.freedesktop.FileManager1), so that no path ever
// goes through a command line. GUI thread only.
namespace FileManager
{

// The percent-encoded file URL of exact path bytes; a name that is not UTF-8 keeps every byte.
QUrl FileUrlOfBytes(const QByteArray& path);
// The folder that holds the path ("/" for a file at the top).
QByteArray FolderOf(const QByteArray& path);

// Asks the file manager to show the folder of `fullPath` with the file selected, without waiting for it. When
// there is no session bus, or no file manager answers the call within 5 s, `fallback` gets the folder's URL
// (the window opens it in whatever handles folders). Nothing is called once a given `context` is gone.
void ShowItem(const QByteArray& fullPath, QObject* context, std::function<void(const QUrl& folder)> fallback);

} // namespace FileManager
