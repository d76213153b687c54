/*
 * Tests the export controller. One duplicate of a three-file group is first deleted through the
 * engine. Export to .csv, .json or .html must then succeed, begin with the format's opening text,
 * and name every member's folder, the deleted one included. An unknown ending, or a target in a
 * folder that does not exist, must fail without creating the file, and only a failure carries an
 * error message.
 */
#include "tests/core/deletion/DeletionFixture.h"

#include "controllers/ExportController.h"

#include <QTest>

#include <fstream>
#include <sstream>

using deletion_test::Exists;
using deletion_test::ScannedTree;

namespace
{

// Reads the whole file in binary so the bytes are checked as written; a file that cannot be opened
// yields an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

Q_DECLARE_METATYPE(ExportStatus)

class ExportControllerTest : public QObject
{
    Q_OBJECT

private slots:
    // Each ending writes its format; every member's path goes in, the deleted one's too.
    void exportsToATemporaryFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("opening");
        QTest::newRow("csv") << "results.csv" << "";
        QTest::newRow("json") << "results.json" << "{";
        QTest::newRow("html") << "results.html" << "<";
    }
    void exportsToATemporaryFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, opening);
        ScannedTree t;
        for (const char* folder : {"a", "b", "c"})
            t.AddFile(folder, "photo.jpg", folder);
        t.FinishScan();
        t.ShowCategory(2, "photo.jpg");
        t.Check("photo.jpg", "b");
        DeletionEngine engine(t.index);
        t.Delete(engine, DeletionMode::SelectedGroup, "photo.jpg");
        ContentVerdictCache verdicts;
        const std::string target = t.Root() + "out/" + fileName.toStdString();
        // The out folder exists, so only the file's ending decides the outcome; the refusal test's
        // missing folder is never created.
        std::filesystem::create_directories(t.Root() + "out");

        const ExportOutcome outcome = ExportController(t.index, verdicts).Export(target);

        QCOMPARE(outcome.status, ExportStatus::Written);
        QVERIFY(outcome.error.empty());
        const std::string text = ReadAll(target);
        // rfind from position 0 only looks for a match at the very start, so this is a prefix
        // check.
        QVERIFY(text.rfind(opening.toStdString(), 0) == 0);
        for (const char* folder : {"a", "b", "c"})
            QVERIFY2(text.find(t.FolderKey(folder)) != std::string::npos, folder);
    }

    void refusesWhatItCannotWrite_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<ExportStatus>("status");
        QTest::newRow("no known ending") << "results.txt" << ExportStatus::UnknownFormat;
        QTest::newRow("no such folder") << "missing/results.csv" << ExportStatus::Failed;
    }
    void refusesWhatItCannotWrite()
    {
        QFETCH(QString, relativePath);
        QFETCH(ExportStatus, status);
        ScannedTree t;
        t.AddFile("a", "x.txt");
        t.AddFile("b", "x.txt");
        t.FinishScan();
        ContentVerdictCache verdicts;
        const std::string target = t.Root() + relativePath.toStdString();
        const ExportOutcome outcome = ExportController(t.index, verdicts).Export(target);
        QCOMPARE(outcome.status, status);
        // An unknown ending is refused with no error text; only a write failure explains itself.
        QCOMPARE(outcome.error.empty(), status != ExportStatus::Failed);
        QVERIFY(!Exists(target));
    }
};

QTEST_GUILESS_MAIN(ExportControllerTest)
#include "ExportControllerTest.moc"
