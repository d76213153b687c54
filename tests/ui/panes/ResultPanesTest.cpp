/*
 * Tests the result panes against the shared fixture index that FixtureIndex returns and init
 * resets before each test: the category list, the duplicates pane that fills that list with one
 * category's groups, the members view and the properties pane. RouteDuplicatesPane joins the panes
 * as the main window would, turning the duplicates pane's signals into calls on a status label,
 * the output pane, the members view and the properties pane. Many checks read counters back from
 * FixtureIndex, because fills and check boxes write through to it. AddIndexedFile adds index
 * entries only, while AddRealFile also writes the file under a TempTree for tests that need it on
 * disk.
 */
#include "tests/core/report/ResultsFixture.h"
#include "settings/Settings.h"
#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "panes/CListBox_Duplicates_DockingPane.h"
#include "panes/COutputWnd.h"
#include "panes/CPropertiesWnd.h"
#include "models/DisplayText.h"
#include "models/MemberListModel.h"
#include "models/OutputLogModel.h"
#include "controls/CEmptyListCtrl.h"
#include "controls/CSystemImageList.h"
#include "controls/CVexalUIDynamicGradientCtrl.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QToolBar>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <cstdlib>
#include <string>

using namespace results_fixture;
using testing_tree::TempTree;

namespace
{

// Catches what would open the file manager's folder, so no program starts during the tests.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Every URL handed to the slot, in order; the tests expect exactly one.
    QList<QUrl> urls;

public slots:
    // QDesktopServices::setUrlHandler calls this by its name, so it must stay a slot named Open.
    void Open(const QUrl& url) { urls << url; }
};

// Sends what the duplicates pane shows on to the status line, the output pane, the members view and the
// properties pane, as the window's relay does; any of them may be missing.
void RouteDuplicatesPane(CListBox_Duplicates_DockingPane& pane, QLabel* status, COutputWnd* output,
                         CPropertiesWnd* properties, CIterationsListFormView* view = nullptr)
{
    // The pane itself is the connection context, so these lambdas stop with the pane. A null
    // receiver is skipped, which lets a test leave any of them out.
    QObject::connect(&pane, &CListBox_Duplicates_DockingPane::CategorySummaryShown, &pane,
                     [status, output](const QString& statusLine, const QString& summaryLine) {
                         if (status != nullptr)
                             status->setText(statusLine);
                         if (output != nullptr)
                             output->InsertMainLine(summaryLine);
                     });
    QObject::connect(&pane, &CListBox_Duplicates_DockingPane::GroupChosen, &pane,
                     [view, properties](const QByteArray& name) {
                         // Looks the group up by name in the fixture index at each choice, so the
                         // view and properties pane get whatever group the index holds now.
                         DuplicateGroup* group = FixtureIndex().groups.Find(name.toStdString());
                         if (view != nullptr)
                             view->ShowGroupMembers(name.toStdString(), *group);
                         if (properties != nullptr)
                             properties->SetSelectedGroup(name.toStdString(), *group, FixtureIndex().folders);
                     });
}

QString RowLine(const CListBoxCategories* list, int row, int field)
{
    // Item text is made of newline-separated fields. value() returns an empty string for a field
    // past the end instead of failing.
    return list->ItemText(row).split(QLatin1Char('\n')).value(field);
}

// The colour at the middle of the text column of a row, left of any badge.
QColor RowBackground(CListBoxCategories* list, int row)
{
    const QImage image = list->viewport()->grab().toImage();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    // Samples a pixel past the icon plus a 12-pixel margin, 3 pixels above the row's bottom edge,
    // below the text lines.
    return image.pixelColor(rect.left() + list->IconSize().width() + 12, rect.bottom() - 3);
}

bool HasColour(const QImage& image, const QRect& area, const QColor& colour)
{
    // Scans every pixel of the inclusive rectangle and stops at the first exact match.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

} // namespace

class ResultPanesTest : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts from a fresh fixture index, because most of them change counters in it.
    void init() { ResetIndex(); }

    // Category list
    void categoryListStartsWithTwelveNamesInHeaviestWeight();
    void categoryTotalsShowOnlyCategoriesWithDuplicatesInIndexOrder();
    void scanWithoutDuplicatesShowsOneRowWithoutCategory();
    void selectionPastTheNewEndIsDropped();
    void rowsAlternateAndSelectionUsesItsColours();
    void badgeTurnsRedWhenAnOriginalIsChecked();
    void onlyUserSelectionsAreReportedAndRepeatsDropped();

    // Duplicates pane
    void categoryFillListsGroupsInKeyOrderWithSummary();
    void categoryFillRejectsBadIndexes();
    void categoryWithoutDuplicatesStillWritesAZeroSummary();
    void deletedMembersNoLongerCountInTheRowText();
    void selectedGroupOfAnotherCategoryShowsNothing();
    void paneKeepsAOnePixelFrameAndFollowsTheLook();
    void rightClickKeepsTheSelectedRow();

    // Members view
    void membersAreListedWithOriginalFirst();
    void missingFileShowsReasonAndNotAvailable();
    void deletedMembersAreSkippedButKeepTheirPositions();
    void oddNamesAreReadableAndFoundByTheirBytes();
    void checkBoxesKeepTheIndexCountersAndReportBadges();
    void checkingTwiceCountsOnce();
    void removeCheckedRowsUnchecksTheirMembers();
    void lookSetsBannerColoursAndSettings_data();
    void lookSetsBannerColoursAndSettings();
    void layoutFollowsTheWidth();
    void doubleClickWithoutFileManagerOpensTheFolder();
    void largeGroupsAndCategories();
    void rightClickOnMembersAsksForTheMenu();

    // Properties pane
    void propertiesStartEmpty();
    void scanTotalsAndCompletion();
    void selectedGroupShowsItsOriginal();
    void sortByNameFlattensTheTree();
};

