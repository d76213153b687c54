/*
 * Drives the scan property sheet and its page of drives and folders under a main frame. The tests
 * add folders through an injected chooser and wait for each folder's background scan to reach an
 * end status. They check how the rows, the output pane, the project INI file and the frame's
 * session totals change on OK, Cancel and deletion. init gives each test an empty settings store,
 * a temporary project folder named in the settings and a temporary tree of small files. It also
 * swaps the page's chooser, message and confirmation dialogs for lambdas that answer from, and
 * record into, the global script. cleanup restores the previous dialogs and drive source. Tests
 * that stop scans midway hold the workers with ScanWorkerGate, fed through ScanRowSink's report
 * observer, and release it on every way out.
 */
#include "project/CIniFile.h"
#include "project/ProjectFolders.h"
#include "project/ScanExclusions.h"
#include "settings/Settings.h"
#include "panes/COutputWnd.h"
#include "models/OutputLogModel.h"
#include "scan/GroupIndex.h"
#include "controls/CEmptyDrivesListCtrl.h"
#include "frame/CMainFrame.h"
#include "session/ResultsSession.h"
#include "controls/CPlimsaHyperCtrl.h"
#include "dialogs/CPropertySheetScan.h"
#include "dialogs/CSearchLocations_LogicalDrives.h"
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"
#include "controllers/ScanRowSink.h"
#include "tests/app/controllers/ScanWorkerGate.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <set>

namespace
{

// Returns the per-user native store. It is built in the return statement, so C++17 copy elision
// lets a QSettings, which cannot be copied, be returned by value.
QSettings Store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
                     QStringLiteral("Ferrulo v2.17"));
}

// Creates the missing parent folders first and replaces any existing content. QVERIFY returns only
// from this helper, but a failure still fails the test.
void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// An unreadable or absent file yields the "<missing>" marker, so a comparison against the expected
// content fails visibly instead of matching an empty array.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Flushes pending lines into the model before reading, so lines queued by the scan are included.
// Lines come back in model order, and the tests treat row 0 as the newest.
QStringList OutputLines(const CMainFrame& frame)
{
    OutputLogModel* model = frame.outputWnd()->mainModel();
    model->Flush();
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row)
        lines << model->LineAt(row);
    return lines;
}

// What the page's boxes were asked, and what they answer.
struct DialogScript {
    // Taken from the front, one per chooser call; once the list is empty the chooser returns an
    // empty string, which cancels.
    QStringList folders; // the chooser's answers, first first; an empty string cancels
    // The start folder passed to each chooser call, in call order.
    QStringList chooserStarts;
    QList<qint64> chooserTimes; // milliseconds since `clock` started
    QElapsedTimer clock;
    QStringList informed;  // "caption|text"
    QStringList confirmed; // the questions asked
    // What each confirmation returns; deletingAllRowsAsksFirst switches it between No and Yes.
    bool confirmAnswer = true;
};
// The injected lambdas capture nothing, so they reach the current test's script through this
// pointer. init sets it and cleanup sets it back to null.
DialogScript* script = nullptr;

// The statuses the tests treat as final for a row; every other status counts as still running.
const std::set<QString> EndStates{"COMPLETED", "FORCED STOP", "FINISHED [w/Errors]", "NOT SCANNED"};

// True when every row's status is one of the end states, and also for an empty list.
bool AllRowsEnded(const QTreeWidget* list)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (EndStates.count(list->topLevelItem(row)->text(CSearchLocations_LogicalDrives::StatusColumn)) == 0)
            return false;
    }
    return true;
}

QString Status(const QTreeWidget* list, int row)
{
    return list->topLevelItem(row)->text(CSearchLocations_LogicalDrives::StatusColumn);
}

// Polls the page's load timer, found by its object name, every 20 ms for up to 5 s. It returns
// whether the timer has stopped, that is, whether the page finished loading.
bool WaitForLoad(CSearchLocations_LogicalDrives* page)
{
    auto* load = page->findChild<QTimer*>(QStringLiteral("TIMER_LOAD"));
    QElapsedTimer clock;
    clock.start();
    while (load->isActive() && clock.elapsed() < 5000)
        QTest::qWait(20);
    return !load->isActive();
}

// A view takes a double-click only on the row its button went down on.
void DoubleClick(QAbstractItemView* view, const QPoint& point)
{
    // Press and release first, so the view records the row under the point before the double-click
    // arrives.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
}

// Builds one inventory entry. The file system is fixed as ext4 and the free space equals the
// available space; ok marks whether the volume can be used.
DriveInfo Drive(const char* root, const char* type, double total, double available, bool ok = true)
{
    DriveInfo drive;
    drive.rootPath = root;
    drive.typeText = type;
    drive.fileSystem = "ext4";
    drive.volumeOk = ok;
    drive.totalGB = total;
    drive.availableGB = available;
    drive.freeGB = available;
    return drive;
}

} // namespace

class ScanSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageHasEveryControl();
    void drivesListShowsInventory();
    void doubleClickOnDriveStartsChooserThere();
    void addedFoldersScanToCompleted();
    void overlappingFoldersAreRefused_data();
    void overlappingFoldersAreRefused();
    void countTextAndDeleteLinkFollowChecks();
    void deletingAllRowsAsksFirst();
    void deletingScanningRowStopsItFirst();
    void okWritesProjectFileAndTotalsReachFrame();
    void reopeningReloadsAndRescans();
    void cancelLeavesProjectFileAlone();
    void addFoldersCommandOpensChooserByItself();
    void loadingReportsWhatIsNotThere_data();
    void loadingReportsWhatIsNotThere();
    void unwritableProjectFileIsReported();
    void rowBeyondWorkerLimitSaysSo();
    void rootFailuresReachOutputPane();
    void exclusionsLeaveOutAndSaySo();
    void foldersInFlightReachEachRoot();
    void foldersKeepTheirBytes();
    void placementIsKept();
    void closingWhileEightRootsScan_data();
    void closingWhileEightRootsScan();

private:
    // Absolute path of a file or folder inside the temporary tree.
    QString TreePath(const QString& relative) const { return tree->filePath(relative); }
    void MakeTree();

    // Recreated by each init, so every test gets its own folder and file tree.
    std::unique_ptr<QTemporaryDir> projectFolder;
    std::unique_ptr<QTemporaryDir> tree;
    std::unique_ptr<DialogScript> dialogs;
    // The dialogs that were active before init injected its own, put back in cleanup.
    ScanPageDialogs previousDialogs;
    // The project file path inside projectFolder that the frame is expected to use.
    QString projectFile;
};

