/*
 * Exercises CIniFile, a reader and writer of INI-style project files, and ProjectFolders, which
 * stores a list of folders in the "AdditionalPaths" section. Files are made in a temporary folder
 * with WriteAll and read back byte for byte with ReadAll, so the tests pin down the exact text.
 * Section and key names match without regard to case, and untouched lines keep their bytes and
 * line ends. Values that would not survive a plain line are quoted and escaped, and a failed write
 * leaves the file as it was. ProjectFilePath's choice of folder and the count and key rules of
 * ProjectFolders are checked from plain structs and prepared files.
 */
#include "project/CIniFile.h"
#include "project/ProjectFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

std::string ReadAll(const QString& path)
{
    QFile file(path);
    // Returning a marker instead of an empty string lets a test tell a missing file from an empty
    // one.
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

void WriteAll(const QString& path, const std::string& content)
{
    QFile file(path);
    // A failed QVERIFY here returns from this helper only, and the calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content.data(), static_cast<qint64>(content.size()));
}

} // namespace

// Registering std::string lets QTest data columns carry raw bytes with no text conversion.
Q_DECLARE_METATYPE(std::string)

class CIniFileTest : public QObject
{
    Q_OBJECT

private slots:
    void missingFileAndKeyReadAsDefault();
    void readsMessyFiles();
    void writeKeepsEveryOtherLine_data();
    void writeKeepsEveryOtherLine();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void unwritableFileReportsAndKeepsContent();
    void projectFilePath_data();
    void projectFilePath();
    void storedFolders_data();
    void storedFolders();
    void writeFoldersKeepsStaleKeys();
};

void CIniFileTest::missingFileAndKeyReadAsDefault()
{
    QTemporaryDir folder;
    // The object is made before the file exists, and the later reads see content written
    // afterwards, so each call reads the file as it is at that moment.
    CIniFile file(folder.filePath(QStringLiteral("none.ini")).toStdString());
    QCOMPARE(file.ReadString("AdditionalPaths", "Additional_Paths_Count", "0"), std::string("0"));
    // ReadSection on a missing file gives an empty list.
    QVERIFY(file.ReadSection("AdditionalPaths").empty());
    WriteAll(folder.filePath(QStringLiteral("none.ini")), "[Other]\nkey=1\n");
    QCOMPARE(file.ReadString("AdditionalPaths", "key", "d"), std::string("d"));
    // Section and key lookups ignore case: "other" and "KEY" find "[Other]" and "key".
    QCOMPARE(file.ReadString("other", "KEY", "d"), std::string("1"));
}

void CIniFileTest::readsMessyFiles()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("p.ini"));
    // Garbage, comments, blanks around names, repeated keys and sections, CRLF ends, bytes that are not UTF-8.
    WriteAll(path, "garbage line without equals\r\n"
                   "[ AdditionalPaths ]\r\n"
                   "  Additional_Path_000 = /home/ann/\xff\xfe/  \r\n"
                   "Additional_Path_000=/second/\r\n"
                   "=no key\r\n"
                   ";Additional_Path_001=/commented/\r\n"
                   "Additional_Path_002=/a=b/\r\n"
                   "[AdditionalPaths]\r\n"
                   "Additional_Path_003=/later/section/\r\n");
    const CIniFile file(path.toStdString());
    // Blanks around the section name, key and value are trimmed, and the first of two repeated
    // keys wins.
    QCOMPARE(file.ReadString("AdditionalPaths", "Additional_Path_000"), std::string("/home/ann/\xff\xfe/"));
    // Only the first "=" splits the key from the value.
    QCOMPARE(file.ReadString("AdditionalPaths", "Additional_Path_002"), std::string("/a=b/"));
    // A key that appears only in the repeated section reads as the default.
    QCOMPARE(file.ReadString("AdditionalPaths", "Additional_Path_003", "none"), std::string("none"));
    QCOMPARE(file.ReadSection("AdditionalPaths").size(), std::size_t(3));
}