void ResultPanesTest::categoryListStartsWithTwelveNamesInHeaviestWeight()
{
    CListBoxCategories list;
    list.SetIndex(FixtureIndex());
    list.SetCategoryMode(true);
    list.SetupList(QColor(156, 156, 156), Qt::white, true, false);
    const QStringList names{"Archives",  "Applications",     "Graphics",      "Music",    "Movies", "Programming",
                            "Office Documents", "Old Documents", "Registry", "Web",    "Databases",   "Other"};
    // SetupList lists all twelve categories. In each, the key equals the row.
    QCOMPARE(list.count(), 12);
    for (int row = 0; row < 12; ++row) {
        QCOMPARE(list.ItemKey(row), row);
        // Four fields: the name, two single-space lines and a final "1".
        QCOMPARE(list.ItemText(row), names[row] + QStringLiteral("\n \n \n1"));
        QCOMPARE(QString::fromStdString(FixtureIndex().categories[row].name), names[row]);
        // Every category has an icon, and DisplayRole holds only the name line, not the whole item
        // text.
        QVERIFY(!list.model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        // Screen readers read the visible lines.
        QCOMPARE(list.model()->index(row, 0).data(Qt::DisplayRole).toString(), names[row]);
    }
    // Icons are chosen by extension; row 7, Old Documents, uses .rtf.
    QCOMPARE(FixtureIndex().categories[7].iconExtension, std::string(".rtf"));
}

void ResultPanesTest::categoryTotalsShowOnlyCategoriesWithDuplicatesInIndexOrder()
{
    CListBoxCategories list;
    list.SetIndex(FixtureIndex());
    list.SetupList(QColor(156, 156, 156), Qt::white, true, false);
    CategoryTable& table = FixtureIndex().categories;
    // Only Graphics (2) and Music (3) get duplicates. Rows follow index order, so Graphics comes
    // first even though Music has more.
    table[3].duplicateCount = 1234;
    table[3].duplicateSize = 1536;
    table[2].duplicateCount = 2;
    table[2].duplicateSize = 100;
    table[5].fileCount = 5000; // many files but no duplicates: not shown
    list.ShowCategoryTotals(table);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.ItemKey(0), 2);
    QCOMPARE(list.ItemKey(1), 3);
    QCOMPARE(RowLine(&list, 1, 0), QStringLiteral("Music"));
    // Counts get thousands separators, and 1536 bytes show as 1536 / 1024 = 1.50 KB.
    QCOMPARE(RowLine(&list, 1, 1), QStringLiteral("Duplicates: 1,234"));
    QCOMPARE(RowLine(&list, 1, 2), QStringLiteral("Duplicates Size: 1.50 KB"));
    QCOMPARE(RowLine(&list, 0, 3), QStringLiteral("1"));
}

void ResultPanesTest::scanWithoutDuplicatesShowsOneRowWithoutCategory()
{
    CListBoxCategories list;
    list.SetIndex(FixtureIndex());
    list.SetupList(QColor(156, 156, 156), Qt::white, true, false);
    // Selection 4 lies past the single row that results, so it is cleared to -1.
    list.SetCurrentSelection(4);
    list.ShowCategoryTotals(FixtureIndex().categories);
    QCOMPARE(list.count(), 1);
    // The placeholder row has key -1, as no category backs it.
    QCOMPARE(list.ItemKey(0), -1);
    QCOMPARE(list.ItemText(0), QStringLiteral("No Duplicate Files Found!\n \n \n1"));
    QCOMPARE(list.CurrentSelection(), -1);
}

void ResultPanesTest::selectionPastTheNewEndIsDropped()
{
    CListBoxCategories list;
    list.SetIndex(FixtureIndex());
    list.SetupList(QColor(156, 156, 156), Qt::white, true, false);
    // Only category 4 will have duplicates, so one row results and selection 1 is past it.
    list.SetCurrentSelection(1);
    FixtureIndex().categories[4].duplicateCount = 1;
    list.ShowCategoryTotals(FixtureIndex().categories);
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.CurrentSelection(), -1);

    // The same index is kept when it still exists, even though it now stands for another category.
    list.SetCurrentSelection(0);
    FixtureIndex().categories[9].duplicateCount = 1;
    list.ShowCategoryTotals(FixtureIndex().categories);
    QCOMPARE(list.CurrentSelection(), 0);
}

void ResultPanesTest::rowsAlternateAndSelectionUsesItsColours()
{
    CListBoxCategories list;
    list.SetIndex(FixtureIndex());
    list.SetupList(QColor(156, 156, 156), Qt::white, true, false);
    list.resize(260, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Even rows use (255, 253, 243) and odd rows white. Selecting row 1 paints it in the first
    // colour passed to SetupList and leaves row 0 as it was.
    QCOMPARE(RowBackground(&list, 0), QColor(255, 253, 243));
    QCOMPARE(RowBackground(&list, 1), QColor(255, 255, 255));
    QCOMPARE(RowBackground(&list, 2), QColor(255, 253, 243));
    list.SetCurrentSelection(1);
    QCOMPARE(RowBackground(&list, 1), QColor(156, 156, 156));
    QCOMPARE(RowBackground(&list, 0), QColor(255, 253, 243));
    // Rows have the fixed height CListBoxCategories::RowHeight.
    QCOMPARE(list.visualRect(list.model()->index(0, 0)).height(), CListBoxCategories::RowHeight);
}

void ResultPanesTest::badgeTurnsRedWhenAnOriginalIsChecked()
{
    CListBoxCategories list;
    list.SetIndex(FixtureIndex());
    list.SetupList(QColor(156, 156, 156), Qt::white, true, false);
    list.resize(300, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QRect row = list.visualRect(list.model()->index(0, 0));
    const QColor red(255, 0, 0);
    QVERIFY(!HasColour(list.viewport()->grab().toImage(), row, red));
    // With a last argument of 0, a grey (64, 64, 64) badge appears but no red. The same call with
    // 1 turns the badge red.
    list.SetItemSelection(0, 3, 0, 0, 0);
    QImage image = list.viewport()->grab().toImage();
    QVERIFY(HasColour(image, row, QColor(64, 64, 64)));
    QVERIFY(!HasColour(image, row, red));
    list.SetItemSelection(0, 3, 0, 0, 1);
    QVERIFY(HasColour(list.viewport()->grab().toImage(), row, red));
    // ResetSelections clears the checked count and the badge but keeps the item's key.
    list.ResetSelections();
    QCOMPARE(list.ItemData(0)->checked, 0);
    QCOMPARE(list.ItemKey(0), 0); // the key survives
    QVERIFY(!HasColour(list.viewport()->grab().toImage(), row, QColor(64, 64, 64)));
}

void ResultPanesTest::onlyUserSelectionsAreReportedAndRepeatsDropped()
{
    CListBoxCategories list;
    list.SetIndex(FixtureIndex());
    list.SetupList(QColor(156, 156, 156), Qt::white, true, false);
    list.resize(260, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy reports(&list, &CListBoxCategories::SelectionReported);

    // Selecting by program never emits SelectionReported.
    list.SetCurrentSelection(2);
    QCOMPARE(reports.count(), 0);

    const auto click = [&list](int row) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(row, 0)).center());
    };
    click(3);
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.last().at(0).toInt(), 3);
    // The pointer has not moved (the test clicks without moving it), yet another row was chosen: reported.
    click(5);
    QCOMPARE(reports.count(), 2);
    QCOMPARE(reports.last().at(0).toInt(), 5);
    // A click on the selected row changes nothing and reports nothing.
    click(5);
    QCOMPARE(reports.count(), 2);
    // The keyboard is never taken for a repeat.
    list.setFocus();
    // Each Down key reports the next row, 6 and then 7, with no pointer movement involved.
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(reports.count(), 3);
    QCOMPARE(reports.last().at(0).toInt(), 6);
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(reports.count(), 4);
    QCOMPARE(reports.last().at(0).toInt(), 7);
    // A right click selects nothing.
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, list.visualRect(list.model()->index(1, 0)).center());
    // The selection stays on 7 and no report is added.
    QCOMPARE(list.CurrentSelection(), 7);
    QCOMPARE(reports.count(), 4);
}