void ScanSheetTest::init()
{
    QSettings store = Store();
    // Clears every stored setting, including placement and startup flags, before the test builds a
    // frame.
    store.clear();
    store.sync();
    projectFolder = std::make_unique<QTemporaryDir>();
    tree = std::make_unique<QTemporaryDir>();
    MakeTree();
    // The project file goes to the folder the settings name.
    WriteStringSetting(QString(), projectFolder->path());
    // The file name the frame is expected to use in that folder, as
    // okWritesProjectFileAndTotalsReachFrame checks.
    projectFile = projectFolder->filePath(QStringLiteral("Untitled.ini"));

    dialogs = std::make_unique<DialogScript>();
    // Starts the clock, so chooserTimes are measured from init.
    dialogs->clock.start();
    script = dialogs.get();
    ScanPageDialogs injected;
    // Only the add-folder chooser is answered; a chooser with any other title returns empty, which
    // cancels it.
    injected.chooseFolder = [](QWidget*, const QString& title, const QString& start) {
        if (title != QStringLiteral("Add Additional Folder to Scan"))
            return QString();
        script->chooserStarts << start;
        script->chooserTimes << script->clock.elapsed();
        // Hands out the next scripted answer, or cancels when the script has run out.
        return script->folders.isEmpty() ? QString() : script->folders.takeFirst();
    };
    injected.inform = [](QWidget*, const QString& caption, const QString& text) {
        script->informed << caption + QLatin1Char('|') + text;
    };
    injected.confirm = [](QWidget*, const QString& caption, const QString& text) {
        script->confirmed << caption + QLatin1Char('|') + text;
        return script->confirmAnswer;
    };
    // SetDialogs returns the set it replaces, which cleanup restores.
    previousDialogs = CSearchLocations_LogicalDrives::SetDialogs(injected);
    // Default inventory: one usable drive at "/". Single tests replace it.
    CSearchLocations_LogicalDrives::SetDriveInventorySource(
        [] { return std::vector<DriveInfo>{Drive("/", "Fixed Volume", 100, 50)}; });
}

void ScanSheetTest::cleanup()
{
    // Clears the observer first, since tests point it at a gate that lived on their stack.
    ScanRowSink::SetReportObserver(nullptr);
    CSearchLocations_LogicalDrives::SetDialogs(previousDialogs);
    CSearchLocations_LogicalDrives::SetDriveInventorySource(nullptr);
    script = nullptr;
}

void ScanSheetTest::MakeTree()
{
    // Two folders sharing the name x.txt (same size, so either may be the original).
    WriteFile(TreePath("a/x.txt"), "abc");
    WriteFile(TreePath("a/y.txt"), "hello");
    WriteFile(TreePath("b/x.txt"), "def");
    WriteFile(TreePath("b/sub/z.dat"), "z");
    // Eight folders, r0 to r7, each with one 4-byte f.txt, giving eight files with the same name
    // and size.
    for (int i = 0; i < 8; ++i)
        WriteFile(TreePath(QStringLiteral("many/r%1/f.txt").arg(i)), "1234");
}

void ScanSheetTest::pageHasEveryControl()
{
    CMainFrame frame;
    // Stops the frame's startup sequence, so only the sheet built by the test opens.
    frame.CancelStartupSequence();
    // NewScanSheet returns a sheet the caller owns, held here by the unique_ptr.
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QCOMPARE(sheet.windowTitle(), QStringLiteral("Ferrulo"));
    QCOMPARE(page->windowTitle(), QStringLiteral("Select Logical Disk Drives and Folders to Scan"));
    // Only OK and Cancel are expected in the button box.
    QCOMPARE(sheet.buttons()->buttons().size(), 2);

    QStringList driveHeadings;
    // The seven drive columns, read from the model's horizontal header.
    for (int column = 0; column < 7; ++column)
        driveHeadings << page->drivesList()->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(driveHeadings, (QStringList{"Logical Drive", "Disk Type", "Bytes Total", "Bytes Used", "Bytes Available",
                                         "% Available", "System File"}));
    QCOMPARE(page->foldersList()->headerItem()->text(0), QStringLiteral("Additional Path to Scan"));
    QCOMPARE(page->foldersList()->headerItem()->text(3), QStringLiteral("Status"));
    QCOMPARE(page->foldersList()->header()->sectionSize(0), 200);
    QCOMPARE(page->addLink()->text(), QStringLiteral("Add Additional Folder"));
    QCOMPARE(page->deleteLink()->text(), QStringLiteral("Delete Additional Folder(s)"));
    QVERIFY(page->deleteLink()->isHidden());
    QCOMPARE(page->startupBox()->text(), QStringLiteral("Show this dialog at Startup"));
    QVERIFY(!page->startupBox()->isChecked()); // a missing setting counts as 0 here
    // Each control must carry the F1 help line and have either an accessible name or visible text.
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             page->drivesList(), page->foldersList(), page->addLink(), page->deleteLink(), page->startupBox()}) {
        QVERIFY2(control->toolTip().contains(QStringLiteral("Press F1 or access more information at ")),
                 qPrintable(control->objectName()));
        QVERIFY(!control->accessibleName().isEmpty() || !control->property("text").toString().isEmpty());
    }
    QVERIFY(page->drivesList()->toolTip().contains(
        QStringLiteral("Double-click on any Logical Disk Drive to perform Duplicate File(s) Scan!")));
    // The count text is filled in after loading, so the test waits for the load timer first.
    QVERIFY(WaitForLoad(page));
    QTRY_COMPARE(page->countText()->text(), QStringLiteral("No additional folders selected!"));
    sheet.reject();
}

