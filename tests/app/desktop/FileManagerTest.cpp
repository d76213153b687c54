/*
 * Checks how FileManager turns raw byte paths into file and folder URLs, and what ShowItem does
 * when no file manager can be reached. The data-driven pair compares the encoded URLs byte for
 * byte, so spaces, percent signs, hashes and bytes that are not UTF-8 must survive encoding
 * exactly. initTestCase first points the session bus at an address that leads nowhere, so ShowItem
 * has to take its fallback.
 */
#include "desktop/FileManager.h"

#include <QObject>
#include <QTest>

class FileManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void urlsKeepEveryByte_data();
    void urlsKeepEveryByte();
    void withoutABusTheFolderIsOpenedInstead();
};

void FileManagerTest::initTestCase()
{
    // A bus address that leads nowhere: the call cannot reach a file manager.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ferrulo-test-bus");
}

void FileManagerTest::urlsKeepEveryByte_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("fileUrl");
    QTest::addColumn<QByteArray>("folderUrl");
    QTest::newRow("plain") << QByteArray("/home/ann/a.txt") << QByteArray("file:///home/ann/a.txt")
                           << QByteArray("file:///home/ann");
    QTest::newRow("at the top") << QByteArray("/a.txt") << QByteArray("file:///a.txt") << QByteArray("file:///");
    // A literal "%20" in the name must become "%2520" and "#" must become "%23", so the URL is
    // never read as an already-escaped path or as a fragment.
    QTest::newRow("space, percent and hash") << QByteArray("/x y/%20#1.txt")
                                             << QByteArray("file:///x%20y/%2520%231.txt")
                                             << QByteArray("file:///x%20y");
    QTest::newRow("not UTF-8") << QByteArray("/d/caf\xe9.txt") << QByteArray("file:///d/caf%E9.txt")
                               << QByteArray("file:///d");
}

void FileManagerTest::urlsKeepEveryByte()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, fileUrl);
    QFETCH(QByteArray, folderUrl);
    QCOMPARE(FileManager::FileUrlOfBytes(path).toEncoded(), fileUrl);
    QCOMPARE(FileManager::FileUrlOfBytes(FileManager::FolderOf(path)).toEncoded(), folderUrl);
}

void FileManagerTest::withoutABusTheFolderIsOpenedInstead()
{
    QObject context;
    QList<QUrl> opened;
    // The comparison runs right after the call, so the fallback must have handed the parent folder
    // to the callback once before ShowItem returned.
    FileManager::ShowItem("/srv/share/report.pdf", &context, [&opened](const QUrl& folder) { opened << folder; });
    QCOMPARE(opened, QList<QUrl>{QUrl::fromEncoded("file:///srv/share")});
}

QTEST_GUILESS_MAIN(FileManagerTest)
#include "FileManagerTest.moc"
