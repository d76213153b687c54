// The figures the window shows after a deletion, checked against what is left on the disk: the group rows, the
// category rows, the members view's header, the properties pane, the status bar, the badges and the exports.
// And the panes after the scan dialog was cancelled over existing results.

#include "frame/DeletionDialogs.h"
#include "project/CIniFile.h"
#include "settings/Settings.h"
#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "panes/CListBox_Duplicates_DockingPane.h"
#include "panes/CPropertiesWnd.h"
#include "report/CategorySummary.h"
#include "report/Format.h"
#include "models/MemberListModel.h"
#include "scan/CategoryTable.h"
#include "scan/GroupIndex.h"
#include "frame/CMainFrame.h"
#include "session/ResultsSession.h"
#include "dialogs/CPropertySheetScan.h"
#include "dialogs/CSearchLocations_LogicalDrives.h"
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"

#include "tests/ui/WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <optional>
#include <map>
#include <memory>
#include <string>

namespace
{

QStringList chooserAnswers;





// Line `line` (0 = title) of a row's text.
QString RowLine(const CListBoxCategories* list, int row, int line)
{
    return list->ItemText(row).split(QLatin1Char('\n')).value(line);
}

QString Number(std::uint64_t value)
{
    return QString::fromStdString(FormatNumber(value));
}

QString Size(std::uint64_t value)
{
    return QString::fromStdString(FormatSize(value));
}

// What one file name holds on the disk.
struct NameOnDisk {
    int category = -1;
    std::int64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t originalBytes = 0;
    std::int64_t Duplicates() const { return files - 1; }
    std::uint64_t SpaceToFree() const { return bytes - originalBytes; }
};

struct CategoryOnDisk {
    std::int64_t groups = 0, duplicates = 0;
    std::uint64_t bytes = 0, spaceToFree = 0;
};

// The expected figures, counted from the files left in the tree; the original of every name is the one in a/.
struct DiskFigures {
    std::map<std::string, NameOnDisk> names; // in byte order, as the group list sorts
    std::map<int, CategoryOnDisk> categories;
    std::uint64_t groups = 0, duplicates = 0, originalBytes = 0, allBytes = 0, spaceToFree = 0;
};

DiskFigures CountTheDisk(const CategoryTable& categories, const QString& root)
{
    DiskFigures disk;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        const std::string name = QFile::encodeName(file.fileName()).toStdString();
        NameOnDisk& entry = disk.names[name];
        entry.category = ClassifyExtension(categories, ExtensionOf(name));
        ++entry.files;
        entry.bytes += static_cast<std::uint64_t>(file.size());
        if (file.dir().dirName() == QLatin1String("a"))
            entry.originalBytes = static_cast<std::uint64_t>(file.size());
    }
    for (const auto& [name, entry] : disk.names) {
        ++disk.groups;
        disk.duplicates += static_cast<std::uint64_t>(entry.Duplicates());
        disk.originalBytes += entry.originalBytes;
        disk.allBytes += entry.bytes;
        disk.spaceToFree += entry.SpaceToFree();
        if (entry.Duplicates() > 0) {
            CategoryOnDisk& category = disk.categories[entry.category];
            ++category.groups;
            category.duplicates += entry.Duplicates();
            category.bytes += entry.bytes;
            category.spaceToFree += entry.SpaceToFree();
        }
    }
    return disk;
}

enum class Mode {
    DeleteSelected,
    DeleteSelectedWholeGroup,
    DeleteAllSelected,
    DeleteAllDuplicates,
    DeleteAllDuplicatesKeepingWhatDiffers
};

} // namespace

Q_DECLARE_METATYPE(Mode)

class TotalsAfterDeletionTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyFigureShowsWhatIsLeft_data();
    void everyFigureShowsWhatIsLeft();
    void cancelOverResultsLeavesCategoryClicksWorking_data();
    void cancelOverResultsLeavesCategoryClicksWorking();