void ScanSheetTest::drivesListShowsInventory()
{
    CSearchLocations_LogicalDrives::SetDriveInventorySource([] {
        // The CD-ROM is marked not usable, and the removable drive reports a total size of 0.
        return std::vector<DriveInfo>{Drive("/", "Fixed Volume", 500.107862016, 100),
                                      Drive("/media/cd/", "CD-ROM", 0, 0, false),
                                      Drive("/media/usb/", "Removable Volume", 0, 0)};
    });
    CMainFrame frame;
    frame.CancelStartupSequence();
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    QVERIFY(WaitForLoad(sheet.page()));
    const QAbstractItemModel* model = sheet.page()->drivesList()->model();
    // Only two rows: the unusable volume is left out of the list.
    QCOMPARE(model->rowCount(), 2);
    QStringList first;
    for (int column = 0; column < 7; ++column)
        first << model->index(0, column).data().toString();
    // Worked numbers: 500.107862016 total minus 100 available gives 400.11 used. 100 /
    // 500.107862016 is 19.996 percent, shown as "20.00%" with two decimals.
    QCOMPARE(first, (QStringList{"/", "Fixed Volume", "500.11 GB", "400.11 GB", "100.00 GB", "20.00%", "ext4"}));
    // The percentage role holds the whole number 19 while the text rounds to 20.00.
    QCOMPARE(model->index(0, 0).data(CEmptyDrivesListCtrl::PercentageRole).toInt(), 19);
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("/media/usb/"));
    // A total of 0 yields N/A instead of a percentage.
    QCOMPARE(model->index(1, 5).data().toString(), QStringLiteral("N/A"));
    QVERIFY(!model->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    sheet.reject();
}

void ScanSheetTest::doubleClickOnDriveStartsChooserThere()
{
    // A drive listed a moment ago and unmounted since: the chooser starts at the nearest folder that is left.
    const QByteArray present = QFile::encodeName(TreePath("a/"));
    const QByteArray gone = QFile::encodeName(TreePath("unmounted/stick/"));
    CSearchLocations_LogicalDrives::SetDriveInventorySource([present, gone] {
        return std::vector<DriveInfo>{Drive(present.constData(), "Fixed Volume", 10, 5),
                                      Drive(gone.constData(), "Removable Volume", 10, 5)};
    });
    CMainFrame frame;
    frame.CancelStartupSequence();
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QVERIFY(WaitForLoad(page));
    QTreeView* drives = page->drivesList();
    dialogs->folders << TreePath("a");
    // The double-click on row 0 starts the chooser at the drive root a/. The chosen path "a" is
    // stored as a row with one trailing slash, while currentFolder keeps it as the chooser
    // returned it.
    DoubleClick(drives, drives->visualRect(drives->model()->index(0, 1)).center());
    QCOMPARE(dialogs->chooserStarts, QStringList{TreePath("a/")});
    QCOMPARE(page->FolderPaths(), QStringList{TreePath("a/")});
    QCOMPARE(page->currentFolder, TreePath("a"));

    // Row 1's root is gone, so the chooser starts at the tree folder, the nearest ancestor that
    // still exists. No answer is scripted, so the chooser cancels and no row is added.
    DoubleClick(drives, drives->visualRect(drives->model()->index(1, 1)).center());
    QCOMPARE(dialogs->chooserStarts.size(), 2);
    QCOMPARE(dialogs->chooserStarts.last(), tree->path());
    QCOMPARE(page->FolderPaths().size(), 1); // cancelled

    // Enter on a drive row is the keyboard's double-click.
    dialogs->folders << TreePath("b");
    drives->setFocus();
    drives->setCurrentIndex(drives->model()->index(0, 0));
    QTest::keyClick(drives, Qt::Key_Return);
    QCOMPARE(dialogs->chooserStarts.size(), 3);
    // Enter on row 0 starts the chooser at that drive's root again, not at the folder chosen last.
    QCOMPARE(dialogs->chooserStarts.last(), TreePath("a/"));
    QCOMPARE(page->FolderPaths().size(), 2);

    // Beside the rows nothing happens.
    DoubleClick(drives, QPoint(5, drives->viewport()->height() - 3));
    QCOMPARE(dialogs->chooserStarts.size(), 3);
    sheet.reject();
}

void ScanSheetTest::addedFoldersScanToCompleted()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QVERIFY(WaitForLoad(page));
    // "a" and "b/" both end up with exactly one trailing slash.
    dialogs->folders << TreePath("a") << TreePath("b/");
    QTest::mouseClick(page->addLink(), Qt::LeftButton);
    QTest::mouseClick(page->addLink(), Qt::LeftButton);
    QCOMPARE(page->FolderPaths(), (QStringList{TreePath("a/"), TreePath("b/")}));
    // The chooser starts at the folder chosen last.
    QCOMPARE(dialogs->chooserStarts.last(), TreePath("a"));
    QTreeWidget* list = page->foldersList();
    // Waits up to 10 s for both background scans to end.
    QTRY_VERIFY_WITH_TIMEOUT(AllRowsEnded(list), 10000);
    QCOMPARE(Status(list, 0), QStringLiteral("COMPLETED"));
    QCOMPARE(Status(list, 1), QStringLiteral("COMPLETED"));
    // Column 1 holds the file count and column 2 the bytes. a: 2 files, 3 + 5 = 8 bytes; b: 2
    // files, 3 + 1 = 4 bytes, with the subfolder included.
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("2"));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("8"));
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("2"));
    QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("4"));
    // Added rows start checked.
    QCOMPARE(list->topLevelItem(0)->checkState(0), Qt::Checked);
    QVERIFY(!list->topLevelItem(0)->icon(0).isNull());
    sheet.accept();
    // After accept, the sheet reports two checked folders and no drives.
    QCOMPARE(sheet.foldersSelected, 2);
    QCOMPARE(sheet.drivesSelected, 0);
}

