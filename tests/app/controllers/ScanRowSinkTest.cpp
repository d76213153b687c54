/*
 * Tests ScanRowSink, where scan workers leave row reports and ended rows for the window to take.
 * Only the latest report per row is kept, and one ReportsPending signal announces pending reports
 * until they are taken. A closed sink refuses updates. With eight threads reporting at once, each
 * row's last report survives while the window is woken far less often than reports arrive.
 */
#include "controllers/ScanRowSink.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

class ScanRowSinkTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsLatestReportPerRow();
    void manyWorkersNeverLoseTheirLastReport();
    void closedSinkRefuses();
};

void ScanRowSinkTest::keepsLatestReportPerRow()
{
    ScanRowSink sink;
    QSignalSpy pending(&sink, &ScanRowSink::ReportsPending);
    // UpdateRow returns true for as long as the sink is open.
    QVERIFY(sink.UpdateRow(7, 2, 0, 0));
    QVERIFY(sink.UpdateRow(9, 3, 1, 10));
    QVERIFY(sink.UpdateRow(7, 6, 5, 50));
    sink.WorkerEnded(9);
    // One signal until the window has taken what is there.
    QCOMPARE(pending.count(), 1);
    const std::vector<ScanRowSink::Report> reports = sink.TakeReports();
    // Row 7's two reports collapse into its latest one: state 6 and 5 files.
    QCOMPARE(reports.size(), std::size_t(2));
    QCOMPARE(reports[0].rowId, std::uint64_t(7));
    QCOMPARE(reports[0].state, 6);
    QCOMPARE(reports[0].filesFound, std::uint64_t(5));
    QCOMPARE(reports[1].rowId, std::uint64_t(9));
    QCOMPARE(sink.TakeEndedRows(), std::vector<std::uint64_t>{9});
    QVERIFY(sink.TakeReports().empty());
    QVERIFY(sink.UpdateRow(7, 17, 6, 60));
    QCOMPARE(pending.count(), 2);
}

void ScanRowSinkTest::manyWorkersNeverLoseTheirLastReport()
{
    // Eight workers report as fast as they can while the window takes reports; whatever the interleaving, the
    // last state each row shows is its worker's last report, and the window is woken far less often than
    // reports come.
    ScanRowSink sink;
    std::atomic<int> wakeups{0};
    connect(
        &sink, &ScanRowSink::ReportsPending, &sink, [&wakeups] { ++wakeups; }, Qt::DirectConnection);
    constexpr int Workers = 8;
    constexpr std::uint64_t ReportsEach = 20000;
    std::atomic<int> running{Workers};
    std::vector<std::thread> workers;
    for (int w = 0; w < Workers; ++w) {
        workers.emplace_back([&sink, &running, w] {
            for (std::uint64_t i = 1; i <= ReportsEach; ++i)
                sink.UpdateRow(static_cast<std::uint64_t>(w), i == ReportsEach ? 17 : 6, i, i * 10);
            sink.WorkerEnded(static_cast<std::uint64_t>(w));
            --running;
        });
    }
    std::map<std::uint64_t, ScanRowSink::Report> shown;
    std::vector<std::uint64_t> ended;
    std::uint64_t takes = 0;
    const auto take = [&] {
        for (const ScanRowSink::Report& report : sink.TakeReports()) {
            // A row's file count never goes backwards, so a later take never brings back an older
            // report.
            QVERIFY(report.filesFound >= shown[report.rowId].filesFound);
            shown[report.rowId] = report;
        }
        for (const std::uint64_t row : sink.TakeEndedRows())
            ended.push_back(row);
        ++takes;
    };
    while (running > 0)
        take();
    for (std::thread& worker : workers)
        worker.join();
    // One final take after the joins collects whatever the workers left after the loop's last
    // take.
    take();
    QCOMPARE(shown.size(), std::size_t(Workers));
    for (const auto& [row, report] : shown) {
        QCOMPARE(report.state, 17);
        QCOMPARE(report.filesFound, ReportsEach);
        QCOMPARE(report.totalBytes, ReportsEach * 10);
    }
    QCOMPARE(ended.size(), std::size_t(Workers));
    // The bound allows at most two wake-ups per take plus one per worker.
    QVERIFY2(static_cast<std::uint64_t>(wakeups.load()) <= takes * 2 + Workers,
             qPrintable(QStringLiteral("%1 signals for %2 takes").arg(wakeups.load()).arg(takes)));
}

void ScanRowSinkTest::closedSinkRefuses()
{
    ScanRowSink sink;
    sink.Close();
    QVERIFY(!sink.UpdateRow(1, 6, 1, 1));
    QVERIFY(sink.TakeReports().empty());
}

QTEST_GUILESS_MAIN(ScanRowSinkTest)
#include "ScanRowSinkTest.moc"