private:
    QString Path(const QString& relative) const { return tree->filePath(relative); }
    void SelectCategory(CMainFrame& frame, int category);
    void SelectGroup(CMainFrame& frame, int category, const std::string& name);
    void CheckFiles(CMainFrame& frame, const QStringList& relativePaths);
    void CheckEveryFigure(CMainFrame& frame, int selectedCategory, const std::string& selectedGroup,
                          const QStringList& stillChecked);
    void CheckExportsAgree(CMainFrame& frame, const DiskFigures& disk);

    std::unique_ptr<QTemporaryDir> tree;
    std::unique_ptr<QTemporaryDir> projectFolder;
    std::unique_ptr<QTemporaryDir> dataHome;
    std::optional<ScriptedScanDialogs> dialogs;
};

void TotalsAfterDeletionTest::init()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
              QStringLiteral("Ferrulo v2.17"))
        .clear();
    projectFolder = std::make_unique<QTemporaryDir>();
    WriteStringSetting(QString(), projectFolder->path());
    // The Trash of these tests is a temporary folder of their own.
    dataHome = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome->path()));
    tree = std::make_unique<QTemporaryDir>();
    // The copies in "a" are made first and so are the originals. Sizes differ within a group, so that a figure
    // that counts the wrong member shows.
    WriteFile(Path("a/p.jpg"), "0123456789");
    WriteFile(Path("a/q.jpg"), "12345");
    WriteFile(Path("a/s.mp3"), QByteArray(100, 's'));
    WriteFile(Path("a/only.dat"), "123");
    WriteFile(Path("b/p.jpg"), QByteArray(20, 'p'));
    WriteFile(Path("b/q.jpg"), "12345"); // the one copy identical to its original
    WriteFile(Path("b/s.mp3"), QByteArray(120, 's'));
    WriteFile(Path("c/p.jpg"), QByteArray(30, 'p'));
    WriteFile(Path("c/s.mp3"), QByteArray(90, 's'));

    dialogs.emplace(&chooserAnswers);
}

void TotalsAfterDeletionTest::cleanup()
{
    dialogs.reset();
    qunsetenv("XDG_DATA_HOME");
}