// The exclusions of General Options apply to every folder added; the row and the output pane say what was left out.
void ScanSheetTest::exclusionsLeaveOutAndSaySo()
{
    // keep.txt has 9 bytes and tiny.txt 1 byte.
    WriteFile(TreePath("ex/keep.txt"), "kept file");
    WriteFile(TreePath("ex/tiny.txt"), "t");
    WriteFile(TreePath("ex/skip-me/inside.txt"), "never seen");
    WriteFile(TreePath("ex/deep/skip-too/inside.txt"), "never seen");
    // Stores the folder pattern skip-* and a minimum size of 2 bytes. Both skip folders, one of
    // them nested, are left out along with tiny.txt, so only keep.txt is counted.
    StoreExclusions({QStringLiteral("skip-*")}, 2);

    CMainFrame frame;
    frame.CancelStartupSequence();
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QVERIFY(WaitForLoad(page));
    dialogs->folders << TreePath("ex");
    page->AddAdditionalFolder();
    QTreeWidget* list = page->foldersList();
    QTRY_VERIFY_WITH_TIMEOUT(AllRowsEnded(list), 10000);
    QCOMPARE(Status(list, 0), QStringLiteral("COMPLETED"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("1"));
    QCOMPARE(list->topLevelItem(0)->toolTip(CSearchLocations_LogicalDrives::StatusColumn),
             QStringLiteral("Left out: 2 folders, 1 files smaller than 2 bytes."));
    const QStringList lines = OutputLines(frame);
    QVERIFY2(lines.contains("Excluded folder: " + TreePath("ex/skip-me/")), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains("Excluded folder: " + TreePath("ex/deep/skip-too/")));
    // The output line names the root with a trailing slash.
    QVERIFY(lines.contains("1 files smaller than 2 bytes left out of " + TreePath("ex/") + "."));
    sheet.reject();
    // Resets to no patterns and no minimum size.
    StoreExclusions({}, 0);
}

// The General Options count of folders read at once goes to every folder added, as stored when it is added:
// General Options may change it while the dialog stays open.
void ScanSheetTest::foldersInFlightReachEachRoot()
{
    // The scope guard puts the automatic count back even when a check fails.
    const auto restore = qScopeGuard([] { StoreFoldersInFlight(AutomaticFoldersInFlight); });
    CMainFrame frame;
    frame.CancelStartupSequence();
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QVERIFY(WaitForLoad(page));

    // Each folder gets its own count, stored just before it is added.
    const QList<QPair<QString, int>> added{
        {QStringLiteral("a"), AutomaticFoldersInFlight}, {QStringLiteral("many"), 1}, {QStringLiteral("b"), 32}};
    for (const auto& [folder, count] : added) {
        StoreFoldersInFlight(count);
        dialogs->folders << TreePath(folder);
        page->AddAdditionalFolder();
    }
    QTreeWidget* list = page->foldersList();
    QTRY_VERIFY_WITH_TIMEOUT(AllRowsEnded(list), 10000);
    const WorkerTable& workers = page->workers();
    // One worker per added root, in the order the roots were added.
    QCOMPARE(workers.size(), std::size_t(added.size()));
    for (int i = 0; i < added.size(); ++i) {
        // The worker's path is the chosen folder plus one trailing slash.
        QCOMPARE(workers.root(static_cast<std::size_t>(i)).path, (TreePath(added[i].first) + '/').toStdString());
        QCOMPARE(workers.root(static_cast<std::size_t>(i)).foldersInFlight,
                 static_cast<std::uint32_t>(added[i].second));
        QCOMPARE(Status(list, i), QStringLiteral("COMPLETED"));
    }
    // Whatever the count, a root finds all it holds.
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("8"));
    sheet.accept();
}

void ScanSheetTest::overlappingFoldersAreRefused_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("refusals");
    // "a/" is the same folder as "a" once the slash is added, so it is refused once.
    QTest::newRow("same folder twice") << QStringList{"a", "a/"} << QStringList{"a/"} << 1;
    // A subfolder of an existing row is refused.
    QTest::newRow("subfolder of a row") << QStringList{"b", "b/sub"} << QStringList{"b/"} << 1;
    // A parent added after its subfolder is accepted, and both rows are kept.
    QTest::newRow("parent of a row") << QStringList{"b/sub", "b"} << QStringList{"b/sub/", "b/"} << 0;
    // r1x only begins like r1; folders are compared as whole path components, so both are added.
    QTest::newRow("name that only begins alike")
        << QStringList{"many/r1", "many/r1x"} << QStringList{"many/r1/", "many/r1x/"} << 0;
}

void ScanSheetTest::overlappingFoldersAreRefused()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, rows);
    QFETCH(int, refusals);
    // Created for the last row; the other folders already exist in the tree.
    QDir(tree->path()).mkpath(QStringLiteral("many/r1x"));
    CMainFrame frame;
    frame.CancelStartupSequence();
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QVERIFY(WaitForLoad(page));
    for (const QString& folder : chosen) {
        dialogs->folders << TreePath(folder);
        page->AddAdditionalFolder();
    }
    QStringList expected;
    for (const QString& row : rows)
        expected << TreePath(row);
    QCOMPARE(page->FolderPaths(), expected);
    QCOMPARE(dialogs->informed.size(), refusals);
    if (refusals > 0) {
        // The refusal message shows the refused path with one trailing slash. The caption and text
        // are joined with "|" by the injected dialog.
        QString refused = TreePath(chosen.last());
        if (!refused.endsWith('/'))
            refused += '/';
        QCOMPARE(dialogs->informed.first(), QStringLiteral("Folder or SubFolder already present!|") + refused);
    }
    sheet.reject();
}

void ScanSheetTest::countTextAndDeleteLinkFollowChecks()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QVERIFY(WaitForLoad(page));
    dialogs->folders << TreePath("a") << TreePath("b") << TreePath("many");
    for (int i = 0; i < 3; ++i)
        page->AddAdditionalFolder();
    // Unchecking one of three rows leaves two counted.
    page->foldersList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    // QTRY, because the count text may update after the check change is processed.
    QTRY_COMPARE(page->countText()->text(), QStringLiteral("2 additional folder(s) selected."));
    QVERIFY(page->deleteLink()->isVisible());
    for (int row = 0; row < 3; ++row)
        page->foldersList()->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
    QTRY_COMPARE(page->countText()->text(), QStringLiteral("No additional folders selected!"));
    // With no row checked, the delete link is hidden.
    QVERIFY(page->deleteLink()->isHidden());
    sheet.reject();
}

