/*
 * Drives the three deletion commands through DeletionController as the window wires them, on a
 * scanned tree of duplicate files, with dialog runners that record or answer each question instead
 * of waiting for a user. Each test clears the stored answers, builds a tree, wraps it in Commands,
 * sets a runner and calls a command. It then checks which files remain, how many questions were
 * asked, the run summary and the restart and new-scan signals. Further tests press the real
 * question dialog's buttons, route deletion lines into the output pane's Deleted tab, and cancel a
 * long run from inside the file removals while its progress shows.
 */
#include "tests/core/deletion/DeletionFixture.h"

#include "dialogs/CDuplicateDeleteWarningDlg.h"
#include "dialogs/CDuplicateRestartSearchDlg.h"
#include "controllers/DeletionController.h"
#include "frame/DeletionDialogs.h"
#include "frame/OutputPaneDeletedLog.h"
#include "settings/Settings.h"
#include "panes/COutputWnd.h"
#include "models/OutputLogModel.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using deletion_test::Exists;
using deletion_test::ScannedTree;

namespace
{

// The category passed to ShowCategory to bring a file's group into view.
constexpr int Graphics = 2;

// Removes one stored choice under the Workspace group of the per-user native settings store,
// syncing at once so the next read sees it gone.
void ForgetSetting(const QString& name)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
                    QStringLiteral("Ferrulo v2.17"));
    store.remove(QStringLiteral("Workspace/") + name);
    store.sync();
}

// The commands as the window wires them: the controller over the tree's index, the real dialogs answering its
// questions, each run's summary shown in the tree's panes, the restart row and the new scan counted.
class Commands
{
public:
    // Members are built in declaration order, so verdicts and dialogs exist before controller
    // takes them; moving controller above them would hand it unconstructed objects. The lambdas
    // capture this and are tied to controller, a member, so they end with the Commands.
    explicit Commands(ScannedTree& tree) : tree(tree), controller(tree.index, verdicts, dialogs)
    {
        controller.SetLog(&tree.log);
        QObject::connect(&controller, &DeletionController::DeletionFinished,
                         [this] { this->tree.Show(controller.LastRun()); });
        QObject::connect(&controller, &DeletionController::RestartRowWanted, [this] { ++restartRows; });
        QObject::connect(&controller, &DeletionController::NewScanWanted, [this] { ++addFolders; });
    }
    void DeleteSelected() { controller.DeleteSelected(tree.SelectedName()); }
    void DeleteAllSelected() { controller.DeleteAllSelected(tree.SelectedName()); }
    void DeleteAllDuplicates() { controller.DeleteAllDuplicates(tree.SelectedName()); }
    bool DeleteSelectedEnabled() { return controller.DeleteSelectedEnabled(tree.SelectedName()); }
    int CountFor(DeletionMode mode) { return controller.CountFor(mode, tree.SelectedName()); }
    void SetDialogRunner(std::function<int(QDialog&)> runner) { dialogs.SetDialogRunner(std::move(runner)); }
    QProgressDialog* ProgressDialog() const { return dialogs.ProgressDialog(); }
    const DeletionRunSummary& LastRun() const { return controller.LastRun(); }

    ScannedTree& tree;
    ContentVerdictCache verdicts;
    DeletionDialogs dialogs{nullptr};
    DeletionController controller;
    // Count how often the controller asked for the restart row and for a new scan.
    int restartRows = 0, addFolders = 0;
};

// What each dialog said, answered with a fixed result.
struct DialogLog {
    QStringList messages;
    int answer = QDialog::Accepted;
    std::function<int(QDialog&)> Runner()
    {
        return [this](QDialog& dialog) {
            // Every dialog passed in is treated as a CDuplicateQuestionDlg; its message is
            // recorded and the dialog is never executed.
            messages << static_cast<CDuplicateQuestionDlg&>(dialog).MessageLabel()->text();
            return answer;
        };
    }
};

