// The whole road a user takes: scan a real folder tree through the scan dialog, find the results in the panes,
// check duplicates, delete them with the confirmations answered, and find the disk as it should be.

#include "frame/DeletionDialogs.h"
#include "settings/Settings.h"
#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "panes/CListBox_Duplicates_DockingPane.h"
#include "panes/COutputWnd.h"
#include "report/CategorySummary.h"
#include "models/MemberListModel.h"
#include "models/OutputLogModel.h"
#include "scan/GroupIndex.h"
#include "frame/CMainFrame.h"
#include "session/ResultsSession.h"
#include "dialogs/CPropertySheetScan.h"
#include "dialogs/CSearchLocations_LogicalDrives.h"
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"
#include "controllers/ContentCheckController.h"

#include "tests/ui/WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <optional>
#include <array>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

QStringList chooserAnswers;


QStringList Lines(OutputLogModel* model)
{
    model->Flush();
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row)
        lines << model->LineAt(row);
    return lines;
}




// "Delete All Duplicates" with the deletion confirmed and the new scan afterwards declined.
void DeleteAllDuplicatesConfirmed(CMainFrame& frame)
{
    frame.deletionDialogs()->SetDialogRunner([](QDialog& dialog) {
        return dialog.objectName() == QLatin1String("CDuplicateRestartSearchDlg") ? int(QDialog::Rejected)
                                                                                   : int(QDialog::Accepted);
    });
    frame.commands()->action(IDC_BUTTON_DELETE_ALL_DUPLICATES)->trigger();
}

// What the index says after the run, counted again from the members: the counters must agree with it.
void CheckCountersAgainstARecount(const ScanIndex& index)
{
    std::array<std::int32_t, CategoryTableSize> checkedByCategory{};
    index.groups.ForEach([&checkedByCategory](const DuplicateGroup& group) {
        std::int32_t checked = 0, deleted = 0;
        for (const GroupMember member : group.members) {
            checked += member.IsChecked() ? 1 : 0;
            deleted += member.IsDeleted() ? 1 : 0;
            if (member.IsChecked() && !member.IsDeleted())
                ++checkedByCategory[static_cast<std::size_t>(group.category)];
        }
        QCOMPARE(group.checkedCount, checked);
        QCOMPARE(group.deletedCount, deleted);
    });
    for (int category = 0; category < UsedCategoryCount; ++category)
        QCOMPARE(index.categories[category].checkedCount, checkedByCategory[static_cast<std::size_t>(category)]);
}

} // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void scanThroughTheDialogThenDeleteAndCheckTheDisk();
    void safetyOptionsKeepWhatDiffersAndTrashTheRest();
    void compareContentsFillsTheColumnTheExportAndTheSafeDeletion();
    void attacksAfterTheScanDeleteNothingUnscanned();

private:
    QString Path(const QString& relative) const { return tree->filePath(relative); }
    void SelectGroup(CMainFrame& frame, int category, const std::string& name);
    void CheckRows(CMainFrame& frame, const QList<int>& rows);
    // Runs "Compare Contents" from its ribbon command and waits until the verdicts are in.
    void CompareContents(CMainFrame& frame);

    std::unique_ptr<QTemporaryDir> tree;
    std::unique_ptr<QTemporaryDir> projectFolder;
    std::optional<ScriptedScanDialogs> dialogs;
};

void EndToEndTest::init()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
              QStringLiteral("Ferrulo v2.17"))
        .clear();
    projectFolder = std::make_unique<QTemporaryDir>();
    WriteStringSetting(QString(), projectFolder->path());
    tree = std::make_unique<QTemporaryDir>();
    // Made in this order, so the copy in "a" is each group's original.
    WriteFile(Path("a/photo.jpg"), "original photo");
    WriteFile(Path("a/notes.txt"), "notes");
    WriteFile(Path("a/song.mp3"), "song");
    WriteFile(Path("b/photo.jpg"), "copy of photo");
    WriteFile(Path("b/notes.txt"), "other notes");
    WriteFile(Path("b/song.mp3"), "song again");
    WriteFile(Path("b/only-here.dat"), "unique");
    WriteFile(Path("c/photo.jpg"), "third photo");
    // The original itself under a second name: a hard link is never a copy to delete.
    QDir().mkpath(Path("c"));
    QCOMPARE(::link(QFile::encodeName(Path("a/song.mp3")).constData(),
                    QFile::encodeName(Path("c/song.mp3")).constData()),
             0);

    dialogs.emplace(&chooserAnswers);
}

