#include "deletion/TrashFileRemover.h"

#include "ScannedFolderAt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TrashFileRemoverTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        dataHome = std::make_unique<QTemporaryDir>();
        folder = std::make_unique<QTemporaryDir>();
        // The Trash of the user's own data folder, on the same file system as the files.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome->path()));
    }

    // A file moved to the Trash can be restored whole from it, as a file manager would.
    void trashedFileComesBackWhole()
    {
        const QString path = folder->filePath("report.txt");
        QByteArray content(100'000, 'x');
        content.append("end");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        TrashFileRemover remover;
        QCOMPARE(remover.RemovedLinePrefix(), std::string_view("Moved to Trash: "));
        const std::string folderKey = QFile::encodeName(folder->path() + "/").toStdString();
        platform::FileStatus status;
        QVERIFY(!remover.Probe(deletion_test::ScannedAt(folderKey), "report.txt", platform::FollowLinks::No, status));
        QCOMPARE(status.size, std::uint64_t(content.size()));
        QVERIFY(!remover.Remove(deletion_test::ScannedAt(folderKey), "report.txt"));
        QVERIFY(!QFile::exists(path));

        // The Trash holds the file and where it came from.
        QDirIterator infos(dataHome->filePath("Trash/info"), {"*.trashinfo"});
        QVERIFY(infos.hasNext());
        const QString info = infos.next();
        QSettings trashInfo(info, QSettings::IniFormat);
        QCOMPARE(QUrl::fromPercentEncoding(trashInfo.value("Trash Info/Path").toByteArray()), path);
        const QString trashed = dataHome->filePath("Trash/files/" + QFileInfo(info).completeBaseName());
        QVERIFY(QFile::rename(trashed, path));
        QFile restored(path);
        QVERIFY(restored.open(QIODevice::ReadOnly));
        QCOMPARE(restored.readAll(), content);
    }

    // What cannot be trashed stays where it is, with the reason.
    void whatCannotBeTrashedStays()
    {
        TrashFileRemover remover;
        const std::string folderKey = QFile::encodeName(folder->path() + "/").toStdString();
        // Bytes that are not UTF-8 cannot be named exactly through the Trash's paths: refused, not guessed.
        const std::string odd = "caf\xE9.txt";
        {
            QFile file(QFile::decodeName(QByteArray::fromStdString(folderKey + odd)));
            const std::string full = folderKey + odd;
            FILE* raw = std::fopen(full.c_str(), "w");
            QVERIFY(raw != nullptr);
            std::fclose(raw);
        }
        const std::error_code refused = remover.Remove(deletion_test::ScannedAt(folderKey), odd);
        QVERIFY(refused);
        struct stat buffer {
        };
        QCOMPARE(::stat((folderKey + odd).c_str(), &buffer), 0);

        QVERIFY(remover.Remove(deletion_test::ScannedAt(folderKey), "missing.txt"));
        QVERIFY(remover.Remove(deletion_test::ScannedAt(folderKey), "../escape.txt"));
        QVERIFY(QDir(dataHome->filePath("Trash/files")).isEmpty());
    }

private:
    std::unique_ptr<QTemporaryDir> dataHome;
    std::unique_ptr<QTemporaryDir> folder;
};

QTEST_GUILESS_MAIN(TrashFileRemoverTest)
#include "TrashFileRemoverTest.moc"
