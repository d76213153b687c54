/*
 * Tests the deletion controller against real files in a scanned temporary tree. ScriptedPrompts
 * answers the controller's questions with fixed replies and records each question it is asked.
 * Each mode runs once and is checked against the confirmation it asked for, the signals it
 * emitted, the summary from LastRun, the log and what is left on disk. Refusals and empty
 * selections must run nothing, and a stop request must end the run after the file in hand.
 */
#include "tests/core/deletion/DeletionFixture.h"

#include "controllers/DeletionController.h"

#include <QSignalSpy>
#include <QTest>

using deletion_test::Exists;
using deletion_test::FilesUnder;
using deletion_test::ScannedTree;

namespace
{

// The category the groups are shown under; each run's summary must name this one alone in
// categoriesTouched.
constexpr int Graphics = 2;

// Fixed answers, and what was asked.
class ScriptedPrompts : public DeletionPrompts
{
public:
    bool ConfirmDeletion(DeletionMode mode, int count) override
    {
        // The mode is kept as an int so the recorded pairs compare directly with a literal vector
        // of int pairs.
        confirmations.emplace_back(static_cast<int>(mode), count);
        return confirm;
    }
    bool OfferNewScan() override
    {
        ++newScanOffers;
        return newScan;
    }
    void ShowProgress(std::size_t done, std::size_t expected, std::string_view) override
    {
        ++progressShown;
        lastDone = done;
        lastExpected = expected;
    }
    // With stopAfter at 0 the && skips the count, so stop is never asked for. Otherwise the answer
    // turns true on the stopAfter-th question: with 4 it gives false three times, then true.
    bool StopRequested() override { return stopAfter > 0 && ++stopQuestions >= stopAfter; }
    void EndProgress() override { ++progressEnded; }

    bool confirm = true, newScan = false;
    std::size_t stopAfter = 0;
    std::vector<std::pair<int, int>> confirmations;
    int newScanOffers = 0, progressShown = 0, progressEnded = 0;
    std::size_t lastDone = 0, lastExpected = 0, stopQuestions = 0;
};

// photo.jpg in a/ (original), b/, c/; view.jpg in a/ and b/; the duplicates of photo.jpg in b/ and the one of
// view.jpg checked; photo.jpg selected.
void MakeTree(ScannedTree& t)
{
    for (const char* folder : {"a", "b", "c"})
        t.AddFile(folder, "photo.jpg", folder);
    t.AddFile("a", "view.jpg");
    t.AddFile("b", "view.jpg");
    t.FinishScan();
    t.ShowCategory(Graphics, "photo.jpg");
    t.Check("photo.jpg", "b");
    t.Check("view.jpg", "b");
}

} // namespace

Q_DECLARE_METATYPE(DeletionMode)

class DeletionControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void runOverARealTree_data()
    {
        QTest::addColumn<DeletionMode>("mode");
        QTest::addColumn<int>("confirmedCount");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("finished");
        QTest::addColumn<bool>("noDuplicatesLeft");
        // Selected group deletes only the checked b/photo.jpg. All checked also deletes
        // b/view.jpg, which leaves view.jpg with just its original, so it counts as finished. All
        // duplicates removes every non-original, three files, finishing both groups.
        QTest::newRow("selected group") << DeletionMode::SelectedGroup << 1 << QStringList{"b/photo.jpg"}
                                        << QStringList{} << false;
        QTest::newRow("all checked") << DeletionMode::AllChecked << 2
                                     << QStringList{"b/photo.jpg", "b/view.jpg"} << QStringList{"view.jpg"} << false;
        QTest::newRow("all duplicates") << DeletionMode::AllDuplicates << 3
                                        << QStringList{"b/photo.jpg", "c/photo.jpg", "b/view.jpg"}
                                        << QStringList{"photo.jpg", "view.jpg"} << true;
    }
    void runOverARealTree()
    {
        QFETCH(DeletionMode, mode);
        QFETCH(int, confirmedCount);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, finished);
        QFETCH(bool, noDuplicatesLeft);
        ScannedTree t;
        MakeTree(t);
        ContentVerdictCache verdicts;
        ScriptedPrompts prompts;
        DeletionController controller(t.index, verdicts, prompts);
        controller.SetLog(&t.log);
        QSignalSpy finishedSpy(&controller, &DeletionController::DeletionFinished);
        QSignalSpy restartRow(&controller, &DeletionController::RestartRowWanted);

        switch (mode) {
        case DeletionMode::SelectedGroup:
            controller.DeleteSelected(t.SelectedName());
            break;
        case DeletionMode::AllChecked:
            controller.DeleteAllSelected(t.SelectedName());
            break;
        case DeletionMode::AllDuplicates:
            controller.DeleteAllDuplicates(t.SelectedName());
            break;
        }

        // Exactly one question is asked per run, with the mode and the number of files that mode
        // would delete.
        QCOMPARE(prompts.confirmations, (std::vector<std::pair<int, int>>{{static_cast<int>(mode), confirmedCount}}));
        QCOMPARE(finishedSpy.count(), 1);
        // Only the all-duplicates run asks for the row restart and offers a new scan; newScan
        // stays false, so no scan follows.
        QCOMPARE(restartRow.count(), mode == DeletionMode::AllDuplicates ? 1 : 0);
        QCOMPARE(prompts.newScanOffers, mode == DeletionMode::AllDuplicates ? 1 : 0);
        const DeletionRunSummary& run = controller.LastRun();
        QCOMPARE(run.status, DeletionRunStatus::Ran);
        QCOMPARE(run.deleted, static_cast<std::size_t>(gone.size()));
        // The counts are unsigned, so a zero sum proves each of the three is zero.
        QCOMPARE(run.failed + run.keptSafe + run.missing, std::size_t(0));
        QVERIFY(!run.cancelled);
        QCOMPARE(run.selectedGroup, std::string("photo.jpg"));
        // The summary's line count must match what actually reached the log.
        QCOMPARE(run.linesWritten, t.log.Count());
        QCOMPARE(run.categoriesTouched, std::vector<std::int32_t>{Graphics});
        QCOMPARE(run.noDuplicatesLeft, noDuplicatesLeft);
        std::vector<std::string> finishedGroups;
        for (const QString& name : finished)
            finishedGroups.push_back(name.toStdString());
        QCOMPARE(run.finishedGroups, finishedGroups);
        // The disk: what the summary names is gone, the originals and the rest stay.
        for (const QString& file : gone)
            QVERIFY2(!Exists(t.Root() + file.toStdString()), qPrintable(file));
        QVERIFY(Exists(t.PathOf("a", "photo.jpg")));
        QVERIFY(Exists(t.PathOf("a", "view.jpg")));
        // Five files were written, so what remains is five less the deleted ones.
        QCOMPARE(FilesUnder(t.Root()).size(), std::size_t(5) - static_cast<std::size_t>(gone.size()));
    }

    // A refused confirmation, nothing checked or no group selected: nothing is run, nothing is finished.
    void nothingRunsWithoutAYes_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("checkSome");
        QTest::addColumn<bool>("selectGroup");
        QTest::addColumn<int>("questions");
        // Only the refused row asks anything, once per call; with nothing checked or no group
        // selected there is nothing to confirm.
        QTest::newRow("no") << false << true << true << 1;
        QTest::newRow("nothing checked") << true << false << true << 0;
        QTest::newRow("no group selected") << true << true << false << 0;
    }
    void nothingRunsWithoutAYes()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, checkSome);
        QFETCH(bool, selectGroup);
        QFETCH(int, questions);
        ScannedTree t;
        for (const char* folder : {"a", "b"})
            t.AddFile(folder, "photo.jpg", folder);
        t.FinishScan();
        t.ShowCategory(Graphics, selectGroup ? "photo.jpg" : "");
        if (checkSome)
            t.Check("photo.jpg", "b");
        ContentVerdictCache verdicts;
        ScriptedPrompts prompts;
        prompts.confirm = confirm;
        DeletionController controller(t.index, verdicts, prompts);
        QSignalSpy finishedSpy(&controller, &DeletionController::DeletionFinished);
        controller.DeleteSelected(t.SelectedName());
        controller.DeleteAllSelected(t.SelectedName());
        // Both DeleteSelected and DeleteAllSelected ran, and each asks at most once, hence twice
        // the row's count.
        QCOMPARE(static_cast<int>(prompts.confirmations.size()), 2 * questions);
        QCOMPARE(finishedSpy.count(), 0);
        QCOMPARE(FilesUnder(t.Root()).size(), std::size_t(2));
        // The action is enabled only when a group is selected and something in it is checked.
        QCOMPARE(controller.DeleteSelectedEnabled(t.SelectedName()), checkSome && selectGroup);
    }

    // A long run shows its progress and stops after the file at which it was asked to.
    void stopAfterTheCurrentFile()
    {
        ScannedTree t;
        // Twelve copies with the same content form one group: one original and eleven duplicates,
        // which is the expected progress total below.
        for (int i = 0; i < 12; ++i)
            t.AddFile("f" + std::to_string(i), "photo.jpg", "x");
        t.FinishScan();
        t.ShowCategory(Graphics, "photo.jpg");
        ContentVerdictCache verdicts;
        ScriptedPrompts prompts;
        prompts.stopAfter = 4;
        DeletionController controller(t.index, verdicts, prompts);
        controller.SetProgressDelay(0);
        controller.DeleteAllDuplicates(t.SelectedName());
        const DeletionRunSummary& run = controller.LastRun();
        QVERIFY(run.cancelled);
        // Stop answers yes at the fourth question, and four files are gone; 12 less 4 leaves 8 on
        // disk.
        QCOMPARE(run.deleted, std::size_t(4));
        QVERIFY(!run.noDuplicatesLeft);
        QVERIFY(run.finishedGroups.empty());
        QCOMPARE(prompts.lastExpected, std::size_t(11));
        // Progress is closed exactly once even though the run was cancelled.
        QCOMPARE(prompts.progressEnded, 1);
        QVERIFY(!controller.IsRunning());
        QCOMPARE(FilesUnder(t.Root()).size(), std::size_t(8));
    }
};

QTEST_GUILESS_MAIN(DeletionControllerTest)
#include "DeletionControllerTest.moc"