void EndToEndTest::cleanup()
{
    dialogs.reset();
}


void EndToEndTest::SelectGroup(CMainFrame& frame, int category, const std::string& name)
{
    const int categoryRow = RowWithKey(frame.categoryList(), category);
    QVERIFY(categoryRow >= 0);
    frame.categoryList()->SetCurrentSelection(categoryRow);
    frame.OnCategorySelected(categoryRow);
    QTRY_VERIFY(!frame.showGroupTimer()->isActive());
    const int groupRow = RowOfGroup(frame.duplicatesList(), name);
    QVERIFY(groupRow >= 0);
    frame.duplicatesList()->SetCurrentSelection(groupRow);
    frame.OnGroupSelected(groupRow);
    QCOMPARE(frame.membersView()->groupName(), name);
}

void EndToEndTest::CheckRows(CMainFrame& frame, const QList<int>& rows)
{
    CIterationsListFormView* view = frame.membersView();
    for (const int row : rows) {
        const QList<QModelIndex> memberRows = view->MemberRows();
        QVERIFY2(row < memberRows.size(), qPrintable(QString::number(memberRows.size())));
        view->members()->setData(memberRows.at(row), Qt::Checked, Qt::CheckStateRole);
    }
}

void EndToEndTest::scanThroughTheDialogThenDeleteAndCheckTheDisk()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.show();
    ScanThroughTheDialog(frame, {Path("a"), Path("b"), Path("c")}, &chooserAnswers);
    if (QTest::currentTestFailed())
        return;

    // The scan reached the frame and the panes: photo.jpg (Graphics), notes.txt (Old Documents), song.mp3 (Music).
    QCOMPARE(frame.session().scanTotals().groups, qint64(4));
    QCOMPARE(frame.session().scanTotals().duplicates, qint64(5));
    QVERIFY(RowWithKey(frame.categoryList(), 2) >= 0);
    QVERIFY(RowWithKey(frame.categoryList(), 3) >= 0);
    QVERIFY(RowWithKey(frame.categoryList(), 7) >= 0);

    DeletionDialogs* commands = frame.deletionDialogs();
    QStringList asked;
    commands->SetDialogRunner([&asked](QDialog& dialog) {
        asked << dialog.objectName();
        // The deletion is confirmed; a new scan afterwards is declined.
        return dialog.objectName() == QLatin1String("CDuplicateRestartSearchDlg") ? int(QDialog::Rejected)
                                                                                   : int(QDialog::Accepted);
    });
    QAction* deleteSelected = frame.commands()->action(IDC_BUTTON_DELETE_SELECTED_DUPLICATES);

    // 1. "Delete Selected": both copies of photo.jpg checked, and the original too; the original stays.
    SelectGroup(frame, 2, "photo.jpg");
    QVERIFY(!deleteSelected->isEnabled());
    CheckRows(frame, {0, 1, 2});
    QVERIFY(deleteSelected->isEnabled());
    deleteSelected->trigger();
    QCOMPARE(asked, QStringList{"CDuplicateDeleteWarningDlg"});
    QVERIFY(QFile::exists(Path("a/photo.jpg")));
    QVERIFY(!QFile::exists(Path("b/photo.jpg")));
    QVERIFY(!QFile::exists(Path("c/photo.jpg")));
    const QStringList deletedLines = Lines(frame.outputWnd()->deletedModel());
    QVERIFY2(deletedLines.contains("Deleting file: " + Path("b/photo.jpg")), qPrintable(deletedLines.join('\n')));
    QVERIFY(deletedLines.contains("Deleting file: " + Path("c/photo.jpg")));
    QVERIFY(deletedLines.contains("Skipping original file deletion: " + Path("a/photo.jpg")));
    // Graphics has no duplicate left: its row is gone from the category list.
    QCOMPARE(RowWithKey(frame.categoryList(), 2), -1);
    CheckCountersAgainstARecount(frame.session().index());

    // 2. "Delete All Selected": the duplicate of notes.txt, checked in another category, goes too.
    SelectGroup(frame, 7, "notes.txt");
    CheckRows(frame, {1});
    asked.clear();
    frame.commands()->action(IDC_BUTTON_DELETE_ALL_SELECTED_DUPLICATES)->trigger();
    QCOMPARE(asked, QStringList{"CDuplicateDeleteWarningDlg"});
    QVERIFY(QFile::exists(Path("a/notes.txt")));
    QVERIFY(!QFile::exists(Path("b/notes.txt")));
    CheckCountersAgainstARecount(frame.session().index());

    // 3. "Delete All Duplicates": song.mp3 has a real copy and a hard link to its original; only the copy goes.
    // Like every deletion command it acts only while a group is selected.
    SelectGroup(frame, 3, "song.mp3");
    asked.clear();
    frame.commands()->action(IDC_BUTTON_DELETE_ALL_DUPLICATES)->trigger();
    QCOMPARE(asked, (QStringList{"CDuplicateDeleteWarningDlg", "CDuplicateRestartSearchDlg"}));
    QVERIFY(QFile::exists(Path("a/song.mp3")));
    QVERIFY(QFile::exists(Path("c/song.mp3")));
    QVERIFY(!QFile::exists(Path("b/song.mp3")));
    QVERIFY(QFile::exists(Path("b/only-here.dat")));
    const QStringList lastLines = Lines(frame.outputWnd()->deletedModel());
    // A hard link shares its original's birth time, so whichever root was walked first holds the original.
    const QString sameFile = "Skipping file that is the original itself: ";
    QVERIFY2(lastLines.contains(sameFile + Path("c/song.mp3")) != lastLines.contains(sameFile + Path("a/song.mp3")),
             qPrintable(lastLines.join('\n')));
    CheckCountersAgainstARecount(frame.session().index());

    // Every original is still there, with its own bytes.
    QFile original(Path("a/photo.jpg"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), QByteArray("original photo"));

    // "Export Results..." writes what is left, with the deleted marks, in the scan report's schema.
    const QString exported = Path("results.json");
    CMainFrame::SetExportFileChooser([exported](QWidget*) { return exported; });
    frame.commands()->action(ID_FILE_EXPORT_RESULTS)->trigger();
    QFile report(exported);
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QJsonObject document = QJsonDocument::fromJson(report.readAll()).object();
    const QJsonArray groups = document.value("groups").toArray();
    QJsonObject song;
    for (const QJsonValue& group : groups) {
        if (group.toObject().value("name").toString() == QLatin1String("song.mp3"))
            song = group.toObject();
    }
    // song.mp3 keeps its hard link to the original, so it is still a group with a duplicate.
    QCOMPARE(song.value("name").toString(), QStringLiteral("song.mp3"));
    QCOMPARE(song.value("members").toArray().size(), 3);
    int deletedMarks = 0;
    for (const QJsonValue& mark : song.value("deleted").toArray())
        deletedMarks += mark.toBool() ? 1 : 0;
    QCOMPARE(deletedMarks, 1);
    QVERIFY(Lines(frame.outputWnd()->mainModel()).contains("Results exported to " + exported + "."));

    // A name the format cannot be told from, and a folder that is not there: a message each, no file.
    for (const QString& refused : {Path("results.txt"), Path("missing/results.csv")}) {
        CMainFrame::SetExportFileChooser([refused](QWidget*) { return refused; });
        QString shown;
        QTimer::singleShot(0, &frame, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->reject();
            }
        });
        frame.commands()->action(ID_FILE_EXPORT_RESULTS)->trigger();
        QVERIFY2(!shown.isEmpty(), qPrintable(refused));
        QVERIFY(!QFile::exists(refused));
    }
    CMainFrame::SetExportFileChooser(nullptr);
}