void ResultPanesTest::categoryFillListsGroupsInKeyOrderWithSummary()
{
    // Music: groups of 2, 2 and 5 members, and one of a single member.
    AddIndexedFile("/m/", "b.mp3", 100, 2000);
    // The same name and size in two folders forms a group.
    AddIndexedFile("/n/", "b.mp3", 100, 2001);
    for (int i = 0; i < 5; ++i)
        AddIndexedFile("/f" + std::to_string(i) + "/", "A.mp3", 1000, 2000 + i);
    AddIndexedFile("/m/", "a.mp3", 7, 2000);
    AddIndexedFile("/n/", "a.mp3", 7, 2001);
    AddIndexedFile("/m/", "single.mp3", 5, 2000);
    AddIndexedFile("/m/", "other.txt", 5, 2000);
    AddIndexedFile("/n/", "other.txt", 5, 2000);

    QLabel status;
    COutputWnd output;
    CListBox_Duplicates_DockingPane pane(FixtureIndex());
    RouteDuplicatesPane(pane, &status, &output, nullptr);
    // The fill returns 0 for Music, category 3.
    QCOMPARE(pane.ShowCategoryDuplicates(3), 0);
    CListBoxCategories* list = pane.groupList();
    // single.mp3 has only one member and other.txt is not Music, so three rows remain.
    QCOMPARE(list->count(), 3);
    // Key order: upper-case letters before lower-case ones.
    QCOMPARE(list->ItemFileName(0), std::string("A.mp3"));
    QCOMPARE(list->ItemFileName(1), std::string("a.mp3"));
    QCOMPARE(list->ItemFileName(2), std::string("b.mp3"));
    // Fields: the name, "+N duplicates " with N = 5 members - 1 = 4, and an empty third field.
    QCOMPARE(list->ItemText(0), QStringLiteral("A.mp3\n+4 duplicates \n"));
    QCOMPARE(RowLine(list, 1, 1), QStringLiteral("+1 duplicates "));
    QCOMPARE(list->ItemData(0)->total, 5);
    QCOMPARE(list->ItemData(0)->key, 0);
    QCOMPARE(list->CurrentSelection(), -1);
    // Originals 3 is one per group, and Duplicates 6 = 4 + 1 + 1. Duplicate Sizes counts every
    // member: 5 × 1000 + 2 × 7 + 2 × 100 = 5,214. Space to Free leaves out one original per group:
    // 4 × 1000 + 7 + 100 = 4,107.
    const QString summary = QStringLiteral("Music :: Original Files: 3. Duplicates 6. Duplicate Sizes: 5,214 Bytes.");
    // The status bar adds what deleting the duplicates would free; the output pane keeps the line as it was.
    QCOMPARE(status.text(), summary + QStringLiteral(" Space to Free: 4,107 Bytes."));
    QCOMPARE(output.mainModel()->index(0, 0).data().toString(), summary);
    // The fill writes these totals back into the category table.
    QCOMPARE(FixtureIndex().categories[3].duplicateCount, 6);
    QCOMPARE(FixtureIndex().categories[3].duplicateSize, std::uint64_t(5214));

    // Again: the same line once more, the newer on top.
    pane.ShowCategoryDuplicates(3);
    QCOMPARE(output.mainModel()->index(0, 0).data().toString(), summary);
    QCOMPARE(output.mainModel()->index(1, 0).data().toString(), summary);
}

void ResultPanesTest::categoryFillRejectsBadIndexes()
{
    AddIndexedFile("/m/", "a.mp3", 7, 2000);
    AddIndexedFile("/n/", "a.mp3", 7, 2001);
    QLabel status(QStringLiteral("Status"));
    CListBox_Duplicates_DockingPane pane(FixtureIndex());
    RouteDuplicatesPane(pane, &status, nullptr, nullptr);
    pane.ShowCategoryDuplicates(3);
    QCOMPARE(pane.groupList()->count(), 1);
    // -1 returns -1. 128 returns 0 but leaves the earlier rows in place.
    QCOMPARE(pane.ShowCategoryDuplicates(-1), -1);
    QCOMPARE(pane.ShowCategoryDuplicates(128), 0);
    QCOMPARE(pane.groupList()->count(), 1);
    // ShowSelectedGroup returns -1 for indexes out of range, and also when no row is selected.
    QCOMPARE(pane.ShowSelectedGroup(-1), -1);
    QCOMPARE(pane.ShowSelectedGroup(128), -1);
    QCOMPARE(pane.ShowSelectedGroup(3), -1); // no row selected

    // Without a main frame the rows are still made; the line goes nowhere.
    CListBox_Duplicates_DockingPane lonely(FixtureIndex());
    // With no route connected, the fill still returns 0 and lists the row.
    QCOMPARE(lonely.ShowCategoryDuplicates(3), 0);
    QCOMPARE(lonely.groupList()->count(), 1);
}

void ResultPanesTest::categoryWithoutDuplicatesStillWritesAZeroSummary()
{
    AddIndexedFile("/m/", "a.mp3", 7, 2000);
    AddIndexedFile("/n/", "a.mp3", 7, 2001);
    QLabel status;
    CListBox_Duplicates_DockingPane pane(FixtureIndex());
    RouteDuplicatesPane(pane, &status, nullptr, nullptr);
    pane.ShowCategoryDuplicates(3);
    // The stale count of 9 is overwritten: Graphics has no groups, so the fill writes 0 and the
    // summary shows zeros.
    FixtureIndex().categories[2].duplicateCount = 9;
    pane.ShowCategoryDuplicates(2);
    QCOMPARE(pane.groupList()->count(), 0);
    QCOMPARE(status.text(),
             QStringLiteral("Graphics :: Original Files: 0. Duplicates 0. Duplicate Sizes: 0 Bytes. Space to Free: 0 Bytes."));
    QCOMPARE(FixtureIndex().categories[2].duplicateCount, 0);
}

void ResultPanesTest::deletedMembersNoLongerCountInTheRowText()
{
    DuplicateGroup& group = AddIndexedFile("/a/", "x.mp3", 1, 2000);
    AddIndexedFile("/b/", "x.mp3", 1, 2001);
    AddIndexedFile("/c/", "x.mp3", 1, 2002);
    // Member 2 is marked deleted, with deletedCount kept in step by hand. The row then shows 3 - 1
    // deleted - 1 original = +1 instead of +2.
    group.members[2].SetDeleted(true);
    group.deletedCount = 1;
    CListBox_Duplicates_DockingPane pane(FixtureIndex());
    pane.ShowCategoryDuplicates(3);
    QCOMPARE(RowLine(pane.groupList(), 0, 1), QStringLiteral("+1 duplicates "));
}