// A click on the category's row, as the user makes it.
void TotalsAfterDeletionTest::SelectCategory(CMainFrame& frame, int category)
{
    CListBoxCategories* list = frame.categoryList();
    const int row = RowWithKey(list, category);
    QVERIFY(row >= 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    QCOMPARE(list->CurrentSelection(), row);
    QTRY_VERIFY(!frame.showGroupTimer()->isActive());
}

void TotalsAfterDeletionTest::SelectGroup(CMainFrame& frame, int category, const std::string& name)
{
    SelectCategory(frame, category);
    CListBoxCategories* list = frame.duplicatesList();
    const int row = RowOfGroup(list, name);
    QVERIFY(row >= 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    QCOMPARE(frame.membersView()->groupName(), name);
}

// The rows of these files, found by path: the three folders are walked at once, so the members' order varies.
void TotalsAfterDeletionTest::CheckFiles(CMainFrame& frame, const QStringList& relativePaths)
{
    CIterationsListFormView* view = frame.membersView();
    for (const QString& relative : relativePaths) {
        bool found = false;
        for (const QModelIndex& row : view->MemberRows()) {
            if (QFile::decodeName(row.data(int(MemberListModel::Role::FullPath)).toByteArray()) == Path(relative)) {
                view->members()->setData(row, Qt::Checked, Qt::CheckStateRole);
                found = true;
            }
        }
        QVERIFY2(found, qPrintable(relative));
    }
}

// Every figure of the window against the disk. The badges count only `stillChecked`, the checked files that the
// deletion left on the disk.
void TotalsAfterDeletionTest::CheckEveryFigure(CMainFrame& frame, int selectedCategory,
                                               const std::string& selectedGroup, const QStringList& stillChecked)
{
    const DiskFigures disk = CountTheDisk(frame.session().index().categories, tree->path());
    const ScanIndex& index = frame.session().index();
    std::map<std::string, int> checkedInGroup;
    std::map<int, int> checkedInCategory;
    for (const QString& relative : stillChecked) {
        QVERIFY(QFile::exists(Path(relative)));
        const std::string name = QFile::encodeName(QFileInfo(relative).fileName()).toStdString();
        ++checkedInGroup[name];
        ++checkedInCategory[disk.names.at(name).category];
    }

    // The category rows: one per category with a duplicate left, with its figures and no badge.
    CListBoxCategories* categories = frame.categoryList();
    int categoryRows = 0;
    for (int row = 0; row < categories->count(); ++row) {
        const int key = categories->ItemKey(row);
        if (key < 0)
            continue;
        ++categoryRows;
        QVERIFY2(disk.categories.count(key) == 1, qPrintable(categories->ItemText(row)));
        const CategoryOnDisk& expected = disk.categories.at(key);
        QCOMPARE(RowLine(categories, row, 1), "Duplicates: " + Number(expected.duplicates));
        QCOMPARE(RowLine(categories, row, 2), "Duplicates Size: " + Size(expected.bytes));
        QCOMPARE(categories->ItemData(row)->checked, checkedInCategory[key]);
    }
    QCOMPARE(categoryRows, static_cast<int>(disk.categories.size()));

    // The group rows of the selected category: a group without a duplicate left is gone.
    CListBoxCategories* groups = frame.duplicatesList();
    QStringList shown, expectedRows;
    for (int row = 0; row < groups->count(); ++row) {
        shown << QString::fromStdString(groups->ItemFileName(row)) + " " + RowLine(groups, row, 1).trimmed();
        QCOMPARE(groups->ItemData(row)->checked, checkedInGroup[groups->ItemFileName(row)]);
        const NameOnDisk& entry = disk.names.at(groups->ItemFileName(row));
        QCOMPARE(groups->ItemData(row)->total, static_cast<int>(entry.files));
    }
    for (const auto& [name, entry] : disk.names) {
        if (entry.category == selectedCategory && entry.Duplicates() > 0)
            expectedRows << QString::fromStdString(name) + " +" + QString::number(entry.Duplicates()) + " duplicates";
    }
    QCOMPARE(shown, expectedRows);

    // The members view's header: originals, duplicates and all bytes left.
    CIterationsListFormView* view = frame.membersView();
    QCOMPARE(view->originalsTotal()->text(), Number(disk.groups));
    QCOMPARE(view->duplicatesTotal()->text(), Number(disk.duplicates));
    QCOMPARE(view->sizeTotal()->text(), Size(disk.allBytes));
    QCOMPARE(frame.session().scanTotals().groups, static_cast<qint64>(disk.groups));
    QCOMPARE(frame.session().scanTotals().duplicates, static_cast<qint64>(disk.duplicates));

    // The properties pane: the whole scan, the selected category and the selected group.
    CPropertiesWnd* properties = frame.propertiesWnd();
    const QString scan = QStringLiteral("Current Scan");
    QCOMPARE(properties->PropertyValue(scan, "Originals"), Number(disk.groups));
    QCOMPARE(properties->PropertyValue(scan, "Original Sizes"), Size(disk.originalBytes));
    QCOMPARE(properties->PropertyValue(scan, "Duplicates"), Number(disk.duplicates));
    QCOMPARE(properties->PropertyValue(scan, "Duplicate Sizes"), Size(disk.allBytes));
    QCOMPARE(properties->PropertyValue(scan, "Space to Free"), Size(disk.spaceToFree));
    const CategoryOnDisk category =
        disk.categories.count(selectedCategory) ? disk.categories.at(selectedCategory) : CategoryOnDisk();
    const QString categoryName = QString::fromStdString(index.categories[selectedCategory].name);
    const QString chosen = QStringLiteral("Selected Group");
    QCOMPARE(properties->PropertyValue(chosen, "Name"), categoryName);
    QCOMPARE(properties->PropertyValue(chosen, "Duplicates"), Number(category.duplicates));
    QCOMPARE(properties->PropertyValue(chosen, "Duplicates Size"), Size(category.bytes));
    QCOMPARE(properties->PropertyValue(chosen, "Space to Free"), Size(category.spaceToFree));
    const NameOnDisk group = disk.names.at(selectedGroup);
    if (group.Duplicates() > 0) {
        QCOMPARE(properties->PropertyValue("Selected File", "Name"), QString::fromStdString(selectedGroup));
        QCOMPARE(properties->PropertyValue("Selected File", "Duplicates"), Number(group.Duplicates()));
        QCOMPARE(properties->PropertyValue("Selected File", "Duplicates Size"), Size(group.SpaceToFree()));
        QCOMPARE(view->groupName(), selectedGroup);
        QCOMPARE(view->MemberRows().size(), static_cast<int>(group.files));
    } else {
        QCOMPARE(properties->PropertyValue("Selected File", "Name"), QString());
        QCOMPARE(view->MemberRows().size(), 0);
    }

    // The status bar: the selected category's line, with what deleting its duplicates would free.
    QCOMPARE(
        frame.statusPane()->text(),
        QString::fromStdString(StatusSummaryLine(
            CategorySummaryLine(index.categories[selectedCategory].name, static_cast<std::int32_t>(category.groups),
                                static_cast<std::int32_t>(category.duplicates), category.bytes),
            category.spaceToFree)));

    // Selecting the category again fills the panes with the same figures.
    if (category.groups > 0) {
        SelectCategory(frame, selectedCategory);
        QCOMPARE(properties->PropertyValue(chosen, "Duplicates"), Number(category.duplicates));
        QCOMPARE(properties->PropertyValue(chosen, "Space to Free"), Size(category.spaceToFree));
        QCOMPARE(groups->count(), static_cast<int>(category.groups));
    }
}

// The CSV and the JSON export written after the deletion tell the same category figures, those of the disk.
void TotalsAfterDeletionTest::CheckExportsAgree(CMainFrame& frame, const DiskFigures& disk)
{
    const QString csvPath = tree->filePath("results.csv");
    const QString jsonPath = tree->filePath("results.json");
    for (const QString& path : {csvPath, jsonPath}) {
        CMainFrame::SetExportFileChooser([path](QWidget*) { return path; });
        frame.commands()->action(ID_FILE_EXPORT_RESULTS)->trigger();
    }
    CMainFrame::SetExportFileChooser(nullptr);

    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const qsizetype header = lines.indexOf(QStringLiteral("Category,Original files,Duplicates,Duplicate bytes"));
    QVERIFY(header >= 0);
    QStringList fromCsv = lines.mid(header + 1);

    QFile json(jsonPath);
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QJsonObject document = QJsonDocument::fromJson(json.readAll()).object();
    QStringList fromJson, fromDisk;
    for (const QJsonValue& value : document.value("categories").toArray()) {
        const QJsonObject category = value.toObject();
        if (category.value("duplicateCount").toInteger() > 0)
            fromJson << category.value("name").toString() + "," +
                            QString::number(category.value("duplicateCount").toInteger()) + "," +
                            QString::number(category.value("duplicateSize").toInteger());
    }
    for (const auto& [key, category] : disk.categories)
        fromDisk << QString::fromStdString(frame.session().index().categories[key].name) + "," +
                        QString::number(category.duplicates) + "," + QString::number(category.bytes);
    // CSV rows carry the number of groups as well; JSON does not.
    for (QString& line : fromCsv)
        line = line.section(QLatin1Char(','), 0, 0) + "," + line.section(QLatin1Char(','), 2);
    QCOMPARE(fromCsv, fromDisk);
    QCOMPARE(fromJson, fromDisk);
    const QJsonObject totals = document.value("totals").toObject();
    QCOMPARE(totals.value("groups").toInteger(), static_cast<qint64>(disk.groups));
    QCOMPARE(totals.value("duplicates").toInteger(), static_cast<qint64>(disk.duplicates));
    QCOMPARE(totals.value("allBytes").toInteger(), static_cast<qint64>(disk.allBytes));
}

void TotalsAfterDeletionTest::everyFigureShowsWhatIsLeft_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("toTrash");
    for (const bool trash : {false, true}) {
        const char* where = trash ? ", to the Trash" : "";
        QTest::addRow("Delete Selected, one copy%s", where) << Mode::DeleteSelected << trash;
        QTest::addRow("Delete Selected, the whole group%s", where) << Mode::DeleteSelectedWholeGroup << trash;
        QTest::addRow("Delete All Selected%s", where) << Mode::DeleteAllSelected << trash;
        QTest::addRow("Delete All Duplicates%s", where) << Mode::DeleteAllDuplicates << trash;
        QTest::addRow("Delete All Duplicates identical to their original%s", where)
            << Mode::DeleteAllDuplicatesKeepingWhatDiffers << trash;
    }
}

void TotalsAfterDeletionTest::everyFigureShowsWhatIsLeft()
{
    QFETCH(Mode, mode);
    QFETCH(bool, toTrash);
    WriteSetting(QStringLiteral("MoveToTrash"), toTrash ? 1 : 0);
    WriteSetting(QStringLiteral("DeleteOnlyIdenticalCopies"), mode == Mode::DeleteAllDuplicatesKeepingWhatDiffers);
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.resize(1280, 800);
    frame.show();
    ScanThroughTheDialog(frame, {Path("a"), Path("b"), Path("c")}, &chooserAnswers);
    if (QTest::currentTestFailed())
        return;
    const QString scannedAt = frame.propertiesWnd()->PropertyValue("Current Scan", "Date/Time");
    QCOMPARE(scannedAt.size(), 24);

    DeletionDialogs* commands = frame.deletionDialogs();
    commands->SetDialogRunner([](QDialog& dialog) {
        return dialog.objectName() == QLatin1String("CDuplicateRestartSearchDlg") ? int(QDialog::Rejected)
                                                                                  : int(QDialog::Accepted);
    });
    const int graphics = 2, music = 3;
    int category = graphics;
    std::string group = "p.jpg";
    QStringList stillChecked;
    // A second apart, so that a Date/Time rewritten by the deletion would show.
    QTest::qWait(1100);
    switch (mode) {
    case Mode::DeleteSelected:
        // A file checked in another group is not deleted and stays counted.
        SelectGroup(frame, graphics, "q.jpg");
        CheckFiles(frame, {"b/q.jpg"});
        stillChecked << "b/q.jpg";
        SelectGroup(frame, graphics, "p.jpg");
        CheckFiles(frame, {"b/p.jpg"});
        frame.commands()->action(IDC_BUTTON_DELETE_SELECTED_DUPLICATES)->trigger();
        QVERIFY(!QFile::exists(Path("b/p.jpg")));
        break;
    case Mode::DeleteSelectedWholeGroup:
        group = "q.jpg";
        SelectGroup(frame, graphics, group);
        CheckFiles(frame, {"a/q.jpg", "b/q.jpg"}); // the original too: it stays
        frame.commands()->action(IDC_BUTTON_DELETE_SELECTED_DUPLICATES)->trigger();
        QVERIFY(!QFile::exists(Path("b/q.jpg")));
        QVERIFY(QFile::exists(Path("a/q.jpg")));
        break;
    case Mode::DeleteAllSelected:
        SelectGroup(frame, music, "s.mp3");
        CheckFiles(frame, {"b/s.mp3", "c/s.mp3"}); // the group keeps nothing to delete
        SelectGroup(frame, graphics, "p.jpg");
        CheckFiles(frame, {"c/p.jpg"});
        frame.commands()->action(IDC_BUTTON_DELETE_ALL_SELECTED_DUPLICATES)->trigger();
        QVERIFY(!QFile::exists(Path("b/s.mp3")));
        QVERIFY(!QFile::exists(Path("c/s.mp3")));
        QVERIFY(!QFile::exists(Path("c/p.jpg")));
        break;
    case Mode::DeleteAllDuplicates:
        SelectGroup(frame, graphics, "p.jpg");
        // Checked or not, it goes: no badge may count it afterwards.
        CheckFiles(frame, {"b/p.jpg"});
        frame.commands()->action(IDC_BUTTON_DELETE_ALL_DUPLICATES)->trigger();
        for (const char* gone : {"b/p.jpg", "c/p.jpg", "b/q.jpg", "b/s.mp3", "c/s.mp3"})
            QVERIFY2(!QFile::exists(Path(gone)), gone);
        break;
    case Mode::DeleteAllDuplicatesKeepingWhatDiffers:
        // Of the two checked files only the identical copy goes; the other stays, checked.
        SelectGroup(frame, graphics, "q.jpg");
        CheckFiles(frame, {"b/q.jpg"});
        SelectGroup(frame, graphics, "p.jpg");
        CheckFiles(frame, {"b/p.jpg"});
        stillChecked << "b/p.jpg";
        frame.commands()->action(IDC_BUTTON_DELETE_ALL_DUPLICATES)->trigger();
        QVERIFY(!QFile::exists(Path("b/q.jpg")));
        for (const char* kept : {"b/p.jpg", "c/p.jpg", "b/s.mp3", "c/s.mp3"})
            QVERIFY2(QFile::exists(Path(kept)), kept);
        break;
    }
    QVERIFY(QFile::exists(Path("a/only.dat")));
    QCOMPARE(QFile::exists(dataHome->filePath("Trash/files")) && !QDir(dataHome->filePath("Trash/files")).isEmpty(),
             toTrash);
    CheckEveryFigure(frame, category, group, stillChecked);
    if (QTest::currentTestFailed())
        return;
    // The time the scan finished, not the time of the deletion.
    QCOMPARE(frame.propertiesWnd()->PropertyValue("Current Scan", "Date/Time"), scannedAt);
    CheckExportsAgree(frame, CountTheDisk(frame.session().index().categories, tree->path()));
}

void TotalsAfterDeletionTest::cancelOverResultsLeavesCategoryClicksWorking_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("Cancel after the saved folders were scanned again") << false << false;
    QTest::newRow("close box after the saved folders were scanned again") << true << false;
    QTest::newRow("Cancel before any scan") << false << true;
    QTest::newRow("close box before any scan") << true << true;
}