void CIniFileTest::writeKeepsEveryOtherLine_data()
{
    QTest::addColumn<std::string>("before");
    QTest::addColumn<std::string>("after");
    // With no file, the write creates one holding just the section and the key.
    QTest::newRow("missing file") << std::string() << std::string("[S]\nk=v\n");
    // A new key goes right after the last key line of its section, before the blank line, and a
    // same-named key in another section is left alone.
    QTest::newRow("new key after the section's last line")
        << std::string("; note\n[S]\na=1\n\n[T]\nk=old\n") << std::string("; note\n[S]\na=1\nk=v\n\n[T]\nk=old\n");
    // The existing key is found without regard to case. The first match is rewritten with the key
    // as given, and the later one stays.
    QTest::newRow("first of repeated keys replaced")
        << std::string("[s]\nK = old\nk=other\n") << std::string("[s]\nk=v\nk=other\n");
    // The new line takes the file's CRLF ending.
    QTest::newRow("CRLF kept") << std::string("[S]\r\na=1\r\n") << std::string("[S]\r\na=1\r\nk=v\r\n");
    // A newline is added to an unterminated last line before the new section is appended.
    QTest::newRow("no final newline") << std::string("x=1") << std::string("x=1\n[S]\nk=v\n");
    QTest::newRow("garbage and foreign bytes kept")
        << std::string("\xff\xfe junk\n[S]\nk=1\n") << std::string("\xff\xfe junk\n[S]\nk=v\n");
}

void CIniFileTest::writeKeepsEveryOtherLine()
{
    QFETCH(std::string, before);
    QFETCH(std::string, after);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("p.ini"));
    if (!before.empty())
        WriteAll(path, before);
    CIniFile file(path.toStdString());
    std::string error;
    QVERIFY2(file.WriteString("S", "k", "v", error), error.c_str());
    QCOMPARE(ReadAll(path), after);
}

void CIniFileTest::valuesRoundTrip_data()
{
    QTest::addColumn<std::string>("value");
    QTest::addColumn<std::string>("written");
    QTest::newRow("plain") << std::string("/home/ann/Photos/") << std::string("k=/home/ann/Photos/");
    QTest::newRow("equals sign") << std::string("/a=b/") << std::string("k=/a=b/");
    QTest::newRow("backslash") << std::string("/C:\\Data\\/") << std::string("k=/C:\\Data\\/");
    // A value holding a line break, a carriage return, a leading quote or outer blanks is written
    // in double quotes with backslash escapes, and inside quotes a backslash is doubled. A plain
    // value keeps its backslashes as they are.
    QTest::newRow("line break") << std::string("/a\nb/") << std::string("k=\"/a\\nb/\"");
    QTest::newRow("carriage return") << std::string("/a\rb\\/") << std::string("k=\"/a\\rb\\\\/\"");
    QTest::newRow("leading quote") << std::string("\"quoted\"/") << std::string("k=\"\\\"quoted\\\"/\"");
    QTest::newRow("outer blanks") << std::string(" /x/ ") << std::string("k=\" /x/ \"");
    QTest::newRow("not UTF-8") << std::string("/\xc3\x28\xff/") << std::string("k=/\xc3\x28\xff/");
    QTest::newRow("empty") << std::string() << std::string("k=");
    // A 4000-byte value is written on one line, uncut.
    QTest::newRow("long") << std::string(4000, 'x') << "k=" + std::string(4000, 'x');
}

void CIniFileTest::valuesRoundTrip()
{
    QFETCH(std::string, value);
    QFETCH(std::string, written);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("p.ini"));
    CIniFile file(path.toStdString());
    std::string error;
    QVERIFY(file.WriteString("S", "k", value, error));
    QCOMPARE(ReadAll(path), "[S]\n" + written + "\n");
    QCOMPARE(file.ReadString("S", "k", "<default>"), value);
    // And once more over the file as it is now.
    QVERIFY(file.WriteString("S", "k", value, error));
    QCOMPARE(file.ReadString("S", "k", "<default>"), value);
}