// With "Delete only duplicates identical to their original" and "Move deleted files to the Trash" set in the
// settings, "Delete All Duplicates" moves the proven copies to the Trash and keeps the one that differs.
void EndToEndTest::safetyOptionsKeepWhatDiffersAndTrashTheRest()
{
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    WriteFile(Path("s1/plan.txt"), "version one");
    WriteFile(Path("s2/plan.txt"), "version one");
    WriteFile(Path("s3/plan.txt"), "version two"); // same size, other bytes
    WriteSetting(QStringLiteral("DeleteOnlyIdenticalCopies"), 1);
    WriteSetting(QStringLiteral("MoveToTrash"), 1);

    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.show();
    ScanThroughTheDialog(frame, {Path("s1"), Path("s2"), Path("s3")}, &chooserAnswers);
    if (QTest::currentTestFailed())
        return;
    SelectGroup(frame, 7, "plan.txt");
    DeleteAllDuplicatesConfirmed(frame);

    QVERIFY(QFile::exists(Path("s1/plan.txt")));
    QVERIFY(!QFile::exists(Path("s2/plan.txt")));
    QVERIFY(QFile::exists(Path("s3/plan.txt")));
    const QStringList lines = Lines(frame.outputWnd()->deletedModel());
    QVERIFY2(lines.contains("Moved to Trash: " + Path("s2/plan.txt")), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains("Skipping file that differs from its original: " + Path("s3/plan.txt")));
    // The trashed copy is in the Trash, whole.
    QFile trashed(dataHome.filePath("Trash/files/plan.txt"));
    QVERIFY(trashed.open(QIODevice::ReadOnly));
    QCOMPARE(trashed.readAll(), QByteArray("version one"));
    CheckCountersAgainstARecount(frame.session().index());
    qunsetenv("XDG_DATA_HOME");
}