void ScanSheetTest::deletingAllRowsAsksFirst()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QVERIFY(WaitForLoad(page));
    dialogs->folders << TreePath("a") << TreePath("b");
    page->AddAdditionalFolder();
    page->AddAdditionalFolder();
    // Both scans are left to end, so the deletions below do not stop a running worker.
    QTRY_VERIFY_WITH_TIMEOUT(AllRowsEnded(page->foldersList()), 10000);
    // Answers No to the question asked when all rows are checked; no row is deleted.
    dialogs->confirmAnswer = false;
    page->DeleteCheckedFolders();
    QCOMPARE(
        dialogs->confirmed,
        QStringList{"Please confirm!|All items are checked! Are you sure you want to delete all Additional Folders?"});
    QCOMPARE(page->FolderPaths().size(), 2);
    // With one row unchecked nothing is asked and only the checked row goes.
    page->foldersList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    QTRY_VERIFY(page->deleteLink()->isVisible());
    // Only row 1 (b) is checked now. The link deletes it without asking, and a/ remains.
    QTest::mouseClick(page->deleteLink(), Qt::LeftButton);
    QCOMPARE(dialogs->confirmed.size(), 1);
    QCOMPARE(page->FolderPaths(), QStringList{TreePath("a/")});
    // Yes deletes them all.
    page->foldersList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    dialogs->confirmAnswer = true;
    // Both rows checked again: the question is asked, Yes is answered, and every row goes.
    page->DeleteCheckedFolders();
    QCOMPARE(page->FolderPaths(), QStringList());
    sheet.reject();
}

void ScanSheetTest::deletingScanningRowStopsItFirst()
{
    ScanWorkerGate gate;
    // Holds each worker when it reports, so both scans are still running when the deletion starts.
    gate.HoldAll();
    // Each report's state goes to the gate, which decides whether that worker waits.
    ScanRowSink::SetReportObserver([&gate](std::uint64_t, std::int32_t state) { gate.Arrive(state); });
    CMainFrame frame;
    frame.CancelStartupSequence();
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    // A failing check must not leave the workers held while the sheet joins them.
    const auto releaseOnExit = qScopeGuard([&gate] { gate.Release(); });
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QVERIFY(WaitForLoad(page));
    dialogs->folders << TreePath("a") << TreePath("b");
    page->AddAdditionalFolder();
    page->AddAdditionalFolder();
    // Waits until both workers are held.
    QTRY_COMPARE(gate.held(), 2);
    // Only row 1 (b) stays checked, so only its worker must be stopped.
    page->foldersList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // Read before deletion, because the row's item is gone afterwards.
    const quint64 deletedRowId =
        page->foldersList()->topLevelItem(1)->data(0, CSearchLocations_LogicalDrives::RowIdRole).value<quint64>();
    QList<quint64> ended;
    connect(page, &CSearchLocations_LogicalDrives::RootEnded, this, [&ended](quint64 rowId) { ended << rowId; });
    // The held workers go on a moment after the deletion has begun waiting.
    QTimer::singleShot(100, this, [&gate] { gate.Release(); });
    // The release timer has to fire while this call waits. When the call returns, the deleted
    // row's worker has already ended and RootEnded has been emitted for it.
    page->DeleteCheckedFolders();
    QCOMPARE(page->FolderPaths(), QStringList{TreePath("a/")});
    QVERIFY(ended.contains(deletedRowId));
    const WorkerTable& workers = page->workers();
    // The worker table keeps both entries after the row is deleted. The deleted one ends as
    // ForcedStop.
    QCOMPARE(workers.size(), std::size_t(2));
    QCOMPARE(workers.root(1).rowId, deletedRowId);
    QCOMPARE(workers.root(1).finalState, static_cast<std::int32_t>(ScanState::ForcedStop));
    // The row that stayed was not stopped.
    QTRY_VERIFY_WITH_TIMEOUT(AllRowsEnded(page->foldersList()), 10000);
    QCOMPARE(Status(page->foldersList(), 0), QStringLiteral("COMPLETED"));
    sheet.accept();
}

void ScanSheetTest::okWritesProjectFileAndTotalsReachFrame()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    // The frame's project file is the one init named through the settings.
    QCOMPARE(QString::fromStdString(frame.projectFile()->path()), projectFile);
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QVERIFY(WaitForLoad(page));
    dialogs->folders << TreePath("a") << TreePath("many") << TreePath("b");
    for (int i = 0; i < 3; ++i)
        page->AddAdditionalFolder();
    // many/ is unchecked. It still counts in the saved file, but not in foldersSelected.
    page->foldersList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    page->startupBox()->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(AllRowsEnded(page->foldersList()), 10000);
    QTest::mouseClick(sheet.buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
    QCOMPARE(sheet.foldersSelected, 2);
    // Every row is saved, the unchecked one included, in the order added, with three-digit entry
    // numbers.
    const QByteArray expected =
        "[AdditionalPaths]\nAdditional_Paths_Count=3\nAdditional_Path_000=" + QFile::encodeName(TreePath("a/")) +
        "\nAdditional_Path_001=" + QFile::encodeName(TreePath("many/")) +
        "\nAdditional_Path_002=" + QFile::encodeName(TreePath("b/")) + "\n";
    QCOMPARE(ReadFile(projectFile), expected);
    // The startup box that was checked above is written as 1.
    QCOMPARE(ReadSetting(QStringLiteral("ShowFoldersAndDrivesDlgOnStartup"), -1), 1);
    // x.txt twice, y.txt, z.dat and f.txt eight times: 4 groups, 1 + 7 duplicates.
    QCOMPARE(frame.session().scanTotals().groups, qint64(4));
    QCOMPARE(frame.session().scanTotals().duplicates, qint64(8));
    // 3 + 5 + 3 + 1 + 8 × 4 = 44 bytes in all. The originals, one file per group, come to 3 + 5 +
    // 1 + 4 = 13.
    QCOMPARE(frame.session().scanTotals().allBytes, quint64(3 + 5 + 3 + 1 + 8 * 4));
    QCOMPARE(frame.session().scanTotals().originalBytes, quint64(3 + 5 + 1 + 4));
}

void ScanSheetTest::reopeningReloadsAndRescans()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    {
        const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
        CPropertySheetScan& sheet = *ownedSheet;
        sheet.show();
        QVERIFY(WaitForLoad(sheet.page()));
        dialogs->folders << TreePath("a") << TreePath("b");
        sheet.page()->AddAdditionalFolder();
        sheet.page()->AddAdditionalFolder();
        // Saved unchecked, to show that reloading does not keep the check state.
        sheet.page()->foldersList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        sheet.accept();
    }
    // Empties the session's index, so the totals below come only from the rescan.
    ClearIndex(frame.session().index());
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QVERIFY(WaitForLoad(page));
    QCOMPARE(page->FolderPaths(), (QStringList{TreePath("a/"), TreePath("b/")}));
    // Reloaded rows come back checked.
    QCOMPARE(page->foldersList()->topLevelItem(1)->checkState(0), Qt::Checked);
    QTRY_VERIFY_WITH_TIMEOUT(AllRowsEnded(page->foldersList()), 10000);
    QCOMPARE(Status(page->foldersList(), 0), QStringLiteral("COMPLETED"));
    QCOMPARE(Status(page->foldersList(), 1), QStringLiteral("COMPLETED"));
    sheet.accept();
    // a and b together hold x.txt, y.txt and z.dat, which gives 3 groups.
    QCOMPARE(frame.session().scanTotals().groups, qint64(3));
}