void ResultPanesTest::selectedGroupOfAnotherCategoryShowsNothing()
{
    TempTree tree;
    AddRealFile(tree, "a", "x.mp3", "12", 2000);
    AddRealFile(tree, "b", "x.mp3", "12", 2001);
    CIterationsListFormView view;
    view.SetIndex(FixtureIndex());
    CPropertiesWnd properties;
    QLabel status;
    CListBox_Duplicates_DockingPane pane(FixtureIndex());
    RouteDuplicatesPane(pane, &status, nullptr, &properties, &view);
    pane.ShowCategoryDuplicates(3);
    // Selecting row 0 by program makes x.mp3 the selected group.
    pane.groupList()->SetCurrentSelection(0);
    QCOMPARE(pane.GetSelectedGroupName(), std::string("x.mp3"));
    // The selected group belongs to Music (3), so asking with category 5 returns 0 but shows no
    // members.
    QCOMPARE(pane.ShowSelectedGroup(5), 0);
    QCOMPARE(view.members()->memberRowCount(), 0);
    QCOMPARE(pane.ShowSelectedGroup(3), 0);
    // With the matching category, GroupChosen fills the view with both members and puts the name
    // into the properties pane.
    QCOMPARE(view.members()->memberRowCount(), 2);
    QCOMPARE(properties.text(CPropertiesWnd::FileName), QStringLiteral("x.mp3"));

    // A row whose group has left the index shows nothing.
    view.ClearMembers();
    // The view is cleared first, so the next call can be seen to add nothing.
    FixtureIndex().groups.Erase("x.mp3");
    QCOMPARE(pane.ShowSelectedGroup(3), 0);
    QCOMPARE(view.members()->memberRowCount(), 0);
}

void ResultPanesTest::paneKeepsAOnePixelFrameAndFollowsTheLook()
{
    CListBox_Duplicates_DockingPane pane(FixtureIndex());
    pane.resize(200, 300);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    // The list sits 1 pixel in from each edge: a 200 × 300 pane gives 198 × 298 at (1, 1), and the
    // inset follows resizes.
    QCOMPARE(pane.groupList()->geometry(), QRect(1, 1, 198, 298));
    pane.resize(250, 120);
    QCOMPARE(pane.groupList()->geometry(), QRect(1, 1, 248, 118));
    // Default look: selection background (57, 115, 172), compact rows and a font one step smaller.
    QCOMPARE(pane.groupList()->SelectionBackground(), QColor(57, 115, 172));
    QVERIFY(pane.groupList()->IsCompact());
    QCOMPARE(pane.groupList()->FontSizeReduction(), 1);
    const QImage image = pane.grab().toImage();
    // The frame's corner pixels, (0, 0) and (249, 119) in the 250 × 120 pane, use the palette's
    // Dark colour.
    QCOMPARE(image.pixelColor(0, 0).rgb(), pane.palette().color(QPalette::Dark).rgb());
    QCOMPARE(image.pixelColor(249, 119).rgb(), pane.palette().color(QPalette::Dark).rgb());
    // OnLookChanged takes the selection text colour first and the background second.
    pane.OnLookChanged(QColor(0, 0, 0), QColor(255, 255, 225));
    QCOMPARE(pane.groupList()->SelectionBackground(), QColor(255, 255, 225));
    QCOMPARE(pane.groupList()->SelectionText(), QColor(0, 0, 0));
}

void ResultPanesTest::rightClickKeepsTheSelectedRow()
{
    AddIndexedFile("/m/", "a.mp3", 7, 2000);
    AddIndexedFile("/n/", "a.mp3", 7, 2001);
    AddIndexedFile("/m/", "b.mp3", 7, 2000);
    AddIndexedFile("/n/", "b.mp3", 7, 2001);
    CListBox_Duplicates_DockingPane pane(FixtureIndex());
    pane.resize(200, 300);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.ShowCategoryDuplicates(3);
    pane.groupList()->SetCurrentSelection(0);
    QSignalSpy menus(&pane, &CListBox_Duplicates_DockingPane::ContextMenuRequested);
    CListBoxCategories* list = pane.groupList();
    const QPoint onSecondRow = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, onSecondRow);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, onSecondRow, list->viewport()->mapToGlobal(onSecondRow));
    // The right click is followed by a context-menu event sent by hand; the pane answers it with
    // exactly one ContextMenuRequested.
    QApplication::sendEvent(list->viewport(), &menu);
    QCOMPARE(menus.count(), 1);
    // Row 0 stays selected: the right click on row 1 does not move the selection.
    QCOMPARE(pane.GetSelectedGroupName(), std::string("a.mp3"));
}

void ResultPanesTest::membersAreListedWithOriginalFirst()
{
    TempTree tree;
    AddRealFile(tree, "New", "song.mp3", "12345", 2020);
    AddRealFile(tree, "Old", "song.mp3", "123", 2001);
    // Of the three members, Old becomes the original at position 1, as originalIndex confirms
    // below.
    DuplicateGroup& group = AddRealFile(tree, "Mid", "song.mp3", "1234567", 2010);
    CIterationsListFormView view;
    view.SetIndex(FixtureIndex());
    view.ShowGroupMembers("song.mp3", group);
    MemberListModel* model = view.members();
    // Two top-level rows group the members. Their children carry the member's position in column
    // 0.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Original"));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Duplicates"));
    const QModelIndex originalRow = model->index(0, 0, model->index(0, 0));
    QCOMPARE(originalRow.data().toString(), QStringLiteral("1"));
    QCOMPARE(group.originalIndex, 1);
    // Columns for the original: position, name, folder with a trailing slash, size 3 (the bytes of
    // "123"), three date columns, state, description and an empty last column.
    const QStringList expectedOriginal{"1",           "song.mp3",     QString::fromStdString(tree.Path()) + "Old/",
                                       "3",           "",             "",
                                       "",            "File exists", "Original",
                                       ""};
    for (int column = 0; column < MemberListModel::ColumnCount; ++column) {
        // Date columns are checked only for the two spaces between date and time, because the
        // times come from the disk.
        if (column >= MemberListModel::Modified && column <= MemberListModel::Created) {
            QVERIFY(originalRow.siblingAtColumn(column).data().toString().contains(QLatin1String("  ")));
            continue;
        }
        QCOMPARE(originalRow.siblingAtColumn(column).data().toString(), expectedOriginal[column]);
    }
    const QModelIndex duplicates = model->index(1, 0);
    QCOMPARE(model->rowCount(duplicates), 2);
    QCOMPARE(model->index(0, 0, duplicates).data().toString(), QStringLiteral("0"));
    QCOMPARE(model->index(1, 0, duplicates).data().toString(), QStringLiteral("2"));
    // The size comes from the file: "1234567" is 7 bytes.
    QCOMPARE(model->index(1, MemberListModel::Size, duplicates).data().toString(), QStringLiteral("7"));
    QCOMPARE(model->index(1, MemberListModel::Description, duplicates).data().toString(), QStringLiteral("Duplicate"));
    QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Path"));
    // The Path column starts 300 pixels wide.
    QCOMPARE(view.memberList()->columnWidth(MemberListModel::Path), 300);

    QCOMPARE(view.fileNameText()->text(), QStringLiteral("song.mp3"));
    QCOMPARE(view.categoryText()->text(), QStringLiteral("Music"));
    // The duplicates' bytes, positions 0 and 2, never the original's, wherever it stands: 5 + 7 bytes.
    QCOMPARE(view.duplicatesText()->text(), QStringLiteral("2 item(s) 12 B"));
    QVERIFY(view.largeIcon()->pixmap().isNull() == false);

    view.memberList()->setCurrentIndex(model->index(1, 0, duplicates));
    // Making a member current shows its full path in the in-focus line.
    QCOMPARE(view.inFocusText()->text(), QString::fromStdString(tree.Path()) + QStringLiteral("Mid/song.mp3"));

    // ClearMembers empties the rows and the text fields.
    view.ClearMembers();
    QCOMPARE(model->memberRowCount(), 0);
    QVERIFY(view.fileNameText()->text().isEmpty());
    QVERIFY(view.inFocusText()->text().isEmpty());
    QVERIFY(!view.largeIcon()->pixmap().isNull()); // the icon stays
}