void CIniFileTest::unwritableFileReportsAndKeepsContent()
{
    // The superuser ignores permission bits, so the write would succeed and the test would show
    // nothing.
    if (::geteuid() == 0)
        QSKIP("root writes into read-only folders");
    QTemporaryDir folder;
    const QString sub = folder.filePath(QStringLiteral("ro"));
    QVERIFY(QDir().mkpath(sub));
    const QString path = sub + QStringLiteral("/p.ini");
    WriteAll(path, "[S]\nk=old\n");
    ::chmod(path.toLocal8Bit().constData(), 0444);
    ::chmod(sub.toLocal8Bit().constData(), 0555);
    CIniFile file(path.toStdString());
    std::string error;
    // With both the file and its folder read-only, the write fails, reports the system's error
    // text and leaves the old content.
    QVERIFY(!file.WriteString("S", "k", "new", error));
    QCOMPARE(error, std::string("Permission denied"));
    QCOMPARE(ReadAll(path), std::string("[S]\nk=old\n"));
    // A writable file in a read-only folder is overwritten in place.
    ::chmod(path.toLocal8Bit().constData(), 0644);
    QVERIFY2(file.WriteString("S", "k", "new", error), error.c_str());
    QCOMPARE(ReadAll(path), std::string("[S]\nk=new\n"));
    ::chmod(sub.toLocal8Bit().constData(), 0755);
}

void CIniFileTest::projectFilePath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("expected");
    // An explicit folder is used, with or without a trailing slash.
    QTest::newRow("explicit folder") << "/data/projects"
                                     << "/work" << true << "/data/projects/My.ini";
    QTest::newRow("explicit folder with slash") << "/data/"
                                                << "/work" << true << "/data/My.ini";
    // With no folder given, the current folder is used when it is writable and is neither the root
    // nor the home folder itself. Otherwise the config folder is used, while a folder below home
    // is still accepted.
    QTest::newRow("current folder") << ""
                                    << "/work/scans" << true << "/work/scans/My.ini";
    QTest::newRow("current folder not writable") << ""
                                                 << "/opt/app" << false << "/home/ann/.config/K/My.ini";
    QTest::newRow("root folder") << ""
                                 << "/" << true << "/home/ann/.config/K/My.ini";
    QTest::newRow("home folder") << ""
                                 << "/home/ann" << true << "/home/ann/.config/K/My.ini";
    QTest::newRow("home folder with slash") << ""
                                            << "/home/ann/" << true << "/home/ann/.config/K/My.ini";
    QTest::newRow("below home") << ""
                                << "/home/ann/work" << true << "/home/ann/work/My.ini";
}

void CIniFileTest::projectFilePath()
{
    QFETCH(QString, folder);
    QFETCH(QString, current);
    QFETCH(bool, writable);
    QFETCH(QString, expected);
    ProjectPlaces places;
    places.fileName = "My.ini";
    places.folder = folder.toStdString();
    places.currentFolder = current.toStdString();
    places.currentFolderWritable = writable;
    places.homeFolder = "/home/ann";
    places.configFolder = "/home/ann/.config/K";
    QCOMPARE(QString::fromStdString(ProjectFilePath(places)), expected);
}