void ScanSheetTest::cancelLeavesProjectFileAlone()
{
    // Contents the sheet must leave unchanged, including the comment line.
    WriteFile(projectFile, "; mine\n[AdditionalPaths]\nAdditional_Paths_Count=0\n");
    WriteSetting(QStringLiteral("ShowFoldersAndDrivesDlgOnStartup"), 0);
    CMainFrame frame;
    frame.CancelStartupSequence();
    // Groups total of 77, so any overwrite of the totals would show.
    frame.StoreScanTotals(77, 0, 0, 0);
    // The frame's own run: the sheet is cancelled as soon as it has loaded.
    QTimer closer;
    // Ticks every 20 ms and does nothing until the sheet is the active modal widget and its load
    // has finished. The first such tick adds a/ and checks the startup box; a later tick presses
    // Escape.
    connect(&closer, &QTimer::timeout, this, [this] {
        auto* sheet = qobject_cast<CPropertySheetScan*>(QApplication::activeModalWidget());
        if (sheet == nullptr || sheet->page()->findChild<QTimer*>(QStringLiteral("TIMER_LOAD"))->isActive())
            return;
        if (sheet->page()->FolderPaths().isEmpty()) {
            dialogs->folders << TreePath("a");
            sheet->page()->AddAdditionalFolder();
            sheet->page()->startupBox()->setChecked(true);
            return;
        }
        QTest::keyClick(sheet, Qt::Key_Escape);
    });
    closer.start(20);
    // Blocks in the sheet's modal loop until the timer's Escape cancels it.
    frame.RunScanSheet(IDC_BUTTON_SCAN_FOR_DUPLICATES);
    // Cancel leaves the file byte for byte, keeps the startup setting at 0 and the totals at 77.
    // The newest output line says nothing was selected.
    QCOMPARE(ReadFile(projectFile), QByteArray("; mine\n[AdditionalPaths]\nAdditional_Paths_Count=0\n"));
    QCOMPARE(ReadSetting(QStringLiteral("ShowFoldersAndDrivesDlgOnStartup"), -1), 0);
    QCOMPARE(frame.session().scanTotals().groups, qint64(77));
    QCOMPARE(OutputLines(frame).first(), QStringLiteral("No Logical Disk Drives or Additional Folders Selected!"));
}

void ScanSheetTest::addFoldersCommandOpensChooserByItself()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    qint64 shownAt = -1;
    int addFolderPeriod = 0;
    QTimer closer;
    // Records when the page came up, then accepts once the chooser has been asked and every row
    // has ended.
    connect(&closer, &QTimer::timeout, this, [this, &shownAt, &addFolderPeriod] {
        auto* sheet = qobject_cast<CPropertySheetScan*>(QApplication::activeModalWidget());
        if (sheet == nullptr)
            return;
        if (shownAt < 0) {
            // When the page is up, the chooser's timer is running; it started at most as long ago as it has run.
            auto* addFolder = sheet->page()->findChild<QTimer*>(QStringLiteral("TIMER_ADD_FOLDER"));
            // -1 records that the chooser's timer was not running when the page was first seen.
            addFolderPeriod = addFolder->isActive() ? addFolder->interval() : -1;
            // The time shown is now minus the part of the interval that has already run, interval
            // minus remainingTime.
            shownAt = dialogs->clock.elapsed() -
                      (addFolder->isActive() ? addFolder->interval() - addFolder->remainingTime() : 0);
        }
        if (!dialogs->chooserTimes.isEmpty() && AllRowsEnded(sheet->page()->foldersList()))
            sheet->accept();
    });
    // Ticks every 5 ms, so the page is seen soon after it appears.
    closer.start(5);
    dialogs->folders << TreePath("b");
    // trigger returns after the timer handler accepts the sheet.
    frame.commands()->action(IDC_BUTTON_ADD_ADDITIONAL_FOLDERS)->trigger();
    QCOMPARE(dialogs->chooserTimes.size(), 1);
    // The page opens the chooser by itself through a 250 ms timer.
    QCOMPARE(addFolderPeriod, 250);
    // Expects the chooser to open no earlier than 245 ms after the page came up, 5 ms short of the
    // interval.
    QVERIFY2(dialogs->chooserTimes.first() - shownAt >= 245,
             qPrintable(QString::number(dialogs->chooserTimes.first() - shownAt)));
    // b holds x.txt and z.dat, so the session has 2 groups.
    QCOMPARE(frame.session().scanTotals().groups, qint64(2));
    QVERIFY(!OutputLines(frame).contains(QStringLiteral("No Logical Disk Drives or Additional Folders Selected!")));

    // "Scan Duplicates" does not open the chooser by itself.
    closer.disconnect();
    // Rejects the sheet once it has loaded.
    connect(&closer, &QTimer::timeout, this, [] {
        if (auto* sheet = qobject_cast<CPropertySheetScan*>(QApplication::activeModalWidget());
            sheet != nullptr && !sheet->page()->findChild<QTimer*>(QStringLiteral("TIMER_LOAD"))->isActive())
            sheet->reject();
    });
    frame.commands()->action(IDC_BUTTON_SCAN_FOR_DUPLICATES)->trigger();
    // The chooser count is unchanged: this command opened no chooser.
    QCOMPARE(dialogs->chooserTimes.size(), 1);
}

