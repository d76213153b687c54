/*
 * Tests that CSystemImageList picks file icons from the name's extension alone, case-insensitively
 * and without touching the file, and maps folders and drive-type strings to theme icon names.
 * initTestCase prepares the icon theme first and skips every test when the generic text icon is
 * absent, since the expected names could not resolve then. Icons for one type come from a shared
 * cache that lives while a list instance exists and is rebuilt on demand once none does.
 */
#include "controls/CSystemImageList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class CSystemImageListTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void iconByNameAlone_data();
    void iconByNameAlone();
    void fileContentAndKindDoNotMatter();
    void iconsAreSharedPerType();
    void folderAndDriveIcons();
};

void CSystemImageListTest::initTestCase()
{
    // PrepareIconTheme has to run before hasThemeIcon, because the check depends on the theme
    // being prepared.
    CSystemImageList::PrepareIconTheme();
    if (!QIcon::hasThemeIcon(QStringLiteral("text-x-generic")))
        QSKIP("The Adwaita icon theme is not installed");
}

void CSystemImageListTest::iconByNameAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("iconName");

    // None of these files exists.
    QTest::newRow("text") << "notes.txt"
                          << "text-x-generic";
    QTest::newRow("upper-case extension") << "PHOTO.PNG"
                                          << "image-x-generic";
    QTest::newRow("image") << "holiday.jpg"
                           << "image-x-generic";
    QTest::newRow("music") << "song.mp3"
                           << "audio-x-generic";
    QTest::newRow("movie") << "clip.mp4"
                           << "video-x-generic";
    QTest::newRow("archive") << "backup.zip"
                             << "package-x-generic";
    QTest::newRow("compressed tar") << "sources.tar.gz"
                                    << "package-x-generic";
    QTest::newRow("source code falls back to text") << "main.cpp"
                                                    << "text-x-generic";
    QTest::newRow("full path") << "/no/such/folder/report.txt"
                               << "text-x-generic";
    // An unrecognised or missing extension yields the generic application icon, never a null icon,
    // as the second check in iconByNameAlone requires.
    QTest::newRow("unknown extension") << "data.qqqzz"
                                       << "application-x-generic";
    QTest::newRow("no extension") << "blob"
                                  << "application-x-generic";
    QTest::newRow("non-ASCII name") << "Überblick ☃.txt"
                                    << "text-x-generic";
}

void CSystemImageListTest::iconByNameAlone()
{
    QFETCH(QString, name);
    QFETCH(QString, iconName);
    QCOMPARE(CSystemImageList::IconNameForFileName(name), iconName);
    // Besides the name being right, the icon itself must load from the theme.
    QVERIFY(!CSystemImageList::IconForFileName(name).isNull());
}

void CSystemImageListTest::fileContentAndKindDoNotMatter()
{
    // A picture without an extension, and a folder named like a text file: reading the file or asking what
    // it is would give the picture and folder icons.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile picture(folder.filePath(QStringLiteral("picture")));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    // The explicit length of 16 is needed because the literal holds embedded null bytes, where a
    // write of a plain C string would stop.
    picture.write("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    picture.close();
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder.txt")));

    // A directory named folder.txt still gets the text icon, so the lookup must not inspect what
    // the path actually is.
    QCOMPARE(CSystemImageList::IconNameForFileName(picture.fileName()), QStringLiteral("application-x-generic"));
    QCOMPARE(CSystemImageList::IconNameForFileName(folder.filePath(QStringLiteral("folder.txt"))),
             QStringLiteral("text-x-generic"));
}

void CSystemImageListTest::iconsAreSharedPerType()
{
    QIcon first;
    {
        // keepAlive holds the shared cache open, so lookups of the same type inside this block
        // must return the very same QIcon, compared by cacheKey.
        CSystemImageList keepAlive;
        first = CSystemImageList::IconForFileName(QStringLiteral("a.png"));
        QCOMPARE(CSystemImageList::IconForFileName(QStringLiteral("b.PNG")).cacheKey(), first.cacheKey());
        QCOMPARE(CSystemImageList::IconForFileName(QStringLiteral("/x/y/c.png")).cacheKey(), first.cacheKey());
        // A different extension gets its own cached icon.
        QVERIFY(CSystemImageList::IconForFileName(QStringLiteral("a.txt")).cacheKey() != first.cacheKey());
        QCOMPARE(CSystemImageList::FolderIcon().cacheKey(), CSystemImageList::FolderIcon().cacheKey());
    }
    // The last list is gone: icons handed out stay usable, and asking again builds the cache anew.
    QVERIFY(!first.pixmap(CSystemImageList::SmallIconSize()).isNull());
    // The icon obtained earlier still rendered above because QIcon keeps its own shared data; this
    // lookup rebuilds the cache with no list alive.
    const QIcon again = CSystemImageList::IconForFileName(QStringLiteral("a.png"));
    QVERIFY(!again.pixmap(CSystemImageList::SmallIconSize()).isNull());
    // Even without a live list the rebuilt cache shares one icon between a.png and d.png.
    QCOMPARE(CSystemImageList::IconForFileName(QStringLiteral("d.png")).cacheKey(), again.cacheKey());
}

void CSystemImageListTest::folderAndDriveIcons()
{
    QCOMPARE(CSystemImageList::FolderIcon().name(), QStringLiteral("folder"));
    QCOMPARE(CSystemImageList::DriveIcon(QStringLiteral("Fixed Volume")).name(), QStringLiteral("drive-harddisk"));
    QCOMPARE(CSystemImageList::DriveIcon(QStringLiteral("Removable Volume")).name(),
             QStringLiteral("drive-removable-media"));
    QCOMPARE(CSystemImageList::DriveIcon(QStringLiteral("CD-ROM")).name(), QStringLiteral("drive-optical"));
    QCOMPARE(CSystemImageList::DriveIcon(QStringLiteral("Remote Volume")).name(), QStringLiteral("folder-remote"));
    // An empty drive type falls back to the hard disk icon, and an unlisted type such as RAM disk
    // must still give a drawable icon.
    QCOMPARE(CSystemImageList::DriveIcon(QString()).name(), QStringLiteral("drive-harddisk"));
    QVERIFY(
        !CSystemImageList::DriveIcon(QStringLiteral("RAM disk")).pixmap(CSystemImageList::SmallIconSize()).isNull());
}

QTEST_MAIN(CSystemImageListTest)
#include "CSystemImageListTest.moc"