// The Content column text of the listed member at `path`; "?" when no row shows that file.
QString ColumnShown(CMainFrame& frame, const QString& path, int column)
{
    CIterationsListFormView* view = frame.membersView();
    for (const QModelIndex& row : view->MemberRows()) {
        if (QFile::decodeName(row.data(int(MemberListModel::Role::FullPath)).toByteArray()) == path)
            return row.siblingAtColumn(column).data().toString();
    }
    return QStringLiteral("?");
}

QString ContentShown(CMainFrame& frame, const QString& path)
{
    return ColumnShown(frame, path, MemberListModel::Content);
}

int CategoryOf(CMainFrame& frame, const std::string& name)
{
    const DuplicateGroup* group = frame.session().index().groups.Find(name);
    return group != nullptr ? group->category : -1;
}

void EndToEndTest::CompareContents(CMainFrame& frame)
{
    QSignalSpy finished(frame.contentCheckCommand(), &ContentCheckController::Finished);
    frame.commands()->action(ID_BUTTON_COMPARE_CONTENTS)->trigger();
    QVERIFY(finished.wait(10000));
}

// "Compare Contents" over the selected group (the question answered in its own box) and then over all groups:
// the verdicts reach the Content column and the export, lose their hold when a file changes, and a deletion that
// keeps only proven copies deletes exactly the copy still proven identical.
void EndToEndTest::compareContentsFillsTheColumnTheExportAndTheSafeDeletion()
{
    WriteFile(Path("c1/report.txt"), "quarterly figures");
    WriteFile(Path("c1/song.mp3"), "melody");
    WriteFile(Path("c2/report.txt"), "quarterly figures");
    WriteFile(Path("c2/song.mp3"), "melody");
    WriteFile(Path("c3/report.txt"), "quarterly figureZ"); // same size, last byte differs

    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.show();
    ScanThroughTheDialog(frame, {Path("c1"), Path("c2"), Path("c3")}, &chooserAnswers);
    if (QTest::currentTestFailed())
        return;
    SelectGroup(frame, 7, "report.txt");
    QCOMPARE(ContentShown(frame, Path("c2/report.txt")), QString());

    // The question comes as a box; "Selected File" compares report.txt only.
    bool asked = false;
    QTimer::singleShot(0, &frame, [&asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QLatin1String("&Selected File")) {
                asked = true;
                button->click();
            }
        }
    });
    CompareContents(frame);
    QVERIFY(asked);
    QCOMPARE(ContentShown(frame, Path("c1/report.txt")), QString()); // the original
    QCOMPARE(ContentShown(frame, Path("c2/report.txt")), QStringLiteral("Identical"));
    QCOMPARE(ContentShown(frame, Path("c3/report.txt")), QStringLiteral("Differs"));
    QVERIFY2(Lines(frame.outputWnd()->mainModel())
                 .contains("Content check done: 1 identical, 1 differ, 0 unreadable."),
             qPrintable(Lines(frame.outputWnd()->mainModel()).join('\n')));
    const std::string songOriginal = QFile::encodeName(Path("c1/song.mp3")).toStdString();
    const std::string songCopy = QFile::encodeName(Path("c2/song.mp3")).toStdString();
    QCOMPARE(frame.contentVerdicts().StateFor(songOriginal, songCopy), ContentState::Unchecked);

    CMainFrame::SetContentScopeChooser([](QWidget*) { return CMainFrame::ContentScope::AllGroups; });
    CompareContents(frame);
    CMainFrame::SetContentScopeChooser(nullptr);
    QCOMPARE(frame.contentVerdicts().StateFor(songOriginal, songCopy), ContentState::Identical);

    // c2's report is replaced after the check by other bytes of the same size: its "Identical" no longer holds.
    WriteFile(Path("c2/report.new"), "quarterly figureS");
    QVERIFY(QFile::remove(Path("c2/report.txt")));
    QVERIFY(QFile::rename(Path("c2/report.new"), Path("c2/report.txt")));
    frame.membersView()->RefreshContent();
    QCOMPARE(ContentShown(frame, Path("c2/report.txt")), QString());
    QCOMPARE(ContentShown(frame, Path("c3/report.txt")), QStringLiteral("Differs"));

    // The export carries what still holds.
    const QString exported = Path("checked.json");
    CMainFrame::SetExportFileChooser([exported](QWidget*) { return exported; });
    frame.commands()->action(ID_FILE_EXPORT_RESULTS)->trigger();
    CMainFrame::SetExportFileChooser(nullptr);
    QFile report(exported);
    QVERIFY(report.open(QIODevice::ReadOnly));
    QMap<QString, QString> contentByPath;
    for (const QJsonValue& group : QJsonDocument::fromJson(report.readAll()).object().value("groups").toArray()) {
        const QJsonArray members = group.toObject().value("members").toArray();
        const QJsonArray content = group.toObject().value("content").toArray();
        QCOMPARE(content.size(), members.size());
        for (qsizetype i = 0; i < members.size(); ++i)
            contentByPath.insert(members[i].toString(), content[i].toString());
    }
    QCOMPARE(contentByPath.value(Path("c1/report.txt")), QStringLiteral("Original"));
    QCOMPARE(contentByPath.value(Path("c2/report.txt")), QStringLiteral("Unchecked"));
    QCOMPARE(contentByPath.value(Path("c3/report.txt")), QStringLiteral("Differs"));
    QCOMPARE(contentByPath.value(Path("c2/song.mp3")), QStringLiteral("Identical"));

    // Deleting only proven copies: the song's copy goes; both reports stay (one changed, one differs).
    WriteSetting(QStringLiteral("DeleteOnlyIdenticalCopies"), 1);
    DeleteAllDuplicatesConfirmed(frame);
    QVERIFY(!QFile::exists(Path("c2/song.mp3")));
    for (const char* kept : {"c1/song.mp3", "c1/report.txt", "c2/report.txt", "c3/report.txt"})
        QVERIFY2(QFile::exists(Path(kept)), kept);
    const QStringList lines = Lines(frame.outputWnd()->deletedModel());
    // The replaced report is not the file the scan saw: refused before its content is even looked at.
    QVERIFY2(lines.contains("Could not delete file: " + Path("c2/report.txt") + " (the file changed since the scan)"),
             qPrintable(lines.join('\n')));
    QVERIFY(lines.contains("Skipping file that differs from its original: " + Path("c3/report.txt")));
    CheckCountersAgainstARecount(frame.session().index());
}

