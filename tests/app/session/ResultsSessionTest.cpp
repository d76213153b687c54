/*
 * Tests ResultsSession, which owns or borrows a ScanIndex and keeps the selection state around it.
 * That state covers the shown category, a remembered group row per category and the last category
 * and group reports. It also derives figures from the index's groups: per-category counts, what is
 * left after deletions and scan totals. Every test starts from the index FillResults builds in
 * init. Signals are watched with QSignalSpy to check that resets, recounts and stored totals are
 * announced exactly once.
 */
#include "session/ResultsSession.h"

#include "scan/CategoryTable.h"
#include "tests/core/report/ResultsFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <string>
#include <vector>

using results_fixture::AddIndexedFile;

namespace
{

// Indexes into index.categories; FiguresOfCategory(Music) reporting the name "Music" shows they
// match the slots AssignCategoryNames fills.
constexpr int Music = 3;
constexpr int Graphics = 2;

// Music: a.mp3 three times (100 bytes each), b.mp3 twice (10 bytes); Graphics: p.jpg twice (7 bytes) and a
// single q.jpg.
void FillResults(ScanIndex& index)
{
    // Clearing first makes the fill independent of whatever the session's index held before.
    ClearIndex(index);
    AssignCategoryNames(index.categories);
    // Same name in different folders lands in one group, so each name below is one duplicate
    // group.
    AddIndexedFile(index, "/x/", "a.mp3", 100, 2000);
    AddIndexedFile(index, "/y/", "a.mp3", 100, 2001);
    AddIndexedFile(index, "/z/", "a.mp3", 100, 2002);
    AddIndexedFile(index, "/x/", "b.mp3", 10, 2000);
    AddIndexedFile(index, "/y/", "b.mp3", 10, 2001);
    AddIndexedFile(index, "/x/", "p.jpg", 7, 2000);
    AddIndexedFile(index, "/y/", "p.jpg", 7, 2001);
    AddIndexedFile(index, "/x/", "q.jpg", 7, 2000);
}

// As a deletion leaves a member: marked, counted and its bytes gone.
void MarkDeleted(DuplicateGroup& group, std::size_t member, std::uint64_t size)
{
    group.members[member].SetDeleted(true);
    ++group.deletedCount;
    group.deletedSize += size;
}

} // namespace

// Each slot runs against a fresh session because init rebuilds it before every test function and
// data row.
class ResultsSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void repeatedReportsAreIgnored_data();
    void repeatedReportsAreIgnored();
    void newResultsForgetTheSelection();
    void groupToShow_data();
    void groupToShow();
    void rememberedGroupRowStaysInsideTheTable();
    void categoryFiguresCountOnlyWhatIsLeft();
    void recountAfterDeletionDerivesEveryFigureAgain();
    void storedTotalsAreKeptAndAnnounced();
    void sharedIndexIsTheOneServed();

private:
    // Held by pointer so init can replace the whole session, dropping signals, remembered rows and
    // reports from the previous test.
    std::unique_ptr<ResultsSession> session;
};

void ResultsSessionTest::init()
{
    // The default-constructed session owns its index; sharedIndexIsTheOneServed covers the
    // borrowing constructor.
    session = std::make_unique<ResultsSession>();
    FillResults(session->index());
}

// A step: 'c' reports a category row, 'g' a group row, 'f' forgets both; the value reported and whether the
// session takes it as new.
struct ReportStep {
    // One of 'c', 'g' or 'f'; any other value would also run ForgetReports.
    char kind;
    // Ignored for 'f' steps.
    int report;
    bool accepted;
};
// Lets the vector of steps be a QTest data column.
Q_DECLARE_METATYPE(std::vector<ReportStep>)

void ResultsSessionTest::repeatedReportsAreIgnored_data()
{
    QTest::addColumn<std::vector<ReportStep>>("steps");
    QTest::newRow("same category twice") << std::vector<ReportStep>{{'c', 3, true}, {'c', 3, false}, {'c', 2, true}};
    QTest::newRow("same group twice") << std::vector<ReportStep>{{'g', 1, true}, {'g', 1, false}, {'g', 0, true}};
    // The group list is refilled after any category report, even an ignored one: its row counts as new again.
    QTest::newRow("category report clears the group's")
        << std::vector<ReportStep>{{'c', 3, true}, {'g', 1, true}, {'c', 3, false}, {'g', 1, true}};
    QTest::newRow("forgotten reports count again")
        << std::vector<ReportStep>{{'c', 3, true}, {'g', 1, true}, {'f', 0, true}, {'c', 3, true}, {'g', 1, true}};
    // The session starts as if -1 had already been reported for both, so a first report of -1 is
    // refused.
    QTest::newRow("the first report of -1 is a repeat") << std::vector<ReportStep>{{'c', -1, false}, {'g', -1, false}};
}