void ResultPanesTest::missingFileShowsReasonAndNotAvailable()
{
    TempTree tree;
    DuplicateGroup& group = AddRealFile(tree, "a", "gone.txt", "1", 2000);
    AddRealFile(tree, "b", "gone.txt", "1", 2001);
    ::unlink((tree.Path() + "a/gone.txt").c_str());
    CIterationsListFormView view;
    view.SetIndex(FixtureIndex());
    view.ShowGroupMembers("gone.txt", group);
    const QModelIndex row = view.members()->index(0, 0, view.members()->index(0, 0));
    // State gives the reason, and size and dates show N/A. Description carries the system's error
    // text for a missing file.
    QCOMPARE(row.siblingAtColumn(MemberListModel::State).data().toString(), QStringLiteral("Unable to locate file!"));
    for (int column : {MemberListModel::Size, MemberListModel::Modified, MemberListModel::Accessed,
                       MemberListModel::Created})
        QCOMPARE(row.siblingAtColumn(column).data().toString(), QStringLiteral("N/A"));
    QCOMPARE(row.siblingAtColumn(MemberListModel::Description).data().toString(),
             QStringLiteral("No such file or directory"));
    // Member 0 is listed but its file is missing: no large icon.
    QVERIFY(view.largeIcon()->pixmap().isNull());
}

void ResultPanesTest::deletedMembersAreSkippedButKeepTheirPositions()
{
    TempTree tree;
    DuplicateGroup& group = AddRealFile(tree, "a", "x.txt", "1", 2000);
    AddRealFile(tree, "b", "x.txt", "22", 2001);
    AddRealFile(tree, "c", "x.txt", "333", 2002);
    // Member 1 is deleted, with deletedCount kept in step. Its row is skipped, but the other rows
    // keep positions 0 and 2.
    group.members[1].SetDeleted(true);
    group.deletedCount = 1;
    CIterationsListFormView view;
    view.SetIndex(FixtureIndex());
    view.ShowGroupMembers("x.txt", group);
    const QList<QModelIndex> rows = view.MemberRows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].data().toString(), QStringLiteral("0"));
    QCOMPARE(rows[1].data().toString(), QStringLiteral("2"));
    // One item: c/x.txt with 3 bytes. a/x.txt is the original and b/x.txt is deleted.
    QCOMPARE(view.duplicatesText()->text(), QStringLiteral("1 item(s) 3 B"));

    // A group without a listed member from the original's folder has no "Original" row group.
    group.members[0].SetDeleted(true);
    view.ShowGroupMembers("x.txt", group);
    // Only the Duplicates row group remains.
    QCOMPARE(view.members()->rowCount(), 1);
    QCOMPARE(view.members()->index(0, 0).data().toString(), QStringLiteral("Duplicates"));
}

void ResultPanesTest::oddNamesAreReadableAndFoundByTheirBytes()
{
    TempTree tree;
    // Three awkward names: one containing a byte that is not valid UTF-8, one containing a
    // newline, and one 251 + 4 = 255 characters long.
    const std::string badBytes = std::string("caf\xE9") + ".txt";
    const std::string newline = "two\nlines.txt";
    const std::string longName = std::string(251, 'n') + ".txt";
    for (const std::string& name : {badBytes, newline, longName}) {
        AddRealFile(tree, "a", name, "1", 2000);
        AddRealFile(tree, "b", name, "1", 2001);
    }
    // DisplayFileName writes an invalid byte as a backslash-x escape with its hex digits, shows a
    // newline as U+240A, decodes valid UTF-8, and escapes an overlong sequence instead of decoding
    // it.
    QCOMPARE(DisplayFileName(badBytes), QStringLiteral("caf\\xE9.txt"));
    QCOMPARE(DisplayFileName(newline), QString::fromUtf8("two\u240Alines.txt"));
    QCOMPARE(DisplayFileName("caf\xC3\xA9"), QString::fromUtf8("caf\u00E9"));
    QCOMPARE(DisplayFileName("\xC0\xAF"), QStringLiteral("\\xC0\\xAF")); // overlong form

    CIterationsListFormView view;
    view.SetIndex(FixtureIndex());
    CPropertiesWnd properties;
    CListBox_Duplicates_DockingPane pane(FixtureIndex());
    RouteDuplicatesPane(pane, nullptr, nullptr, &properties, &view);
    // These .txt groups are listed under category 7.
    pane.ShowCategoryDuplicates(7);
    CListBoxCategories* list = pane.groupList();
    QCOMPARE(list->count(), 3);
    for (int row = 0; row < list->count(); ++row) {
        list->SetCurrentSelection(row);
        const std::string name = list->ItemFileName(row);
        // Each group is shown under its own category, found through its raw byte name. Both
        // members must then read "File exists", so the raw name reached the file system.
        QCOMPARE(pane.ShowSelectedGroup(FixtureIndex().groups.Find(name)->category), 0);
        QCOMPARE(view.groupName(), name);
        const QList<QModelIndex> rows = view.MemberRows();
        QCOMPARE(rows.size(), 2);
        for (const QModelIndex& member : rows)
            QCOMPARE(member.siblingAtColumn(MemberListModel::State).data().toString(), QStringLiteral("File exists"));
        // Whatever the name holds, the row's first line is non-empty and the file-name label
        // carries no newline.
        QVERIFY(!list->ItemText(row).section(QLatin1Char('\n'), 0, 0).isEmpty());
        QVERIFY(!view.fileNameText()->text().contains(QLatin1Char('\n')));
    }
}