void TotalsAfterDeletionTest::cancelOverResultsLeavesCategoryClicksWorking()
{
    QFETCH(bool, closeBox);
    QFETCH(bool, atOnce);
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.resize(1280, 800);
    frame.show();
    ScanThroughTheDialog(frame, {Path("a"), Path("b"), Path("c")}, &chooserAnswers);
    if (QTest::currentTestFailed())
        return;
    // Music is chosen before the dialog opens, and chosen again, with the same click, after it was cancelled.
    // One of its files is checked.
    const int music = 3;
    SelectGroup(frame, music, "s.mp3");
    CheckFiles(frame, {"b/s.mp3"});
    SelectCategory(frame, music);
    const qint64 groupsBefore = frame.session().scanTotals().groups;

    // The dialog scans the saved folders again, and once they are done the user cancels; or, with no folder
    // saved, the user cancels before anything is scanned.
    if (atOnce)
        WriteFile(QFile::decodeName(QByteArray::fromStdString(frame.projectFile()->path())),
                  "[AdditionalPaths]\nAdditional_Paths_Count=0\n");
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [closeBox, atOnce] {
        auto* sheet = qobject_cast<CPropertySheetScan*>(QApplication::activeModalWidget());
        if (sheet == nullptr || !sheet->isVisible() || (!atOnce && !RowsEnded(sheet->page()->foldersList())))
            return;
        if (closeBox)
            sheet->close();
        else
            QTest::mouseClick(sheet->buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    closer.start(20);
    frame.RunScanSheet(IDC_BUTTON_SCAN_FOR_DUPLICATES);
    closer.stop();
    QTRY_VERIFY(!frame.showGroupTimer()->isActive());
    // The totals stay as they were, and the first category is shown.
    QCOMPARE(frame.session().scanTotals().groups, groupsBefore);
    QCOMPARE(frame.duplicatesList()->ItemFileName(0), std::string("p.jpg"));
    // Results kept keep their check marks; a new scan has none.
    QCOMPARE(frame.categoryList()->ItemData(RowWithKey(frame.categoryList(), music))->checked, atOnce ? 1 : 0);

    SelectCategory(frame, music);
    CListBoxCategories* groups = frame.duplicatesList();
    QCOMPARE(groups->count(), 1);
    QCOMPARE(groups->ItemFileName(0), std::string("s.mp3"));
    QVERIFY(frame.statusPane()->text().startsWith(QLatin1String("Music :: Original Files: 1. Duplicates 2.")));
    QCOMPARE(frame.propertiesWnd()->PropertyValue("Selected Group", "Name"), QStringLiteral("Music"));
    // The remembered row comes back and the members view's header names its group.
    QCOMPARE(frame.membersView()->groupName(), std::string("s.mp3"));
    QCOMPARE(frame.membersView()->categoryText()->text(), QStringLiteral("Music"));
}

QTEST_MAIN(TotalsAfterDeletionTest)

#include "TotalsAfterDeletionTest.moc"