void ScanSheetTest::loadingReportsWhatIsNotThere_data()
{
    // %T stands for the tree path and %P for the project file; both are replaced in the test.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("lines"); // newest first
    // The count says 2 but only one entry exists. The missing second entry is reported with an
    // empty path.
    QTest::newRow("one listed entry missing")
        << QByteArray("[AdditionalPaths]\nAdditional_Paths_Count=2\nAdditional_Path_000=%T/a/\n") << QStringList{"a/"}
        << QStringList{"Additional Folder not available anymore: "};
    // The gone folder is reported and left out, while b/ loads.
    QTest::newRow("deleted folder") << QByteArray(
                                           "[AdditionalPaths]\nAdditional_Paths_Count=2\nAdditional_Path_000=%T/gone/\n"
                                           "Additional_Path_001=%T/b/\n")
                                    << QStringList{"b/"}
                                    << QStringList{"Additional Folder not available anymore: %T/gone/"};
    QTest::newRow("empty value") << QByteArray("[AdditionalPaths]\nAdditional_Paths_Count=1\nAdditional_Path_000=\n")
                                 << QStringList{} << QStringList{"Additional Folder not available anymore: "};
    // One of the 2,000,000,000 listed entries is present. The other 1,999,999,999 are summed up in
    // a single line.
    QTest::newRow("absurd count")
        << QByteArray("[AdditionalPaths]\nAdditional_Paths_Count=2000000000\nAdditional_Path_000=%T/a/\n")
        << QStringList{"a/"}
        << QStringList{"1,999,999,999 of the 2,000,000,000 folders listed in %P are missing from it."};
    // A count that is not a number is reported, and every entry found in the file is still loaded.
    QTest::newRow("count not a number")
        << QByteArray(
               "[AdditionalPaths]\nAdditional_Paths_Count=two\nAdditional_Path_000=%T/a/\nAdditional_Path_001=%T/b/\n")
        << QStringList{"a/", "b/"}
        << QStringList{"The folder count \"two\" in %P is not a number of folders; the 2 folder entries found in it "
                       "were loaded."};
    QTest::newRow("negative count") << QByteArray(
                                           "[AdditionalPaths]\nAdditional_Paths_Count=-1\nAdditional_Path_000=%T/a/\n")
                                    << QStringList{"a/"}
                                    << QStringList{"The folder count \"-1\" in %P is not a number of folders; the 1 "
                                                   "folder entries found in it were loaded."};
    // Nested folders from the file are both loaded, although adding b/sub after b through the
    // chooser is refused.
    QTest::newRow("nested folders both loaded") << QByteArray("[AdditionalPaths]\nAdditional_Paths_Count=2\nAdditional_"
                                                              "Path_000=%T/b/\nAdditional_Path_001=%T/b/sub/\n")
                                                << QStringList{"b/", "b/sub/"} << QStringList{};
    // A file that is not INI text gives no rows and no lines.
    QTest::newRow("garbage only") << QByteArray("\x01\x02 not an ini file\n[[[\n==\n") << QStringList{}
                                  << QStringList{};
}

void ScanSheetTest::loadingReportsWhatIsNotThere()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, lines);
    content.replace("%T", QFile::encodeName(tree->path()));
    WriteFile(projectFile, content);
    CMainFrame frame;
    frame.CancelStartupSequence();
    // Lines the frame wrote before the sheet opened.
    const int linesBefore = OutputLines(frame).size();
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QVERIFY(WaitForLoad(page));
    QStringList expectedRows;
    for (const QString& row : rows)
        expectedRows << TreePath(row);
    QCOMPARE(page->FolderPaths(), expectedRows);
    QTRY_VERIFY_WITH_TIMEOUT(AllRowsEnded(page->foldersList()), 10000);
    QStringList written = OutputLines(frame);
    // Newest lines come first, so the lines added since the sheet opened are the leading ones.
    written = written.mid(0, written.size() - linesBefore);
    QStringList expectedLines;
    for (QString line : lines)
        expectedLines << line.replace(QStringLiteral("%T"), tree->path()).replace(QStringLiteral("%P"), projectFile);
    QCOMPARE(written, expectedLines);
    sheet.reject();
}

void ScanSheetTest::unwritableProjectFileIsReported()
{
    // The project file's place is a folder: no user, root included, can write a file there.
    QVERIFY(QDir().mkpath(projectFile));
    CMainFrame frame;
    frame.CancelStartupSequence();
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    QVERIFY(WaitForLoad(sheet.page()));
    dialogs->folders << TreePath("a");
    sheet.page()->AddAdditionalFolder();
    sheet.accept();
    // The newest line names the file and the system error text for a path that is a folder.
    QCOMPARE(OutputLines(frame).first(),
             QStringLiteral("Could not save the additional folders to %1: Is a directory.").arg(projectFile));
}

void ScanSheetTest::rowBeyondWorkerLimitSaysSo()
{
    // 2,049 folders from the project file: the last row gets no worker.
    QByteArray content = "[AdditionalPaths]\nAdditional_Paths_Count=2049\n";
    const QString base = TreePath("limit");
    for (int i = 0; i < 2049; ++i) {
        const QString folder = QStringLiteral("%1/f%2/").arg(base).arg(i);
        QDir().mkpath(folder);
        // PathKey(i) gives the INI key name of entry i.
        content += QByteArray::fromStdString(ProjectFolders::PathKey(static_cast<std::uint64_t>(i))) + "=" +
                   QFile::encodeName(folder) + "\n";
    }
    WriteFile(projectFile, content);
    CMainFrame frame;
    frame.CancelStartupSequence();
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QVERIFY(WaitForLoad(page));
    QCOMPARE(page->foldersList()->topLevelItemCount(), 2049);
    // 2,049 rows get 2,048 workers.
    QCOMPARE(page->workers().size(), std::size_t(2048));
    // The row without a worker is marked NOT SCANNED right after loading.
    QCOMPARE(Status(page->foldersList(), 2048), QStringLiteral("NOT SCANNED"));
    // Allows 60 s for 2,048 roots to finish.
    QTRY_VERIFY_WITH_TIMEOUT(AllRowsEnded(page->foldersList()), 60000);
    QCOMPARE(Status(page->foldersList(), 2047), QStringLiteral("COMPLETED"));
    QVERIFY(OutputLines(frame).contains(
        QStringLiteral("Not scanned: %1/f2048/ (one scan takes at most 2,048 folders; delete rows and add it again in "
                       "a new scan).")
            .arg(base)));
    sheet.accept();
}

