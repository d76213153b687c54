/*
 * Tests the scan controller against a temporary folder tree written fresh for each test. Folders
 * are started as rows, each scanned on a worker. The tests follow the rows through the RowChanged,
 * RootFilteredOut and RootEnded signals that RowWatch collects, and through the lines LineList
 * keeps. They check per-row counts and the summary Finish computes, that the index is emptied once
 * per opening, and that stopping waits for the stopped roots while events keep flowing. They also
 * check that exclusions, small files, missing or unreadable folders and the row limit each reach
 * the log.
 */
#include "controllers/ScanController.h"

#include "controllers/DirectScan.h"
#include "controllers/LogSink.h"
#include "controllers/ScanRowSink.h"
#include "project/ScanExclusions.h"
#include "scan/RootScanner.h"
#include "tests/app/controllers/ScanWorkerGate.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace
{

// Keeps every log line in the order written, so the tests can compare them one by one.
class LineList : public LogSink
{
public:
    void WriteLine(const QString& text) override { lines << text; }
    QStringList lines;
};

// What the rows of one controller showed last, and which ended.
struct RowWatch {
    struct Row {
        QString state;
        quint64 files = 0;
        quint64 bytes = 0;
        QList<quint64> filteredOut; // excluded folders, small files skipped, minimum size
    };

    explicit RowWatch(ScanController& controller)
    {
        // Each row keeps only the latest state and counts reported for it, which is what a
        // finished row shows.
        QObject::connect(&controller, &ScanController::RowChanged, &controller,
                         [this](quint64 rowId, qint32 state, quint64 files, quint64 bytes) {
                             Row& row = rows[rowId];
                             // The numeric state is turned into its label, such as COMPLETED, so
                             // rows compare against readable strings.
                             row.state = QString::fromLatin1(ScanStateLabel(state));
                             row.files = files;
                             row.bytes = bytes;
                         });
        QObject::connect(&controller, &ScanController::RootFilteredOut, &controller,
                         [this](quint64 rowId, quint64 folders, quint64 smallFiles, quint64 minimumSize) {
                             // The order folders, small files, minimum size matches the one
                             // Row::filteredOut documents.
                             rows[rowId].filteredOut = {folders, smallFiles, minimumSize};
                         });
        QObject::connect(&controller, &ScanController::RootEnded, &controller,
                         [this](quint64 rowId) { ended << rowId; });
    }

    QMap<quint64, Row> rows;
    QList<quint64> ended;
};

void WriteFile(const QString& path, const QByteArray& content)
{
    // Parent folders are made first, since QFile does not create them.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failing QVERIFY here returns from this helper only, not from the calling test.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

class ScanControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rootsScanIntoTheIndex_data();
    void rootsScanIntoTheIndex();
    void indexIsEmptiedOncePerOpening_data();
    void indexIsEmptiedOncePerOpening();
    void stoppingWaitsForTheStoppedRoots_data();
    void stoppingWaitsForTheStoppedRoots();
    void rootOutcomeReachesTheLog_data();
    void rootOutcomeReachesTheLog();

private:
    // The path is encoded in the file system's encoding and ends in '/', which is how folders
    // appear in the expected log lines.
    QByteArray Root(const QString& relative) const { return QFile::encodeName(tree->filePath(relative)) + '/'; }
    // Starts the folders as rows 0, 1, ... and returns their row ids.
    QList<quint64> StartRoots(ScanController& controller, const QStringList& folders) const;

    std::unique_ptr<QTemporaryDir> tree;
};

void ScanControllerTest::init()
{
    // Every test starts with no exclusion patterns, no minimum size and the automatic number of
    // folders in flight.
    StoreExclusions({}, 0);
    StoreFoldersInFlight(AutomaticFoldersInFlight);
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder.
    tree = std::make_unique<QTemporaryDir>();
    // x.txt twice with the same size (a group of two), y.txt and z.dat once, f.txt eight times.
    WriteFile(tree->filePath("a/x.txt"), "abc");
    WriteFile(tree->filePath("a/y.txt"), "hello");
    WriteFile(tree->filePath("b/x.txt"), "def");
    WriteFile(tree->filePath("b/sub/z.dat"), "z");
    for (int i = 0; i < 8; ++i)
        WriteFile(tree->filePath(QStringLiteral("many/r%1/f.txt").arg(i)), "1234");
}

void ScanControllerTest::cleanup()
{
    // The observer is removed so a gate from one test is never called during the next.
    ScanRowSink::SetReportObserver(nullptr);
    StoreExclusions({}, 0);
    // The locked folder gets its permissions back so the temporary folder can be removed; chmod's
    // result is ignored when the folder was never made.
    if (tree)
        ::chmod(QFile::encodeName(tree->filePath("locked/inner")).constData(), 0700);
}

QList<quint64> ScanControllerTest::StartRoots(ScanController& controller, const QStringList& folders) const
{
    QList<quint64> rowIds;
    for (const QString& folder : folders) {
        const quint64 rowId = controller.MakeRowId();
        // The row index is the number of rows started so far. A refused start returns an empty
        // list, which the caller's size check catches.
        if (!controller.StartRoot(static_cast<int>(rowIds.size()), Root(folder), rowId))
            return {};
        rowIds << rowId;
    }
    return rowIds;
}

void ScanControllerTest::rootsScanIntoTheIndex_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QList<quint64>>("filesPerRow");
    QTest::addColumn<QList<quint64>>("bytesPerRow");
    // groups, duplicates, bytes of the originals, bytes of all files
    QTest::addColumn<QList<quint64>>("summary");
    // For "a", x.txt (3 bytes) and y.txt (5) give 2 files, 8 bytes and two groups. Adding b brings
    // x.txt (3) and z.dat (1), 4 bytes; the two x.txt join one group, so 3 groups, 1 duplicate, 9
    // original bytes and 12 in all. The eight f.txt of 4 bytes make 1 group, 7 duplicates, 4 and
    // 32 bytes.
    QTest::newRow("one folder") << QStringList{"a"} << QList<quint64>{2} << QList<quint64>{8}
                                << QList<quint64>{2, 0, 8, 8};
    QTest::newRow("two folders share a name") << QStringList{"a", "b"} << QList<quint64>{2, 2}
                                              << QList<quint64>{8, 4} << QList<quint64>{3, 1, 9, 12};
    QTest::newRow("eight roots at once")
        << QStringList{"many/r0", "many/r1", "many/r2", "many/r3", "many/r4", "many/r5", "many/r6", "many/r7"}
        << QList<quint64>(8, 1) << QList<quint64>(8, 4) << QList<quint64>{1, 7, 4, 32};
    QTest::newRow("empty folder") << QStringList{"empty"} << QList<quint64>{0} << QList<quint64>{0}
                                  << QList<quint64>{0, 0, 0, 0};
}

