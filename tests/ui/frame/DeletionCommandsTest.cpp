#include "tests/core/deletion/DeletionFixture.h"

#include "dialogs/CDuplicateDeleteWarningDlg.h"
#include "dialogs/CDuplicateRestartSearchDlg.h"
#include "frame/DeletionCommands.h"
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

constexpr int Graphics = 2;

void ForgetSetting(const QString& name)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
                    QStringLiteral("Ferrulo v2.17"));
    store.remove(QStringLiteral("Workspace/") + name);
    store.sync();
}

class FakeHost : public DeletionCommandHost
{
public:
    explicit FakeHost(ScannedTree& tree) : tree(tree) {}
    ScanIndex& Index() override { return tree.index; }
    std::string SelectedGroupName() override { return tree.SelectedName(); }
    DeletionPanes Panes() override { return tree.Panes(); }
    QWidget* DialogParent() override { return nullptr; }
    void AddRestartRow() override { ++restartRows; }
    void RunAddFolders() override { ++addFolders; }

    ScannedTree& tree;
    int restartRows = 0, addFolders = 0;
};

// What each dialog said, answered with a fixed result.
struct DialogLog {
    QStringList messages;
    int answer = QDialog::Accepted;
    std::function<int(QDialog&)> Runner()
    {
        return [this](QDialog& dialog) {
            messages << static_cast<CDuplicateQuestionDlg&>(dialog).MessageLabel()->text();
            return answer;
        };
    }
};