void CIniFileTest::storedFolders_data()
{
    QTest::addColumn<std::string>("content");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<qulonglong>("missing");
    QTest::addColumn<bool>("countValid");
    // Three keys numbered with three digits from 000.
    const std::string three = "Additional_Path_000=/a/\nAdditional_Path_001=/b/\nAdditional_Path_002=/c/\n";
    QTest::newRow("no file") << std::string() << QStringList() << 0ull << true;
    // Without a count no folder is read, even though path keys exist.
    QTest::newRow("no count") << "[AdditionalPaths]\n" + three << QStringList() << 0ull << true;
    QTest::newRow("count of 3") << "[AdditionalPaths]\nAdditional_Paths_Count=3\n" + three
                                << QStringList{"/a/", "/b/", "/c/"} << 0ull << true;
    // Keys numbered at or beyond the count are ignored.
    QTest::newRow("stale keys beyond the count")
        << "[AdditionalPaths]\nAdditional_Paths_Count=2\n" + three << QStringList{"/a/", "/b/"} << 0ull << true;
    // A counted key that is absent is skipped and counted as missing, not read as an empty folder.
    QTest::newRow("one missing") << std::string(
                                        "[AdditionalPaths]\nAdditional_Paths_Count=2\nAdditional_Path_000=/a/\n")
                                 << QStringList{"/a/"} << 1ull << true;
    // The count is not capped: 2000000000 with three keys present reads those three and counts the
    // other 1999999997 as missing.
    QTest::newRow("absurd count") << "[AdditionalPaths]\nAdditional_Paths_Count=2000000000\n" + three
                                  << QStringList{"/a/", "/b/", "/c/"} << 1999999997ull << true;
    // A negative or non-numeric count is marked invalid, yet the keys present are still read.
    QTest::newRow("negative count") << "[AdditionalPaths]\nAdditional_Paths_Count=-4\n" + three
                                    << QStringList{"/a/", "/b/", "/c/"} << 0ull << false;
    QTest::newRow("not a number") << "[AdditionalPaths]\nAdditional_Paths_Count=lots\n" + three
                                  << QStringList{"/a/", "/b/", "/c/"} << 0ull << false;
    // Below 1000 only the three-digit spelling counts, so "Additional_Path_1" and
    // "Additional_Path_0002" are ignored. Order in the file does not matter, and key 002 is
    // missing.
    QTest::newRow("keys out of order, odd spellings ignored")
        << std::string("[AdditionalPaths]\nAdditional_Path_001=/b/\nAdditional_Paths_Count=3\nAdditional_Path_1=/x/\n"
                       "Additional_Path_000=/a/\nAdditional_Path_0002=/y/\n")
        << QStringList{"/a/", "/b/"} << 1ull << true;
    // From 1000 on the number has four digits, so with a count of 1001 only key 1000 exists and
    // keys 000 to 999 are missing.
    QTest::newRow("four digits from 1000")
        << std::string("[AdditionalPaths]\nAdditional_Paths_Count=1001\nAdditional_Path_1000=/k/\n")
        << QStringList{"/k/"} << 1000ull << true;
}

void CIniFileTest::storedFolders()
{
    QFETCH(std::string, content);
    QFETCH(QStringList, folders);
    QFETCH(qulonglong, missing);
    QFETCH(bool, countValid);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("p.ini"));
    if (!content.empty())
        WriteAll(path, content);
    // The CIniFile is a temporary, so Read must take everything it needs during the call.
    const ProjectFolders::StoredFolders stored = ProjectFolders::Read(CIniFile(path.toStdString()));
    QStringList read;
    for (const std::string& f : stored.folders)
        read << QString::fromStdString(f);
    QCOMPARE(read, folders);
    QCOMPARE(qulonglong(stored.missingCount), missing);
    QCOMPARE(stored.countValid, countValid);
}

void CIniFileTest::writeFoldersKeepsStaleKeys()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("p.ini"));
    CIniFile file(path.toStdString());
    std::string error;
    // Writing one folder after three sets the count to 1 and rewrites key 000, leaving keys 001
    // and 002 in the file. Readers skip them because of the count.
    QVERIFY(ProjectFolders::Write(file, {"/a/", "/b/", "/c/"}, error));
    QVERIFY(ProjectFolders::Write(file, {"/z/"}, error));
    QCOMPARE(ReadAll(path), std::string("[AdditionalPaths]\nAdditional_Paths_Count=1\nAdditional_Path_000=/z/\n"
                                        "Additional_Path_001=/b/\nAdditional_Path_002=/c/\n"));
    // PathKey pads to three digits and uses more digits once the number needs them.
    QCOMPARE(ProjectFolders::PathKey(7), std::string("Additional_Path_007"));
    QCOMPARE(ProjectFolders::PathKey(1000), std::string("Additional_Path_1000"));
}

QTEST_GUILESS_MAIN(CIniFileTest)
#include "CIniFileTest.moc"