void ScanControllerTest::rootsScanIntoTheIndex()
{
    QFETCH(QStringList, folders);
    QFETCH(QList<quint64>, filesPerRow);
    QFETCH(QList<quint64>, bytesPerRow);
    QFETCH(QList<quint64>, summary);
    // Made here rather than in init, so no other test's tree sees an empty folder.
    QVERIFY(QDir().mkpath(tree->filePath("empty")));

    ScanIndex index;
    LineList log;
    ScanController controller(index, log);
    RowWatch watch(controller);
    QSignalSpy finished(&controller, &ScanController::ScanFinished);
    const QList<quint64> rowIds = StartRoots(controller, folders);
    QCOMPARE(rowIds.size(), folders.size());
    // Workers end on their own threads, so the test polls for up to ten seconds until every row
    // has ended.
    QTRY_COMPARE_WITH_TIMEOUT(watch.ended.size(), folders.size(), 10000);

    for (int i = 0; i < rowIds.size(); ++i) {
        const RowWatch::Row& row = watch.rows.value(rowIds[i]);
        QCOMPARE(row.state, QStringLiteral("COMPLETED"));
        QCOMPARE(row.files, filesPerRow[i]);
        QCOMPARE(row.bytes, bytesPerRow[i]);
        QVERIFY(row.filteredOut.isEmpty());
    }
    QVERIFY(log.lines.isEmpty());

    const ScanSummary result = controller.Finish();
    QCOMPARE((QList<quint64>{result.groups, result.duplicates, result.originalBytes, result.allBytes}), summary);
    QCOMPARE(finished.count(), 1);
    // The ScanFinished signal carries the same four totals that Finish returned.
    const QList<QVariant> totals = finished.first();
    QCOMPARE(totals[0].toLongLong(), qint64(summary[0]));
    QCOMPARE(totals[1].toLongLong(), qint64(summary[1]));
    QCOMPARE(totals[2].toULongLong(), summary[2]);
    QCOMPARE(totals[3].toULongLong(), summary[3]);
    QVERIFY(controller.workers().AllWorkersDeletable());
}