void ScanSheetTest::rootFailuresReachOutputPane()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QVERIFY(WaitForLoad(page));
    // A folder that vanishes between the chooser and the scan.
    dialogs->folders << TreePath("vanished");
    page->AddAdditionalFolder();
    QTRY_VERIFY_WITH_TIMEOUT(AllRowsEnded(page->foldersList()), 10000);
    // A root that is gone ends with errors instead of completing.
    QCOMPARE(Status(page->foldersList(), 0), QStringLiteral("FINISHED [w/Errors]"));
    // The newest output line starts with the failing root's path.
    QVERIFY2(OutputLines(frame).first().startsWith(QStringLiteral("Could not scan %1/vanished/").arg(tree->path())),
             qPrintable(OutputLines(frame).first()));

    // Permission bits do not stop root, so the locked-folder case runs only for other users.
    if (::geteuid() != 0) {
        WriteFile(TreePath("locked/inner/secret.txt"), "s");
        ::chmod(QFile::encodeName(TreePath("locked/inner")).constData(), 0);
        dialogs->folders << TreePath("locked");
        page->AddAdditionalFolder();
        // Permissions are restored before the checks, so the temporary tree can still be removed
        // if a check fails.
        QTRY_VERIFY_WITH_TIMEOUT(AllRowsEnded(page->foldersList()), 10000);
        ::chmod(QFile::encodeName(TreePath("locked/inner")).constData(), 0755);
        QCOMPARE(Status(page->foldersList(), 1), QStringLiteral("FINISHED [w/Errors]"));
        // The newest line names the inner folder that could not be read.
        QVERIFY2(OutputLines(frame).first().contains(TreePath("locked/inner/")),
                 qPrintable(OutputLines(frame).first()));
    }
    sheet.reject();
}

void ScanSheetTest::foldersKeepTheirBytes()
{
    // A folder name that is not UTF-8 and one with a line break: loaded, scanned and saved back byte for byte.
    const QByteArray base = QFile::encodeName(tree->path());
    const QByteArray odd = base + "/caf\xe9/";
    const QByteArray broken = base + "/two\nlines/";
    QVERIFY(::mkdir(odd.constData(), 0755) == 0);
    QVERIFY(::mkdir(broken.constData(), 0755) == 0);
    // An empty x.txt in the odd folder, so the scan has one file there.
    std::FILE* file = std::fopen((odd + "x.txt").constData(), "wb");
    QVERIFY(file != nullptr);
    std::fclose(file);
    {
        // Scoped, so the CIniFile object is gone before the file is read back.
        CIniFile file(projectFile.toStdString());
        std::string error;
        QVERIFY(ProjectFolders::Write(file, {odd.toStdString(), broken.toStdString()}, error));
    }
    const QByteArray before = ReadFile(projectFile);
    CMainFrame frame;
    frame.CancelStartupSequence();
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QVERIFY(WaitForLoad(page));
    QCOMPARE(page->foldersList()->topLevelItemCount(), 2);
    // The raw path role holds the folder's exact bytes.
    QCOMPARE(page->foldersList()->topLevelItem(0)->data(0, CSearchLocations_LogicalDrives::RawPathRole).toByteArray(),
             odd);
    QTRY_VERIFY_WITH_TIMEOUT(AllRowsEnded(page->foldersList()), 10000);
    QCOMPARE(Status(page->foldersList(), 0), QStringLiteral("COMPLETED"));
    // One file is counted, of 0 bytes.
    QCOMPARE(page->foldersList()->topLevelItem(0)->text(1), QStringLiteral("1"));
    sheet.accept();
    // Accept writes the file again, byte for byte as it was.
    QCOMPARE(ReadFile(projectFile), before);
    // QTemporaryDir cannot remove a name that is not UTF-8.
    ::unlink((odd + "x.txt").constData());
    ::rmdir(odd.constData());
}

void ScanSheetTest::placementIsKept()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    {
        const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
        CPropertySheetScan& sheet = *ownedSheet;
        sheet.show();
        // Resized, then closed, so the sheet's placement is stored.
        sheet.resize(900, 700);
        sheet.reject();
    }
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    // The next sheet opens at the saved size, before it is shown.
    QCOMPARE(sheet.size(), QSize(900, 700));
    // The placement is stored under the sheet's class name.
    QVERIFY(Store().contains(QStringLiteral("WindowPlacement/CPropertySheetScan")));
}

void ScanSheetTest::closingWhileEightRootsScan_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void ScanSheetTest::closingWhileEightRootsScan()
{
    QFETCH(bool, ok);
    ScanWorkerGate gate;
    gate.HoldAll();
    ScanRowSink::SetReportObserver([&gate](std::uint64_t, std::int32_t state) { gate.Arrive(state); });
    CMainFrame frame;
    frame.CancelStartupSequence();
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    const auto releaseOnExit = qScopeGuard([&gate] { gate.Release(); });
    sheet.show();
    CSearchLocations_LogicalDrives* page = sheet.page();
    QVERIFY(WaitForLoad(page));
    // Eight roots, many/r0 to many/r7.
    for (int i = 0; i < 8; ++i) {
        dialogs->folders << TreePath(QStringLiteral("many/r%1").arg(i));
        page->AddAdditionalFolder();
    }
    // All eight workers are held before the button is clicked.
    QTRY_COMPARE(gate.held(), 8);
    // The window keeps answering while it waits: a timer due during the wait fires in it.
    bool timerRan = false;
    QTimer::singleShot(30, this, [&timerRan] { timerRan = true; });
    // Releases the workers 120 ms later, after the click has begun waiting.
    QTimer::singleShot(120, this, [&gate] { gate.Release(); });
    QPushButton* button = sheet.buttons()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    // The click returns only once every worker has stopped, and it keeps processing events while
    // it waits.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(timerRan);
    QCOMPARE(sheet.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // With OK and with Cancel alike, every row ends as FORCED STOP.
    for (int row = 0; row < 8; ++row)
        QCOMPARE(Status(page->foldersList(), row), QStringLiteral("FORCED STOP"));
    QVERIFY(page->workers().AllWorkersDeletable());
    // OK keeps the 8 rows as selected and writes the project file; Cancel reports 0 and writes no
    // file.
    QCOMPARE(sheet.foldersSelected, ok ? 8 : 0);
    QCOMPARE(QFile::exists(projectFile), ok);
}

// Generates main for this test class.
QTEST_MAIN(ScanSheetTest)
#include "ScanSheetTest.moc"