// photo.jpg in a/ (original) .. e/, the duplicates b/ and c/ checked; view.jpg in a/ and b/, b/ checked.
void MakeTree(ScannedTree& t)
{
    // Five copies of photo.jpg and two of view.jpg make seven files and, with one original per
    // group, five duplicates, the 7, 2 and ALL 5 the tests expect.
    for (const char* folder : {"a", "b", "c", "d", "e"})
        t.AddFile(folder, "photo.jpg", folder);
    t.AddFile("a", "view.jpg");
    t.AddFile("b", "view.jpg");
    t.FinishScan();
    // Selects the photo.jpg group, the one the single-group commands act on.
    t.ShowCategory(Graphics, "photo.jpg");
    t.Check("photo.jpg", "b");
    t.Check("photo.jpg", "c");
    t.Check("view.jpg", "b");
}

} // namespace

class DeletionCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Clears every stored choice before each test, so an answer stored by one test cannot skip
        // a question in the next.
        for (const char* key : {"DoNotShowAgain_DeleteSelected", "DoNotShowAgain_DeleteAllSelected",
                                "DoNotShowAgain_DeleteAll", "RestartScan"})
            ForgetSetting(QString::fromLatin1(key));
    }

    void deleteSelectedAsksWithTheCountAndRunsOnlyOnYes()
    {
        ScannedTree t;
        MakeTree(t);
        Commands commands(t);
        DialogLog dialogs;
        commands.SetDialogRunner(dialogs.Runner());
        QSignalSpy finished(&commands.controller, &DeletionController::DeletionFinished);
        QVERIFY(commands.DeleteSelectedEnabled());

        // Rejected: the question still counts the two checked photo.jpg duplicates, but nothing is
        // deleted and no DeletionFinished is emitted.
        dialogs.answer = QDialog::Rejected;
        commands.DeleteSelected();
        QCOMPARE(dialogs.messages, QStringList{"You are about to delete 2 selected duplicates!"});
        QVERIFY(Exists(t.PathOf("b", "photo.jpg")));
        QCOMPARE(finished.count(), 0);

        // Accepted: only the selected group's checked files go; b/view.jpg is checked but in
        // another group, so it stays.
        dialogs.answer = QDialog::Accepted;
        commands.DeleteSelected();
        QVERIFY(!Exists(t.PathOf("b", "photo.jpg")));
        QVERIFY(!Exists(t.PathOf("c", "photo.jpg")));
        QVERIFY(Exists(t.PathOf("b", "view.jpg")));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(commands.LastRun().deleted, std::size_t(2));
        QCOMPARE(t.log.Lines().front(), "Deleting file: " + t.PathOf("c", "photo.jpg"));
        // Nothing checked is left in the group: 431 goes disabled.
        QVERIFY(!commands.DeleteSelectedEnabled());
        // With no group selected the AllChecked count is 0, even though the checked b/view.jpg
        // still exists.
        t.groupList.selected = -1;
        QCOMPARE(commands.CountFor(DeletionMode::AllChecked), 0);
    }

    void storedBoxDeletesWithoutAsking()
    {
        // With the box stored as 1 the command asks nothing, deletes the checked files of both
        // groups and clears the checks once.
        WriteSetting(QStringLiteral("DoNotShowAgain_DeleteAllSelected"), 1);
        ScannedTree t;
        MakeTree(t);
        Commands commands(t);
        DialogLog dialogs;
        commands.SetDialogRunner(dialogs.Runner());
        commands.DeleteAllSelected();
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(!Exists(t.PathOf("b", "photo.jpg")));
        QVERIFY(!Exists(t.PathOf("b", "view.jpg")));
        QCOMPARE(t.frame.clearChecks, 1);
    }

    void deleteAllDuplicatesAlwaysAsksThenOffersARestart_data()
    {
        // Columns: the stored restart answer, the answer given to the restart question, and the
        // questions and new scans expected; with the answer stored only the warning is asked.
        QTest::addColumn<int>("restartStored");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("expectedQuestions");
        QTest::addColumn<int>("expectedAddFolders");
        QTest::newRow("asked, yes") << 0 << int(QDialog::Accepted) << 2 << 1;
        QTest::newRow("asked, no") << 0 << int(QDialog::Rejected) << 2 << 0;
        QTest::newRow("stored") << 1 << int(QDialog::Accepted) << 1 << 1;
    }
    void deleteAllDuplicatesAlwaysAsksThenOffersARestart()
    {
        QFETCH(int, restartStored);
        QFETCH(int, answer);
        QFETCH(int, expectedQuestions);
        QFETCH(int, expectedAddFolders);
        // The warning's do-not-show-again value is stored, yet every row still expects the warning
        // to be asked.
        WriteSetting(QStringLiteral("DoNotShowAgain_DeleteAll"), 1);
        WriteSetting(QStringLiteral("RestartScan"), restartStored);
        ScannedTree t;
        MakeTree(t);
        Commands commands(t);
        int questions = 0;
        commands.SetDialogRunner([&](QDialog& dialog) {
            ++questions;
            // The warning is told apart from the restart question by its object name and is always
            // accepted, so only the restart answer varies between rows.
            if (dialog.objectName() == QLatin1String("CDuplicateDeleteWarningDlg")) {
                const auto& warning = static_cast<CDuplicateDeleteWarningDlg&>(dialog);
                // QCOMPARE returns without a value on failure, which cannot compile inside this
                // int-returning runner, so the check runs in a void lambda.
                [&] {
                    QCOMPARE(warning.MessageLabel()->text(),
                             QStringLiteral("You are about to delete ALL 5 duplicate files!"));
                }();
                return int(QDialog::Accepted);
            }
            return answer;
        });
        commands.DeleteAllDuplicates();
        QCOMPARE(questions, expectedQuestions);
        // Every row shows the restart row once and zeroes totals once, whatever the answer; the
        // five duplicates are gone, leaving the two originals.
        QCOMPARE(commands.restartRows, 1);
        QCOMPARE(commands.addFolders, expectedAddFolders);
        QCOMPARE(deletion_test::FilesUnder(t.Root()).size(), std::size_t(2));
        QCOMPARE(t.frame.zeroTotals, 1);
    }

    void declinedDeleteAllDuplicatesChangesNothing()
    {
        ScannedTree t;
        MakeTree(t);
        Commands commands(t);
        DialogLog dialogs;
        // Declining the warning stops before any deletion and before the restart row.
        dialogs.answer = QDialog::Rejected;
        commands.SetDialogRunner(dialogs.Runner());
        commands.DeleteAllDuplicates();
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(commands.restartRows, 0);
        QCOMPARE(deletion_test::FilesUnder(t.Root()).size(), std::size_t(7));
    }

    // The real dialog with its real buttons: "No" with the box checked deletes nothing and stores nothing.
    void noWithTheBoxCheckedNeverDeletes()
    {
        ScannedTree t;
        MakeTree(t);
        Commands commands(t);
        commands.SetDialogRunner([](QDialog& dialog) {
            auto& question = static_cast<CDuplicateQuestionDlg&>(dialog);
            // The zero-delay timer fires inside the event loop that exec starts, so the clicks
            // reach the shown dialog's real box and No button.
            QTimer::singleShot(0, &dialog, [&question] {
                QTest::mouseClick(question.DoNotShowAgainBox(), Qt::LeftButton);
                QTest::mouseClick(question.NoButton(), Qt::LeftButton);
            });
            return dialog.exec();
        });
        commands.DeleteSelected();
        QVERIFY(Exists(t.PathOf("b", "photo.jpg")));
        // ReadSetting returns its -1 fallback, so no value was written.
        QCOMPARE(ReadSetting(QStringLiteral("DoNotShowAgain_DeleteSelected"), -1), -1);
    }

    // The engine's lines reach the "Deleted" tab newest first, names decoded only for display.
    void linesReachTheDeletedTab()
    {
        ScannedTree t;
        t.AddFile("a", "caf\xC3\xA9.jpg");
        t.AddFile("b", "caf\xC3\xA9.jpg");
        t.FinishScan();
        t.ShowCategory(Graphics, "caf\xC3\xA9.jpg");
        COutputWnd pane;
        // Rows already in the pane are counted first, so only the two lines this deletion adds are
        // measured.
        const int before = pane.deletedModel()->rowCount();
        OutputPaneDeletedLog log(&pane);
        DeletionEngine engine(t.index, &log);
        t.Delete(engine, DeletionMode::AllDuplicates, t.SelectedName());
        pane.deletedModel()->Flush();
        QCOMPARE(pane.deletedModel()->rowCount(), before + 2);
        // The name is compared in decoded form, and Root() ends in a separator, as the
        // concatenation shows.
        QCOMPARE(pane.deletedModel()->LineAt(0), QStringLiteral("Deleting file: ") + QString::fromStdString(t.Root()) +
                                                     QStringLiteral("b/caf\u00E9.jpg"));
        QVERIFY(pane.deletedModel()->LineAt(1).startsWith(QStringLiteral("Skipping original file deletion: ")));
    }

    void longRunShowsProgressAndStopsOnCancel()
    {
        ScannedTree t;
        // Forty copies, one of them the original, leave 39 duplicates, the total the progress
        // label shows.
        for (int i = 0; i < 40; ++i)
            t.AddFile("f" + std::to_string(i), "photo.jpg", "x");
        t.FinishScan();
        t.ShowCategory(Graphics, "photo.jpg");
        // Cancel from inside the removals, as a click between two files would.
        class CancellingRemover : public platform::FileRemover
        {
        public:
            // Probe and EndRun pass straight to the real remover; only Remove is intercepted.
            std::error_code Probe(const platform::ScannedFolder& folder, std::string_view name,
                                  platform::FollowLinks follow, platform::FileStatus& status) override
            {
                return real.Probe(folder, name, follow, status);
            }
            void EndRun() override { real.EndRun(); }
            std::error_code Remove(const platform::ScannedFolder& folder, std::string_view name) override
            {
                // The count rises before the real removal, so at the tenth call the cancel is
                // requested and that tenth file is still removed.
                ++removals;
                // A command reached while the run waits between two files must not start a second run.
                if (removals == 5 && commands)
                    commands->DeleteAllDuplicates();
                if (removals == 10 && commands && commands->ProgressDialog())
                    commands->ProgressDialog()->cancel();
                return real.Remove(folder, name);
            }
            platform::SystemFileRemover real;
            Commands* commands = nullptr;
            int removals = 0;
        } remover;
        // Declared after remover, so commands and its controller are destroyed before the remover
        // they point to.
        Commands commands(t);
        remover.commands = &commands;
        commands.controller.SetFileRemover(&remover);
        commands.controller.SetProgressDelay(0);
        int questions = 0;
        // The comma operator counts the question and then answers Accepted.
        commands.SetDialogRunner([&questions](QDialog&) { return ++questions, int(QDialog::Accepted); });
        QString label;
        bool shown = false;
        // A zero-interval timer fires on each event-loop pass during the run, capturing the label
        // while the dialog is visible.
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            if (commands.ProgressDialog() && commands.ProgressDialog()->isVisible()) {
                shown = true;
                label = commands.ProgressDialog()->labelText();
            }
        });
        probe.start(0);

        commands.DeleteAllDuplicates();

        QVERIFY(commands.LastRun().cancelled);
        QCOMPARE(questions, 2); // the warning and the restart question, nothing for the ignored command
        // Ten removals went through before the cancel took effect: 40 - 10 leaves 30 files, and
        // the group records 10 deletions.
        QCOMPARE(commands.LastRun().deleted, std::size_t(10));
        QCOMPARE(deletion_test::FilesUnder(t.Root()).size(), std::size_t(30));
        QCOMPARE(t.Group("photo.jpg").deletedCount, 10);
        QVERIFY(shown);
        QVERIFY2(label.contains(QStringLiteral(" of 39 files done\n")), qPrintable(label));
        QVERIFY(label.contains(QString::fromStdString(t.Root())));
        // After a cancel the dialog is gone, the controller is idle and totals are not zeroed,
        // unlike the completed run in the restart test.
        QVERIFY(!commands.ProgressDialog());
        QVERIFY(!commands.controller.IsRunning());
        QCOMPARE(t.frame.zeroTotals, 0);
    }
};

QTEST_MAIN(DeletionCommandsTest)
#include "DeletionCommandsTest.moc"