void ScanControllerTest::indexIsEmptiedOncePerOpening_data()
{
    // What the second opening does: its folders scanned one after the other, then OK or Cancel.
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint64>("groupsAfter");
    // Before it, the index holds the scan of "many": one group.
    QTest::newRow("cancel before any scan keeps the results") << QStringList{} << false << quint64(1);
    QTest::newRow("OK without a scan empties the index") << QStringList{} << true << quint64(0);
    QTest::newRow("the first scan replaces the results") << QStringList{"a"} << false << quint64(2);
    QTest::newRow("a later scan adds to the first") << QStringList{"a", "b"} << true << quint64(3);
}

void ScanControllerTest::indexIsEmptiedOncePerOpening()
{
    QFETCH(QStringList, folders);
    QFETCH(bool, ok);
    QFETCH(quint64, groupsAfter);

    ScanIndex index;
    LineList log;
    // The index is filled before the second controller is made, as an earlier opening would leave
    // it.
    QCOMPARE(ScanFoldersDirectly(index, {Root("many").toStdString()}), 1);
    QCOMPARE(ComputeScanSummary(index.groups).groups, quint64(1));
    ScanController second(index, log);
    RowWatch watch(second);
    for (const QString& folder : folders) {
        const quint64 rowId = second.MakeRowId();
        // Each root is waited for before the next starts, so the count of ended rows equals this
        // row's index.
        QVERIFY(second.StartRoot(static_cast<int>(watch.ended.size()), Root(folder), rowId));
        QTRY_VERIFY_WITH_TIMEOUT(watch.ended.contains(rowId), 10000);
    }
    if (ok) {
        QCOMPARE(second.Finish().groups, groupsAfter);
    } else {
        // The cancel path stops everything and never calls Finish.
        second.StopAllAndWait();
        QCOMPARE(ComputeScanSummary(index.groups).groups, groupsAfter);
    }
}

void ScanControllerTest::stoppingWaitsForTheStoppedRoots_data()
{
    QTest::addColumn<bool>("stopAll");
    // Row 1 is stopped; with stopAll every row is.
    QTest::addColumn<QStringList>("endStates");
    QTest::newRow("one root") << false << QStringList{"COMPLETED", "FORCED STOP"};
    QTest::newRow("every root") << true << QStringList{"FORCED STOP", "FORCED STOP"};
}

void ScanControllerTest::stoppingWaitsForTheStoppedRoots()
{
    QFETCH(bool, stopAll);
    QFETCH(QStringList, endStates);
    ScanWorkerGate gate;
    // The gate holds each worker at its reports until released, so both roots stay unfinished
    // while stops are asked for.
    gate.HoldAll();
    ScanRowSink::SetReportObserver([&gate](std::uint64_t, std::int32_t state) { gate.Arrive(state); });

    ScanIndex index;
    LineList log;
    ScanController controller(index, log);
    // A failing check must not leave the workers held while the controller joins them.
    const auto releaseOnExit = qScopeGuard([&gate] { gate.Release(); });
    RowWatch watch(controller);
    const QList<quint64> rowIds = StartRoots(controller, {"a", "b"});
    QCOMPARE(rowIds.size(), 2);
    // Both workers must be held before stopping, otherwise a root could end before it is stopped.
    QTRY_COMPARE(gate.held(), 2);
    QVERIFY(watch.ended.isEmpty());

    // The held workers go on a moment after the wait has begun; the wait must keep events flowing meanwhile.
    bool waitingSeen = false;
    // This timer fires only if the wait processes events. It records that the wait is under way
    // and releases the held workers; without it they would never go on and the wait would not
    // return.
    QTimer::singleShot(100, &controller, [&] {
        waitingSeen = controller.IsWaiting();
        gate.Release();
    });
    if (stopAll)
        controller.StopAllAndWait();
    else
        controller.StopRootAndWait(rowIds[1]);
    QVERIFY(waitingSeen);
    QVERIFY(!controller.IsWaiting());
    // The stopped root's final state and end are out by the time the wait returns.
    QVERIFY(watch.ended.contains(rowIds[1]));
    QCOMPARE(watch.rows.value(rowIds[1]).state, endStates[1]);

    // The root that was not stopped may still be running when the wait returns, so it is waited
    // for separately.
    QTRY_COMPARE_WITH_TIMEOUT(watch.ended.size(), 2, 10000);
    QCOMPARE(watch.rows.value(rowIds[0]).state, endStates[0]);
    // Stopping a root that has ended changes nothing and does not wait.
    controller.StopRootAndWait(rowIds[0]);
    QCOMPARE(watch.ended.size(), 2);
    QVERIFY(log.lines.isEmpty());
}