// photo.jpg in a/ (original) .. e/, the duplicates b/ and c/ checked; view.jpg in a/ and b/, b/ checked.
void MakeTree(ScannedTree& t)
{
    for (const char* folder : {"a", "b", "c", "d", "e"})
        t.AddFile(folder, "photo.jpg", folder);
    t.AddFile("a", "view.jpg");
    t.AddFile("b", "view.jpg");
    t.FinishScan();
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
        for (const char* key : {"DoNotShowAgain_DeleteSelected", "DoNotShowAgain_DeleteAllSelected",
                                "DoNotShowAgain_DeleteAll", "RestartScan"})
            ForgetSetting(QString::fromLatin1(key));
    }

    void deleteSelectedAsksWithTheCountAndRunsOnlyOnYes()
    {
        ScannedTree t;
        MakeTree(t);
        FakeHost host(t);
        DeletionCommands commands(host);
        DialogLog dialogs;
        commands.SetDialogRunner(dialogs.Runner());
        QSignalSpy finished(&commands, &DeletionCommands::DeletionFinished);
        QVERIFY(commands.DeleteSelectedEnabled());

        dialogs.answer = QDialog::Rejected;
        commands.DeleteSelected();
        QCOMPARE(dialogs.messages, QStringList{"You are about to delete 2 selected duplicates!"});
        QVERIFY(Exists(t.PathOf("b", "photo.jpg")));
        QCOMPARE(finished.count(), 0);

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
        t.groupList.selected = -1;
        QCOMPARE(commands.CountFor(DeletionMode::AllChecked), 0);
    }

    void storedBoxDeletesWithoutAsking()
    {
        WriteSetting(QStringLiteral("DoNotShowAgain_DeleteAllSelected"), 1);
        ScannedTree t;
        MakeTree(t);
        FakeHost host(t);
        DeletionCommands commands(host);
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
        WriteSetting(QStringLiteral("DoNotShowAgain_DeleteAll"), 1);
        WriteSetting(QStringLiteral("RestartScan"), restartStored);
        ScannedTree t;
        MakeTree(t);
        FakeHost host(t);
        DeletionCommands commands(host);
        int questions = 0;
        commands.SetDialogRunner([&](QDialog& dialog) {
            ++questions;
            if (dialog.objectName() == QLatin1String("CDuplicateDeleteWarningDlg")) {
                const auto& warning = static_cast<CDuplicateDeleteWarningDlg&>(dialog);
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
        QCOMPARE(host.restartRows, 1);
        QCOMPARE(host.addFolders, expectedAddFolders);
        QCOMPARE(deletion_test::FilesUnder(t.Root()).size(), std::size_t(2));
        QCOMPARE(t.frame.zeroTotals, 1);
    }

    void declinedDeleteAllDuplicatesChangesNothing()
    {
        ScannedTree t;
        MakeTree(t);
        FakeHost host(t);
        DeletionCommands commands(host);
        DialogLog dialogs;
        dialogs.answer = QDialog::Rejected;
        commands.SetDialogRunner(dialogs.Runner());
        commands.DeleteAllDuplicates();
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(host.restartRows, 0);
        QCOMPARE(deletion_test::FilesUnder(t.Root()).size(), std::size_t(7));
    }

    // The real dialog with its real buttons: "No" with the box checked deletes nothing and stores nothing.
    void noWithTheBoxCheckedNeverDeletes()
    {
        ScannedTree t;
        MakeTree(t);
        FakeHost host(t);
        DeletionCommands commands(host);
        commands.SetDialogRunner([](QDialog& dialog) {
            auto& question = static_cast<CDuplicateQuestionDlg&>(dialog);
            QTimer::singleShot(0, &dialog, [&question] {
                QTest::mouseClick(question.DoNotShowAgainBox(), Qt::LeftButton);
                QTest::mouseClick(question.NoButton(), Qt::LeftButton);
            });
            return dialog.exec();
        });
        commands.DeleteSelected();
        QVERIFY(Exists(t.PathOf("b", "photo.jpg")));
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
        const int before = pane.deletedModel()->rowCount();
        OutputPaneDeletedLog log(&pane);
        DeletionPanes panes = t.Panes();
        panes.log = &log;
        DeletionEngine engine(t.index, panes);
        engine.ProcessAllDuplicates(DeletionAction::Delete);
        pane.deletedModel()->Flush();
        QCOMPARE(pane.deletedModel()->rowCount(), before + 2);
        QCOMPARE(pane.deletedModel()->LineAt(0), QStringLiteral("Deleting file: ") + QString::fromStdString(t.Root()) +
                                                     QStringLiteral("b/caf\u00E9.jpg"));
        QVERIFY(pane.deletedModel()->LineAt(1).startsWith(QStringLiteral("Skipping original file deletion: ")));
    }

    void longRunShowsProgressAndStopsOnCancel()
    {
        ScannedTree t;
        for (int i = 0; i < 40; ++i)
            t.AddFile("f" + std::to_string(i), "photo.jpg", "x");
        t.FinishScan();
        t.ShowCategory(Graphics, "photo.jpg");
        // Cancel from inside the removals, as a click between two files would.
        class CancellingRemover : public platform::FileRemover
        {
        public:
            std::error_code Probe(const platform::ScannedFolder& folder, std::string_view name,
                                  platform::FollowLinks follow, platform::FileStatus& status) override
            {
                return real.Probe(folder, name, follow, status);
            }
            void EndRun() override { real.EndRun(); }
            std::error_code Remove(const platform::ScannedFolder& folder, std::string_view name) override
            {
                ++removals;
                // A command reached while the run waits between two files must not start a second run.
                if (removals == 5 && commands)
                    commands->DeleteAllDuplicates();
                if (removals == 10 && commands && commands->ProgressDialog())
                    commands->ProgressDialog()->cancel();
                return real.Remove(folder, name);
            }
            platform::SystemFileRemover real;
            DeletionCommands* commands = nullptr;
            int removals = 0;
        } remover;
        FakeHost host(t);
        DeletionCommands commands(host);
        remover.commands = &commands;
        commands.SetFileRemover(&remover);
        commands.SetProgressDelay(0);
        int questions = 0;
        commands.SetDialogRunner([&questions](QDialog&) { return ++questions, int(QDialog::Accepted); });
        QString label;
        bool shown = false;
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
        QCOMPARE(commands.LastRun().deleted, std::size_t(10));
        QCOMPARE(deletion_test::FilesUnder(t.Root()).size(), std::size_t(30));
        QCOMPARE(t.Group("photo.jpg").deletedCount, 10);
        QVERIFY(shown);
        QVERIFY2(label.contains(QStringLiteral(" of 39 files done\n")), qPrintable(label));
        QVERIFY(label.contains(QString::fromStdString(t.Root())));
        QVERIFY(!commands.ProgressDialog());
        QVERIFY(!commands.IsRunning());
        QCOMPARE(t.frame.zeroTotals, 0);
    }
};

QTEST_MAIN(DeletionCommandsTest)
#include "DeletionCommandsTest.moc"