// Tried as an attacker would, through the window: a link among the duplicates, a folder swapped for a link, a
// duplicate replaced by a new file, a group name holding a line feed; with the Trash. Nothing the scan did not
// prove a duplicate leaves its place, and the members view says why a file will be refused.
void EndToEndTest::attacksAfterTheScanDeleteNothingUnscanned()
{
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    // Files made within one clock tick tie on their times, and then the path decides: "1old" before "2new".
    WriteFile(Path("r/1old/report.pdf"), "old");
    WriteFile(Path("r/2new/report.pdf"), "new");
    WriteFile(Path("r/2new/notes.txt"), "the only notes");
    QDir().mkpath(Path("r/0links"));
    QVERIFY(QFile::link("../2new/report.pdf", Path("r/0links/notes.txt")));
    WriteFile(Path("r/a/x.txt"), "original x");
    WriteFile(Path("r/b/x.txt"), "copy of x");
    WriteFile(Path("outside/x.txt"), "never scanned");
    WriteFile(Path("r/c/y.txt"), "original y");
    WriteFile(Path("r/d/y.txt"), "copy of y");
    WriteFile(Path("r/a/report\nfinal.pdf"), "final");
    WriteFile(Path("r/c/report\nfinal.pdf"), "final copy");
    WriteFile(Path("r/a/report"), "one alone");
    WriteFile(Path("r/a/plan.pdf"), "plan");
    WriteFile(Path("r/c/plan.pdf"), "plan copy");
    WriteSetting(QStringLiteral("MoveToTrash"), 1);

    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.show();
    ScanThroughTheDialog(frame, {Path("r")}, &chooserAnswers);
    if (QTest::currentTestFailed())
        return;

    SelectGroup(frame, CategoryOf(frame, "notes.txt"), "notes.txt");
    QCOMPARE(ColumnShown(frame, Path("r/2new/notes.txt"), MemberListModel::Description), QStringLiteral("Original"));
    QCOMPARE(ColumnShown(frame, Path("r/0links/notes.txt"), MemberListModel::Description), QStringLiteral("Link"));

    // Deleting elsewhere in the category neither finishes the line-feed group's row nor touches "report".
    SelectGroup(frame, CategoryOf(frame, "plan.pdf"), "plan.pdf");
    CheckRows(frame, {1});
    frame.deletionDialogs()->SetDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
    frame.commands()->action(IDC_BUTTON_DELETE_ALL_SELECTED_DUPLICATES)->trigger();
    QVERIFY(!QFile::exists(Path("r/c/plan.pdf")));
    QVERIFY(RowOfGroup(frame.duplicatesList(), "report\nfinal.pdf") >= 0);
    QVERIFY(frame.session().index().groups.Find("report") != nullptr);

    // After the scan: b swapped for a link to a folder never scanned, d's copy saved anew.
    QVERIFY(QDir(Path("r/b")).removeRecursively());
    QVERIFY(QFile::link("../outside", Path("r/b")));
    QVERIFY(QFile::remove(Path("r/d/y.txt")));
    WriteFile(Path("r/d/y.txt"), "saved later");
    SelectGroup(frame, CategoryOf(frame, "y.txt"), "y.txt");
    QCOMPARE(ColumnShown(frame, Path("r/d/y.txt"), MemberListModel::Description),
             QStringLiteral("Changed since the scan"));

    DeleteAllDuplicatesConfirmed(frame);

    for (const char* kept : {"r/1old/report.pdf", "r/2new/notes.txt", "r/a/x.txt", "outside/x.txt", "r/c/y.txt",
                             "r/d/y.txt", "r/a/report\nfinal.pdf", "r/a/report"})
        QVERIFY2(QFile::exists(Path(kept)), kept);
    QVERIFY(!QFileInfo(Path("r/0links/notes.txt")).isSymLink());
    QVERIFY(!QFile::exists(Path("r/2new/report.pdf")));
    QVERIFY(!QFile::exists(Path("r/c/report\nfinal.pdf")));
    const QStringList lines = Lines(frame.outputWnd()->deletedModel());
    QVERIFY2(lines.contains("Could not delete file: " + Path("r/b/x.txt") + " (the folder changed since the scan)"),
             qPrintable(lines.join('\n')));
    QVERIFY(lines.contains("Could not delete file: " + Path("r/d/y.txt") + " (the file changed since the scan)"));
    // The Trash holds the link as a link, and no original.
    QVERIFY(QFileInfo(dataHome.filePath("Trash/files/notes.txt")).isSymLink());
    QVERIFY(QFile::exists(Path("r/2new/notes.txt")));
    QVERIFY(!QFile::exists(dataHome.filePath("Trash/files/x.txt")));
    QVERIFY(!QFile::exists(dataHome.filePath("Trash/files/y.txt")));
    CheckCountersAgainstARecount(frame.session().index());
    qunsetenv("XDG_DATA_HOME");
}

QTEST_MAIN(EndToEndTest)
#include "EndToEndTest.moc"