void ResultsSessionTest::repeatedReportsAreIgnored()
{
    QFETCH(std::vector<ReportStep>, steps);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ReportStep& step = steps[i];
        // Forget steps have no result of their own, so they are expected with accepted = true.
        bool accepted = true;
        if (step.kind == 'c')
            accepted = session->AcceptCategoryReport(step.report);
        else if (step.kind == 'g')
            accepted = session->AcceptGroupReport(step.report);
        else
            session->ForgetReports();
        // The step index in the message pinpoints which report in the sequence disagreed.
        QVERIFY2(accepted == step.accepted, qPrintable(QStringLiteral("step %1").arg(i)));
    }
}

void ResultsSessionTest::newResultsForgetTheSelection()
{
    ScanIndex& index = session->index();
    session->SetShownCategory(Music);
    session->RememberGroupRow(Music, 1);
    session->RememberGroupRow(Graphics, 4);
    QVERIFY(session->AcceptCategoryReport(Music));
    QVERIFY(session->AcceptGroupReport(1));
    // A value no recount could give, so the checks below prove ResetForNewResults derived the
    // counts again.
    index.categories[Music].duplicateCount = 99;
    index.categories[Graphics].duplicateCount = 99;

    QSignalSpy reset(session.get(), &ResultsSession::ResultsReset);
    QSignalSpy shown(session.get(), &ResultsSession::ShownCategoryChanged);
    session->ResetForNewResults();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(shown.count(), 1);
    // The signal carries the new shown category, -1 meaning none.
    QCOMPARE(shown.at(0).at(0).toInt(), -1);
    QCOMPARE(session->shownCategory(), -1);
    // A row remembered from the previous results would name an unrelated group in the new ones.
    QCOMPARE(session->RememberedGroupRow(Music), 0);
    QCOMPARE(session->RememberedGroupRow(Graphics), 0);
    // The counts come from the groups again: the duplicates beside each original.
    QCOMPARE(index.categories[Music].duplicateCount, 3);
    // Music: a.mp3 has 3 members and b.mp3 has 2, giving 2 + 1 = 3. Graphics: p.jpg gives 1 and
    // the single q.jpg adds none.
    QCOMPARE(index.categories[Graphics].duplicateCount, 1);
    // The same reports are new again.
    QVERIFY(session->AcceptCategoryReport(Music));
    QVERIFY(session->AcceptGroupReport(1));
}

void ResultsSessionTest::groupToShow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("erase");
    QTest::addColumn<bool>("shown");
    QTest::newRow("its own category") << "a.mp3" << Music << false << true;
    QTest::newRow("another category") << "a.mp3" << Graphics << false << false;
    QTest::newRow("left the index") << "a.mp3" << Music << true << false;
    // An empty name stands for no selected group row.
    QTest::newRow("no row selected") << "" << Music << false << false;
    QTest::newRow("unknown name") << "c.mp3" << Music << false << false;
    // Both out-of-range categories must give null rather than indexing outside the category table.
    QTest::newRow("category below the table") << "a.mp3" << -1 << false << false;
    QTest::newRow("category past the table") << "a.mp3" << CategoryTableSize << false << false;
}

void ResultsSessionTest::groupToShow()
{
    QFETCH(QString, name);
    QFETCH(int, category);
    QFETCH(bool, erase);
    QFETCH(bool, shown);
    // Removing the group from the index checks that GroupToShow looks the name up afresh rather
    // than trusting the caller.
    if (erase)
        session->index().groups.Erase(name.toStdString());
    const DuplicateGroup* group = session->GroupToShow(name.toStdString(), category);
    QCOMPARE(group != nullptr, shown);
    if (group != nullptr)
        QCOMPARE(std::string(group->key), name.toStdString());
}

void ResultsSessionTest::rememberedGroupRowStaysInsideTheTable()
{
    session->RememberGroupRow(Music, 2);
    QCOMPARE(session->RememberedGroupRow(Music), 2);
    // The remembered row is stored in the category's own selectedRow field, not in the session.
    QCOMPARE(session->index().categories[Music].selectedRow, 2);
    // An out-of-range category neither stores the row nor reads outside the table; reading it back
    // gives 0.
    for (int outside : {-1, CategoryTableSize}) {
        session->RememberGroupRow(outside, 5);
        QCOMPARE(session->RememberedGroupRow(outside), 0);
    }
}