void ScanControllerTest::rootOutcomeReachesTheLog_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("excludedPatterns");
    QTest::addColumn<int>("minimumFileSize");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("endState");
    // %1 stands for the tree's path.
    QTest::addColumn<QStringList>("lines");
    // excluded folders, small files skipped, minimum size; empty when nothing was left out
    QTest::addColumn<QList<quint64>>("filteredOut");

    // The pattern s*b matches b/sub, so that one folder is left out and the row still completes.
    QTest::newRow("excluded folder") << "b" << QStringList{"s*b"} << 0 << 0 << "COMPLETED"
                                     << QStringList{"Excluded folder: %1/b/sub/"} << QList<quint64>{1, 0, 0};
    // A minimum of 4 bytes skips x.txt (3 bytes) in a and keeps y.txt (5).
    QTest::newRow("small files") << "a" << QStringList{} << 4 << 0 << "COMPLETED"
                                 << QStringList{"1 files smaller than 4 bytes left out of %1/a/."}
                                 << QList<quint64>{0, 1, 4};
    QTest::newRow("vanished folder") << "vanished" << QStringList{} << 0 << 0 << "FINISHED [w/Errors]"
                                     << QStringList{"Could not scan %1/vanished/"} << QList<quint64>{};
    // A row index of MaxScanRows is refused by StartRoot: no worker starts, and only the log line
    // is left.
    QTest::newRow("row past the limit")
        << "a" << QStringList{} << 0 << int(MaxScanRows) << "NOT SCANNED"
        << QStringList{"Not scanned: %1/a/ (one scan takes at most 2,048 folders; delete rows and add it again in a "
                       "new scan)."}
        << QList<quint64>{};
    // Skipped when running as root, since root can read a folder whose mode is 0.
    if (::geteuid() != 0)
        QTest::newRow("unreadable folder") << "locked" << QStringList{} << 0 << 0 << "FINISHED [w/Errors]"
                                           << QStringList{"Could not open the folder %1/locked/inner/"}
                                           << QList<quint64>{};
}

void ScanControllerTest::rootOutcomeReachesTheLog()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, excludedPatterns);
    QFETCH(int, minimumFileSize);
    QFETCH(int, row);
    QFETCH(QString, endState);
    QFETCH(QStringList, lines);
    QFETCH(QList<quint64>, filteredOut);
    // The locked folder is made for every row, but only the last row scans it; mode 0 makes inner
    // unreadable.
    WriteFile(tree->filePath("locked/inner/secret.txt"), "s");
    QVERIFY(::chmod(QFile::encodeName(tree->filePath("locked/inner")).constData(), 0) == 0);
    StoreExclusions(excludedPatterns, minimumFileSize);

    ScanIndex index;
    LineList log;
    ScanController controller(index, log);
    RowWatch watch(controller);
    const quint64 rowId = controller.MakeRowId();
    const bool started = controller.StartRoot(row, Root(folder), rowId);
    // Only the row past the limit is refused.
    QCOMPARE(started, endState != QLatin1String("NOT SCANNED"));
    if (started) {
        QTRY_COMPARE_WITH_TIMEOUT(watch.ended.size(), 1, 10000);
        QCOMPARE(watch.rows.value(rowId).state, endState);
        QCOMPARE(watch.rows.value(rowId).filteredOut, filteredOut);
    } else {
        QCOMPARE(controller.workers().size(), std::size_t(0));
    }
    // Each expected line starts one line of the log (the reason after a failure's path is the system's words).
    QCOMPARE(log.lines.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(log.lines[i].startsWith(lines[i].arg(tree->path())), qPrintable(log.lines[i]));
}

QTEST_GUILESS_MAIN(ScanControllerTest)
#include "ScanControllerTest.moc"