void ResultPanesTest::checkBoxesKeepTheIndexCountersAndReportBadges()
{
    TempTree tree;
    AddRealFile(tree, "a", "x.mp3", "1", 2000); // the original
    DuplicateGroup& group = AddRealFile(tree, "b", "x.mp3", "1", 2001);
    AddRealFile(tree, "c", "x.mp3", "1", 2002);
    CIterationsListFormView view;
    view.SetIndex(FixtureIndex());
    view.ShowGroupMembers("x.mp3", group);
    // The first value counts checked members and the second counts members not deleted. The third
    // and fourth become 1 once the original is checked.
    QSignalSpy badges(&view, &CIterationsListFormView::SelectionBadgesChanged);
    const QList<QModelIndex> rows = view.MemberRows();
    MemberListModel* model = view.members();
    FileCategory& music = FixtureIndex().categories[3];

    // Checking writes through: the member's flag, the group's checkedCount and Music's
    // checkedCount all become 1.
    QVERIFY(model->setData(rows[1], Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(group.checkedCount, 1);
    QVERIFY(group.members[1].IsChecked());
    QCOMPARE(music.checkedCount, 1);
    QCOMPARE(badges.last(), (QList<QVariant>{1, 3, 0, 0}));
    QCOMPARE(rows[1].data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Checking the original also raises originalChecked in the group and checkedOriginals in the
    // category.
    QVERIFY(model->setData(rows[0], Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(group.originalChecked, 1);
    QCOMPARE(music.checkedOriginals, 1);
    QCOMPARE(badges.last(), (QList<QVariant>{2, 3, 1, 1}));

    // Unchecking the original lowers only the original counters; the other checked member stays
    // counted.
    QVERIFY(model->setData(rows[0], Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(group.originalChecked, 0);
    QCOMPARE(music.checkedOriginals, 0);
    QCOMPARE(music.checkedCount, 1);

    // The boxes show the index: listing the group again brings the marks back.
    view.ShowGroupMembers("x.mp3", group);
    QCOMPARE(view.MemberRows()[1].data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(view.MemberRows()[2].data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // The remaining count leaves out deleted members, and is 1 when all are deleted.
    group.deletedCount = 1;
    QVERIFY(model->setData(view.MemberRows()[2], Qt::Checked, Qt::CheckStateRole));
    // 3 members - 1 deleted = 2 remaining.
    QCOMPARE(badges.last().at(1).toInt(), 2);
    group.deletedCount = 3;
    QVERIFY(model->setData(view.MemberRows()[2], Qt::Unchecked, Qt::CheckStateRole));
    // 3 members - 3 deleted = 0, reported as 1.
    QCOMPARE(badges.last().at(1).toInt(), 1);

    // Positions outside the group change nothing.
    const int reported = static_cast<int>(badges.count());
    // Position 7 is past the three members, -1 is before them, and the third call names no group.
    // None of them emits a badge signal or changes checkedCount.
    view.CheckMember(7, "x.mp3");
    view.UncheckMember(-1, "x.mp3");
    view.CheckMember(0, "no such group");
    QCOMPARE(badges.count(), reported);
    QCOMPARE(group.checkedCount, 1);
}

void ResultPanesTest::checkingTwiceCountsOnce()
{
    TempTree tree;
    DuplicateGroup& group = AddRealFile(tree, "a", "x.mp3", "1", 2000);
    AddRealFile(tree, "b", "x.mp3", "1", 2001);
    CIterationsListFormView view;
    view.SetIndex(FixtureIndex());
    view.ShowGroupMembers("x.mp3", group);
    const QModelIndex row = view.MemberRows()[1];
    // Repeated checks, and CheckMember on a member that is already checked, count once. A second
    // uncheck does not go below 0.
    view.members()->setData(row, Qt::Checked, Qt::CheckStateRole);
    view.members()->setData(row, Qt::Unchecked, Qt::CheckStateRole);
    view.members()->setData(row, Qt::Checked, Qt::CheckStateRole);
    view.members()->setData(row, Qt::Checked, Qt::CheckStateRole);
    view.CheckMember(1, "x.mp3");
    QCOMPARE(group.checkedCount, 1);
    QCOMPARE(FixtureIndex().categories[3].checkedCount, 1);
    view.UncheckMember(1, "x.mp3");
    view.UncheckMember(1, "x.mp3");
    QCOMPARE(group.checkedCount, 0);
    QCOMPARE(FixtureIndex().categories[3].checkedCount, 0);
}

void ResultPanesTest::removeCheckedRowsUnchecksTheirMembers()
{
    TempTree tree;
    DuplicateGroup& group = AddRealFile(tree, "a", "x.mp3", "1", 2000);
    AddRealFile(tree, "b", "x.mp3", "1", 2001);
    AddRealFile(tree, "c", "x.mp3", "1", 2002);
    CIterationsListFormView view;
    view.SetIndex(FixtureIndex());
    view.ShowGroupMembers("x.mp3", group);
    // All three rows are checked, the original included, so both the checked and the original
    // counters rise.
    for (const QModelIndex& row : view.MemberRows())
        view.members()->setData(row, Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(group.checkedCount, 3);
    // RemoveCheckedRows drops the rows and resets every counter they had raised, in the group and
    // in the category.
    view.RemoveCheckedRows("x.mp3");
    QCOMPARE(view.members()->memberRowCount(), 0);
    QCOMPARE(group.checkedCount, 0);
    QCOMPARE(group.originalChecked, 0);
    QCOMPARE(FixtureIndex().categories[3].checkedCount, 0);
    QCOMPARE(FixtureIndex().categories[3].checkedOriginals, 0);
}

void ResultPanesTest::lookSetsBannerColoursAndSettings_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<int>("endColour");
    // Looks 205, 210 and 219 share one grey end colour. 211 is not one of the named looks and gets
    // the same colour as 215.
    QTest::newRow("205") << 205 << 0x9C9C9C;
    QTest::newRow("210") << 210 << 0x9C9C9C;
    QTest::newRow("219") << 219 << 0x9C9C9C;
    QTest::newRow("215 blue") << 215 << 0xFFD4B3;
    QTest::newRow("216 black") << 216 << 0xBFC4C9;
    QTest::newRow("217 silver") << 217 << 0xECEBE7;
    QTest::newRow("218 aqua") << 218 << 0xE5D8D8;
    QTest::newRow("211 unknown") << 211 << 0xFFD4B3;
}

void ResultPanesTest::lookSetsBannerColoursAndSettings()
{
    QFETCH(int, look);
    QFETCH(int, endColour);
    CIterationsListFormView view;
    view.SetIndex(FixtureIndex());
    view.OnLookChanged(look);
    // OnLookChanged writes all four banner colours to settings; ReadSetting's default of -1 would
    // reveal a missing key.
    QCOMPARE(ReadSetting(QStringLiteral("GRADIENT_END_COLOR"), -1), endColour);
    QCOMPARE(ReadSetting(QStringLiteral("GRADIENT_START_COLOR"), -1), 0xFFFFFF);
    QCOMPARE(ReadSetting(QStringLiteral("GRADIENT_TITLE_TEXT_COLOR"), -1), 0x636363);
    QCOMPARE(ReadSetting(QStringLiteral("GRADIENT_SUBTITLE_TEXT_COLOR"), -1), 0);
    // Stored colours keep red in the low byte, so 0xFFD4B3 unpacks to QColor(0xB3, 0xD4, 0xFF).
    const QColor expected(endColour & 0xFF, (endColour >> 8) & 0xFF, (endColour >> 16) & 0xFF);
    QCOMPARE(view.banner()->endColour, expected);
    QCOMPARE(view.banner()->startColour, QColor(255, 255, 255));
    QCOMPARE(view.banner()->titleColour, QColor(99, 99, 99));
}

void ResultPanesTest::layoutFollowsTheWidth()
{
    CIterationsListFormView view;
    view.SetIndex(FixtureIndex());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (const int width : {1200, 700, 400}) {
        view.resize(width, 500);
        // The member list starts at (2, 124) and fills the rest: at width 1200 it is 1198 × 374 in
        // the 500-pixel-high view.
        QCOMPARE(view.memberList()->geometry(), QRect(2, 124, width - 2, 500 - 126));
        // The size total ends 13 pixels from the right edge, the file-name label stays at x 159,
        // and the banner spans the full width.
        QCOMPARE(view.sizeTotal()->geometry().right() + 1, width - 13);
        QCOMPARE(view.fileNameText()->geometry().left(), 159);
        QCOMPARE(view.banner()->geometry().width(), width);
    }
    QCOMPARE(view.banner()->texts.size(), 5);
    QCOMPARE(view.banner()->texts.first(), QStringLiteral("Welcome to Ferrulo"));
    QCOMPARE(view.banner()->displayTime, 5000);
}

void ResultPanesTest::doubleClickWithoutFileManagerOpensTheFolder()
{
    // No session bus: the folder is opened instead, through the desktop's handler (caught here).
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ferrulo-test-bus");
    UrlCatcher catcher;
    // File URLs go to UrlCatcher::Open instead of the desktop. The handler is removed at the end
    // so later tests are unaffected.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    TempTree tree;
    // The name holds a byte that is not valid UTF-8, yet the handler must still get a usable
    // folder URL.
    const std::string name = std::string("odd \xFF name.txt");
    DuplicateGroup& group = AddRealFile(tree, "a", name, "1", 2000);
    AddRealFile(tree, "b", name, "1", 2001);
    CIterationsListFormView view;
    view.SetIndex(FixtureIndex());
    view.resize(900, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.ShowGroupMembers(name, group);
    const QModelIndex row = view.MemberRows()[1];
    view.memberList()->setCurrentIndex(row);
    // A double-click on the name column of the member in folder b. The caught URL is that folder,
    // percent-encoded except for '/'.
    emit view.memberList()->doubleClicked(row.siblingAtColumn(1));
    // QTRY_COMPARE keeps polling, since the folder may be opened only after the event loop has
    // run.
    QTRY_COMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.first().toEncoded(), QByteArray("file://") + QByteArray::fromStdString(tree.Path()).toPercentEncoding("/") + "b");
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void ResultPanesTest::largeGroupsAndCategories()
{
    // 100,000 groups of two in one category, and one group of 50,000 members whose files are nowhere.
    for (int i = 0; i < 100000; ++i) {
        const std::string name = "g" + std::to_string(i) + ".mp3";
        // Each name in /one/ and /two/ forms a two-member group, giving 100,000 groups in Music.
        AddIndexedFile("/one/", name, 10, 2000);
        AddIndexedFile("/two/", name, 10, 2001);
    }
    DuplicateGroup* big = nullptr;
    for (int i = 0; i < 50000; ++i)
        big = &AddIndexedFile("/f" + std::to_string(i) + "/", "big.txt", 1, 2000 + i % 50);
    CListBox_Duplicates_DockingPane pane(FixtureIndex());
    pane.resize(250, 600);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.ShowCategoryDuplicates(3);
    QCOMPARE(pane.groupList()->count(), 100000);
    // Icons come by file type, from a cache: painting the list, also scrolled to its end, asks the theme once.
    const int lookups = CSystemImageList::ThemeLookupCount();
    pane.grab();
    pane.groupList()->scrollToBottom();
    pane.grab();
    // Two paints, one at the top and one at the bottom, may add at most one theme lookup, since
    // every row is an .mp3.
    QVERIFY(CSystemImageList::ThemeLookupCount() - lookups <= 1);
    QCOMPARE(pane.groupList()->ItemFileName(0), std::string("g0.mp3"));
    QCOMPARE(FixtureIndex().categories[3].duplicateCount, 100000);

    CIterationsListFormView view;
    view.SetIndex(FixtureIndex());
    view.ShowGroupMembers("big.txt", *big);
    QCOMPARE(view.members()->memberRowCount(), 50000);
    // 50,000 members less the original gives 49,999 items. The total is 0 B though each member was
    // indexed as 1 byte, because none of the files exists.
    QCOMPARE(view.duplicatesText()->text(), QStringLiteral("49999 item(s) 0 B"));
    const QList<QModelIndex> rows = view.MemberRows();
    QCOMPARE(rows.last().siblingAtColumn(MemberListModel::State).data().toString(),
             QStringLiteral("Unable to locate file!"));
    // Checking the last row finds it among 50,000 at once, and the index follows.
    QVERIFY(view.members()->setData(rows.last(), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(big->checkedCount, 1);
    QCOMPARE(rows.last().data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

void ResultPanesTest::rightClickOnMembersAsksForTheMenu()
{
    TempTree tree;
    DuplicateGroup& group = AddRealFile(tree, "a", "x.mp3", "1", 2000);
    AddRealFile(tree, "b", "x.mp3", "1", 2001);
    CIterationsListFormView view;
    view.SetIndex(FixtureIndex());
    view.resize(900, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.ShowGroupMembers("x.mp3", group);
    QSignalSpy menus(&view, &CIterationsListFormView::ContextMenuRequested);
    const QModelIndex row = view.MemberRows()[1];
    const QPoint at = view.memberList()->visualRect(row.siblingAtColumn(1)).center();
    // The list's signal is emitted directly. The view passes the position on mapped from viewport
    // to global coordinates.
    emit view.memberList()->customContextMenuRequested(at);
    QCOMPARE(menus.count(), 1);
    QCOMPARE(menus.first().at(0).toPoint(), view.memberList()->viewport()->mapToGlobal(at));
    // Asking for the menu leaves the row's check box untouched.
    QCOMPARE(row.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

void ResultPanesTest::propertiesStartEmpty()
{
    CPropertiesWnd properties;
    // Before any scan, both Current Scan fields read No and the original's name is empty.
    QCOMPARE(properties.PropertyValue("Current Scan", "Completed"), QStringLiteral("No"));
    QCOMPARE(properties.PropertyValue("Current Scan", "Date/Time"), QStringLiteral("No"));
    QCOMPARE(properties.PropertyValue("Original File", "Name"), QString());
    // Four caption rows, each a gradient band spanning the columns.
    QCOMPARE(properties.grid()->topLevelItemCount(), 4);
    // Group captions are shaded bands across the whole row.
    for (int g = 0; g < 4; ++g) {
        QCOMPARE(properties.grid()->topLevelItem(g)->background(0).style(), Qt::LinearGradientPattern);
        QVERIFY(properties.grid()->topLevelItem(g)->isFirstColumnSpanned());
    }
    QCOMPARE(properties.objectCombo()->count(), 1);
    QCOMPARE(properties.objectCombo()->currentText(), QStringLiteral("Duplicate File Properties"));
    QCOMPARE(properties.toolBar()->actions().size(), 4);
    // Making the third item of the first group current shows its description below the grid.
    properties.grid()->setCurrentItem(properties.grid()->topLevelItem(0)->child(2));
    QVERIFY(properties.descriptionArea()->text().contains(
        QStringLiteral("Specifies the total original count size that belong to the current scan!")));
}

void ResultPanesTest::scanTotalsAndCompletion()
{
    CPropertiesWnd properties;
    properties.SetSelectedCategory(QStringLiteral("Music"), 4, 2048, 1536);
    // Both divided by 1024: 2048 gives 2.00 KB and 1536 gives 1.50 KB.
    QCOMPARE(properties.PropertyValue("Selected Group", "Duplicates Size"), QStringLiteral("2.00 KB"));
    QCOMPARE(properties.PropertyValue("Selected Group", "Space to Free"), QStringLiteral("1.50 KB"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    properties.SetScanTotals(10, 3, 3000, 7000);
    QCOMPARE(properties.PropertyValue("Current Scan", "Originals"), QStringLiteral("10"));
    QCOMPARE(properties.PropertyValue("Current Scan", "Duplicates"), QStringLiteral("3"));
    QCOMPARE(properties.PropertyValue("Current Scan", "Original Sizes"), QStringLiteral("2.93 KB"));
    // 3000 / 1024 = 2.93 KB and 7000 / 1024 = 6.84 KB. Space to Free below is (7000 - 3000) / 1024
    // = 3.91 KB.
    QCOMPARE(properties.PropertyValue("Current Scan", "Duplicate Sizes"), QStringLiteral("6.84 KB"));
    // Every group has one original: the duplicates take all bytes less the originals'.
    QCOMPARE(properties.PropertyValue("Current Scan", "Space to Free"), QStringLiteral("3.91 KB"));
    // Whether and when the scan completed, whatever is selected, and the same at every rebuild.
    QCOMPARE(properties.PropertyValue("Current Scan", "Completed"), QStringLiteral("Yes"));
    const QString when = properties.PropertyValue("Current Scan", "Date/Time");
    QCOMPARE(when.size(), 24);
    QVERIFY(properties.scanCompletedAt() >= before);
    QCOMPARE(properties.PropertyValue("Selected Group", "Name"), QStringLiteral("Music"));
    // Waiting over a second before the rebuild shows that Date/Time was fixed by SetScanTotals and
    // is not recomputed by FillPropertyGrid.
    QTest::qWait(1100);
    properties.FillPropertyGrid();
    QCOMPARE(properties.PropertyValue("Current Scan", "Date/Time"), when);

    // After "Delete All Duplicates": zeros, and everything else empty.
    properties.SetScanTotals(0, 0, 0, 0);
    // Zero totals also clear the selected group's name.
    QCOMPARE(properties.PropertyValue("Current Scan", "Originals"), QStringLiteral("0"));
    QCOMPARE(properties.PropertyValue("Current Scan", "Original Sizes"), QStringLiteral("0 B"));
    QCOMPARE(properties.PropertyValue("Selected Group", "Name"), QString());
}

void ResultPanesTest::selectedGroupShowsItsOriginal()
{
    AddIndexedFile("/data/", "x.bin", 100, 2000);
    AddIndexedFile("/", "x.bin", 150, 2005);
    DuplicateGroup& group = AddIndexedFile("/more/", "x.bin", 50, 2010);
    CPropertiesWnd properties;
    // Three members of 100, 150 and 50 bytes, with the /data/ one as the original. That gives
    // Duplicates 2 and a duplicates size of 150 + 50 = 200 B.
    properties.SetSelectedGroup("x.bin", group, FixtureIndex().folders);
    QCOMPARE(properties.PropertyValue("Selected File", "Name"), QStringLiteral("x.bin"));
    QCOMPARE(properties.PropertyValue("Selected File", "Duplicates"), QStringLiteral("2"));
    QCOMPARE(properties.PropertyValue("Selected File", "Duplicates Size"), QStringLiteral("200 B"));
    QCOMPARE(properties.PropertyValue("Original File", "Name"), QStringLiteral("/data/x.bin"));
    QCOMPARE(properties.PropertyValue("Original File", "Size"), QStringLiteral("100 B"));
    // Dates put two spaces between the date and the time.
    QCOMPARE(properties.PropertyValue("Original File", "Created"), QStringLiteral("01/01/2000  00:00:00"));

    // An original in the root folder: one "/" between folder and name.
    ResetIndex();
    AddIndexedFile("/", "y.bin", 1, 2000);
    DuplicateGroup& rooted = AddIndexedFile("/z/", "y.bin", 1, 2001);
    properties.SetSelectedGroup("y.bin", rooted, FixtureIndex().folders);
    QCOMPARE(properties.PropertyValue("Original File", "Name"), QStringLiteral("/y.bin"));
}

void ResultPanesTest::sortByNameFlattensTheTree()
{
    CPropertiesWnd properties;
    // Sorting by name replaces the four groups with their 19 properties on one alphabetical level,
    // Accessed first and Size at row 16.
    properties.sortAction()->trigger();
    QVERIFY(properties.sortedByName());
    QCOMPARE(properties.grid()->topLevelItemCount(), 19);
    QCOMPARE(properties.grid()->topLevelItem(0)->text(0), QStringLiteral("Accessed"));
    QCOMPARE(properties.grid()->topLevelItem(16)->text(0), QStringLiteral("Size"));
    properties.FillPropertyGrid();
    QCOMPARE(properties.grid()->topLevelItemCount(), 19); // the mode survives rebuilds
    properties.sortAction()->trigger();
    // Triggering the action again brings back the four groups.
    QCOMPARE(properties.grid()->topLevelItemCount(), 4);
    properties.grid()->collapseAll();
    // Expand all opens every group again after the collapse, including the last one.
    properties.expandAllAction()->trigger();
    QVERIFY(properties.grid()->topLevelItem(3)->isExpanded());
}

QTEST_MAIN(ResultPanesTest)
#include "ResultPanesTest.moc"
