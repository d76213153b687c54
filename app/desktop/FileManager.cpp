/*
 * Reveals a file in the desktop's file manager by calling ShowItems over the session bus without
 * blocking. Paths are handled as bytes and turned into file URLs. The fallback gets the file's
 * folder when there is no bus, or when the call fails while its context is still alive.
 */
#include "desktop/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QStringList>

#include <utility>

namespace FileManager
{

QUrl FileUrlOfBytes(const QByteArray& path)
{
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + path.toPercentEncoding("/"), QUrl::StrictMode);
}

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // "/a/b" gives "/a", while "/x" (slash at 0) and "x" (no slash, -1) both give "/".
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

void ShowItem(const QByteArray& fullPath, QObject* context, std::function<void(const QUrl& folder)> fallback)
{
    const QUrl file = FileUrlOfBytes(fullPath);
    const QUrl folder = FileUrlOfBytes(FolderOf(fullPath));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fallback(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The second argument is an empty startup id.
    call << QStringList{QString::fromLatin1(file.toEncoded())} << QString();
    // Asked without waiting: a file manager that is slow to start must not freeze the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    const QPointer<QObject> owner(context);
    // Without a context the fallback runs on any error; with one, it is skipped once that object
    // is destroyed.
    const bool owned = context != nullptr;
    const auto answered = [folder, owner, owned, fallback = std::move(fallback)](QDBusPendingCallWatcher* done) {
        if (done->isError() && (!owned || !owner.isNull()))
            fallback(folder);
        done->deleteLater();
    };
    // The watcher is its own connection context and deletes itself after the answer.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, answered);
}

} // namespace FileManager