void ResultsSessionTest::categoryFiguresCountOnlyWhatIsLeft()
{
    ScanIndex& index = session->index();
    // Deleting one b.mp3 member leaves that group with a single file, so it no longer counts as
    // duplicates.
    MarkDeleted(*index.groups.Find("b.mp3"), 1, 10);
    const std::optional<ResultsSession::CategoryView> music = session->FiguresOfCategory(Music);
    QVERIFY(music.has_value());
    QCOMPARE(music->name, std::string("Music"));
    // The table keeps the scan's counts until a recount; what is left leaves b.mp3 without a duplicate.
    // The scan counted every member of a group each time it grew past one (2 + 3 + 2), with the size of each.
    QCOMPARE(music->tableDuplicates, std::int64_t(7));
    // 210 matches one file's size for each file added past a group's first: 100 + 100 + 10.
    QCOMPARE(music->tableBytes, std::uint64_t(210));
    // Only a.mp3 still has more than one member left.
    QCOMPARE(music->left.groups, 1);
    QCOMPARE(music->left.duplicates, 2);
    QCOMPARE(music->left.bytes, std::uint64_t(300));
    // The three remaining a.mp3 files are 300 bytes; keeping one original frees 300 - 100 = 200.
    QCOMPARE(music->left.spaceToFree, std::uint64_t(200));
    QCOMPARE(QString::fromStdString(music->StatusLine()),
             QStringLiteral("Music :: Original Files: 1. Duplicates 2. Duplicate Sizes: 300 Bytes. "
                            "Space to Free: 200 Bytes."));
    QVERIFY(session->CategoryHasDuplicatesLeft(Music));

    // p.jpg drops to one member and q.jpg never had two, so Graphics is left with no duplicate
    // group.
    MarkDeleted(*index.groups.Find("p.jpg"), 1, 7);
    QVERIFY(!session->CategoryHasDuplicatesLeft(Graphics));
    QCOMPARE(session->FiguresOfCategory(Graphics)->left.groups, 0);
    // Out-of-range categories give no figures instead of a view of a nonexistent slot.
    QVERIFY(!session->FiguresOfCategory(-1).has_value());
    QVERIFY(!session->FiguresOfCategory(CategoryTableSize).has_value());
}

void ResultsSessionTest::recountAfterDeletionDerivesEveryFigureAgain()
{
    ScanIndex& index = session->index();
    // Arbitrary totals stored first; RecountAfterDeletion must replace all four rather than adjust
    // them.
    session->StoreScanTotals({3, 4, 117, 341});
    DuplicateGroup& a = *index.groups.Find("a.mp3");
    a.members[1].SetChecked(true);
    a.members[2].SetChecked(true);
    a.checkedCount = 2;
    // The category counter is set by hand to match the two checks, as the check commands would
    // leave it.
    index.categories[Music].checkedCount = 2;
    // The deletion removed one of the two checked files.
    MarkDeleted(a, 2, 100);
    // Leaves p.jpg with one member, so Graphics loses its only duplicate.
    MarkDeleted(*index.groups.Find("p.jpg"), 1, 7);

    QSignalSpy recounted(session.get(), &ResultsSession::TotalsRecounted);
    QSignalSpy stored(session.get(), &ResultsSession::TotalsStored);
    session->RecountAfterDeletion();
    // A recount announces itself with TotalsRecounted only, never with TotalsStored.
    QCOMPARE(stored.count(), 0);
    QCOMPARE(recounted.count(), 1);
    // Every group counts its original; duplicates left: one a.mp3 and one b.mp3.
    const ResultsSession::ScanTotals expected{4, 2, 100 + 10 + 7 + 7, 200 + 20 + 7 + 7};
    QCOMPARE(session->scanTotals(), expected);
    QCOMPARE(recounted.at(0).at(0).value<ResultsSession::ScanTotals>(), expected);
    // The deleted member was one of the two checked, so the group drops to one check and the
    // category follows.
    QCOMPARE(a.checkedCount, 1);
    QCOMPARE(session->CategoryCheckedCount(Music), 1);
    QCOMPARE(index.categories[Music].duplicateCount, 2);
    // Graphics was 1 from p.jpg; with p.jpg down to one file nothing is left to count.
    QCOMPARE(index.categories[Graphics].duplicateCount, 0);

    // Zeroes the per-category check counters; the out-of-range read below still answers 0 without
    // touching the table.
    session->ClearCheckCounters();
    QCOMPARE(session->CategoryCheckedCount(Music), 0);
    QCOMPARE(session->CategoryCheckedCount(CategoryTableSize), 0);
}

void ResultsSessionTest::storedTotalsAreKeptAndAnnounced()
{
    QSignalSpy stored(session.get(), &ResultsSession::TotalsStored);
    const ResultsSession::ScanTotals totals{4, 8, 13, 44};
    session->StoreScanTotals(totals);
    QCOMPARE(stored.count(), 1);
    QCOMPARE(stored.at(0).at(0).value<ResultsSession::ScanTotals>(), totals);
    QCOMPARE(session->scanTotals(), totals);
}

// A session built over an external index must serve that very object, not a copy, and leave the
// default session's index untouched.
void ResultsSessionTest::sharedIndexIsTheOneServed()
{
    ScanIndex shared;
    ClearIndex(shared);
    AssignCategoryNames(shared.categories);
    AddIndexedFile(shared, "/x/", "k.mp3", 1, 2000);
    AddIndexedFile(shared, "/y/", "k.mp3", 1, 2001);
    ResultsSession over(shared);
    QCOMPARE(&over.index(), &shared);
    QVERIFY(over.GroupToShow("k.mp3", Music) != nullptr);
    // k.mp3 exists only in the shared index, so the fixture-filled session must not find it.
    QVERIFY(session->GroupToShow("k.mp3", Music) == nullptr);
}

QTEST_GUILESS_MAIN(ResultsSessionTest)
#include "ResultsSessionTest.moc"
