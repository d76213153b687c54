/*
 * Runs the main window's selection relay against a real scan of a small temporary tree and checks
 * what each pane shows afterwards. init gives each test a fresh tree and a freshly shown frame.
 * ScanAndWait scans the tree straight into the session index, refills the panes and waits for the
 * show-group timer to go idle, since the remembered group comes back only when that timer fires.
 * Tests then send category and group reports by hand after setting the lists' current selection.
 * Later tests check dock layout, caption buttons, F6 focus order, clipboard keys and the outlook
 * bar settings.
 */
#include "tests/core/TestSupport.h"
#include "tests/app/TestSupport.h"
#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "session/ResultsSession.h"
#include "panes/CListBox_Duplicates_DockingPane.h"
#include "panes/COutputWnd.h"
#include "panes/CPropertiesWnd.h"
#include "models/MemberListModel.h"
#include "models/OutputLogModel.h"
#include "scan/GroupIndex.h"
#include "controls/CEmptyListCtrl.h"
#include "frame/CMainFrame.h"
#include "chrome/COutlookBar.h"
#include "chrome/CRibbonBar.h"
#include "controls/CXtendedSplitterWnd.h"
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"
#include "controllers/DirectScan.h"

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <string>

using testing_tree::Folder;
using testing_tree::TempTree;

namespace
{

// Graphics: p.jpg twice. Music: a.mp3 three times, b.mp3 twice, solo.mp3 once. Programming: x.cpp and y.cpp
// twice each.
void MakeTree(const TempTree& tree)
{
    // The contents set the sizes checked later: p.jpg holds 3 bytes, so two copies make 6 bytes of
    // duplicate sizes with 3 to free; a.mp3 holds 4 bytes in three folders and b.mp3 2 bytes in
    // two, so Music sums 3 × 4 + 2 × 2 = 16 B.
    Folder root = tree.Root();
    Folder one = root.MakeFolder("One");
    Folder two = root.MakeFolder("Two");
    Folder three = root.MakeFolder("Three");
    for (Folder* folder : {&one, &two}) {
        folder->WriteFile("p.jpg", "pic");
        folder->WriteFile("b.mp3", "bb");
        folder->WriteFile("x.cpp", "int x;");
        folder->WriteFile("y.cpp", "int y;");
    }
    for (Folder* folder : {&one, &two, &three})
        folder->WriteFile("a.mp3", "aaaa");
    // solo.mp3 exists once, so it forms no group and Music lists only a.mp3 and b.mp3.
    three.WriteFile("solo.mp3", "s");
}

// Row 0 is the newest line: sheetWithNothingCheckedSaysSo finds the category summary at row 0,
// above the warning written before it.
QString TopOutputLine(CMainFrame& frame, int line = 0)
{
    return frame.outputWnd()->mainModel()->index(line, 0).data().toString();
}

int OutputLineCount(CMainFrame& frame)
{
    return frame.outputWnd()->mainModel()->rowCount();
}

} // namespace

class SelectionRelayTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scanRefillsEveryPane();
    void sheetWithNothingCheckedSaysSo_data();
    void sheetWithNothingCheckedSaysSo();
    void scanWithoutDuplicatesFillsNothing();
    void repeatedReportsAreIgnoredUntilTheTimer();
    void eachCategoryRemembersItsGroup();
    void checkMarksReachTheIndexAndTheBadges();
    void pruneRemovesEmptiedCategories();
    void clearCheckCountersResetsBadgesAndCounts();
    void selectingWhileTheListsRefill();

    void outputPaneDocksLeftOfProperties();
    void captionButtonsAreLargeEnoughToHit();
    void f6MovesTheFocusBetweenPanes();
    void copyTakesTheFocusedListsText();
    void editKeysReachTheFocusedEditor();
    void duplicatesPaneTakesTheFocusToItsList();
    void outlookBarVisibilityAndAnimationSurviveRestart();

private:
    // Scans the temporary tree and refills the panes as if a scan sheet had reported the given
    // drive and folder counts; returns once the show-group timer has stopped.
    void ScanAndWait(int drives = 0, int folders = 1);

    // Recreated by init for every test and released by cleanup, frame first.
    std::unique_ptr<TempTree> tree;
    std::unique_ptr<CMainFrame> frame;
};

void SelectionRelayTest::init()
{
    tree = std::make_unique<TempTree>();
    MakeTree(*tree);
    frame = std::make_unique<CMainFrame>();
    frame->CancelStartupSequence();
    // The 1280-pixel width is the base of the 45 % share checked in
    // outputPaneDocksLeftOfProperties.
    frame->resize(1280, 800);
    frame->show();
    // Geometry, focus and mouse checks need the window exposed before they start.
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
}

void SelectionRelayTest::cleanup()
{
    frame.reset();
    tree.reset();
}

void SelectionRelayTest::ScanAndWait(int drives, int folders)
{
    // The direct scan is expected to report the one folder it was given.
    QCOMPARE(ScanFoldersDirectly(frame->session().index(), {tree->Path()}), 1);
    frame->RefillPanesAfterScan(drives, folders);
    // The posted category report, then the timer that brings the remembered group back.
    QTRY_VERIFY(!frame->showGroupTimer()->isActive());
}

void SelectionRelayTest::scanRefillsEveryPane()
{
    // Totals written before the scan; the check further down shows the refill leaves them at 9.
    frame->membersView()->ShowScanTotals(9, 9, 9);
    ScanAndWait();
    CListBoxCategories* categories = frame->categoryList();
    // Graphics, Music and Programming, keyed 2, 3 and 5.
    QCOMPARE(categories->count(), 3);
    QCOMPARE(categories->ItemKey(0), 2);
    QCOMPARE(categories->ItemKey(1), 3);
    QCOMPARE(categories->ItemKey(2), 5);
    // Music counts two extra copies of a.mp3 and one of b.mp3, hence 3 duplicates, and adds up
    // every copy: 3 × 4 B + 2 × 2 B = 16 B.
    QCOMPARE(categories->ItemText(1), QStringLiteral("Music\nDuplicates: 3\nDuplicates Size: 16 B\n1"));
    QCOMPARE(categories->CurrentSelection(), 0);

    CListBoxCategories* groups = frame->duplicatesList();
    QCOMPARE(groups->count(), 1);
    QCOMPARE(groups->ItemFileName(0), std::string("p.jpg"));
    // Two 3-byte copies of p.jpg give 6 bytes; one copy can go, so 3 bytes to free, which only the
    // status pane adds.
    const QString summary = QStringLiteral("Graphics :: Original Files: 1. Duplicates 1. Duplicate Sizes: 6 Bytes.");
    QCOMPARE(frame->statusPane()->text(), summary + QStringLiteral(" Space to Free: 3 Bytes."));
    QCOMPARE(TopOutputLine(*frame), summary);
    QCOMPARE(frame->propertiesWnd()->PropertyValue("Selected Group", "Name"), QStringLiteral("Graphics"));
    QCOMPARE(frame->propertiesWnd()->PropertyValue("Selected Group", "Duplicates"), QStringLiteral("1"));
    QCOMPARE(frame->propertiesWnd()->PropertyValue("Selected Group", "Space to Free"), QStringLiteral("3 B"));

    // The remembered row (row 0 of a fresh category) is selected and listed.
    QCOMPARE(groups->CurrentSelection(), 0);
    QCOMPARE(frame->membersView()->groupName(), std::string("p.jpg"));
    QCOMPARE(frame->membersView()->MemberRows().size(), 2);
    QCOMPARE(frame->propertiesWnd()->PropertyValue("Selected File", "Name"), QStringLiteral("p.jpg"));
    QCOMPARE(frame->propertiesWnd()->PropertyValue("Selected File", "Duplicates Size"), QStringLiteral("3 B"));
    // The scan totals are not the relay's business: they stay as the sheet left them.
    QCOMPARE(frame->membersView()->originalsTotal()->text(), QStringLiteral("9"));

    // A second scan empties the members view and the lists first, whatever was shown.
    ClearIndex(frame->session().index());
    // Compared without waiting, so the emptying happens before any posted report is handled.
    frame->RefillPanesAfterScan(0, 1);
    QCOMPARE(frame->membersView()->members()->memberRowCount(), 0);
    QCOMPARE(groups->count(), 0);
}

void SelectionRelayTest::sheetWithNothingCheckedSaysSo_data()
{
    // Counts as a scan sheet would hand them over; rows whose drive and folder counts are both
    // zero or negative expect the warning.
    QTest::addColumn<int>("drives");
    QTest::addColumn<int>("folders");
    QTest::addColumn<bool>("said");
    QTest::newRow("cancelled or nothing checked") << 0 << 0 << true;
    QTest::newRow("negative counts") << -1 << -1 << true;
    QTest::newRow("one drive") << 1 << 0 << false;
    QTest::newRow("one folder") << 0 << 1 << false;
}

void SelectionRelayTest::sheetWithNothingCheckedSaysSo()
{
    QFETCH(int, drives);
    QFETCH(int, folders);
    QFETCH(bool, said);
    ScanAndWait(drives, folders);
    // The summary of the first category is written after it, so it stands on top.
    const QString line = QStringLiteral("No Logical Disk Drives or Additional Folders Selected!");
    // Compared rather than verified, so the rows that expect no warning also check that it is
    // absent from row 1.
    QCOMPARE(TopOutputLine(*frame, 1) == line, said);
    QVERIFY(TopOutputLine(*frame, 0).startsWith(QLatin1String("Graphics :: ")));
}

void SelectionRelayTest::scanWithoutDuplicatesFillsNothing()
{
    // A tree with a single file yields no duplicate group at all.
    TempTree lonely;
    lonely.Root().WriteFile("only.txt", "1");
    QCOMPARE(ScanFoldersDirectly(frame->session().index(), {lonely.Path()}), 1);
    // Counted after the scan, so only output written by the refill is measured.
    const int lines = OutputLineCount(*frame);
    frame->RefillPanesAfterScan(0, 1);
    QTRY_VERIFY(!frame->showGroupTimer()->isActive());
    QCOMPARE(frame->categoryList()->count(), 1);
    // The only entry carries key -1 and a first text line saying nothing was found.
    QCOMPARE(frame->categoryList()->ItemKey(0), -1);
    QCOMPARE(frame->categoryList()->ItemText(0).section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("No Duplicate Files Found!"));
    QCOMPARE(frame->duplicatesList()->count(), 0);
    QCOMPARE(OutputLineCount(*frame), lines);
    // The status pane keeps its initial text because no category summary was written.
    QCOMPARE(frame->statusPane()->text(), QStringLiteral("Status"));
    // A group report with no groups listed returns 0 and fills nothing.
    QCOMPARE(frame->OnGroupSelected(3), 0);
    QCOMPARE(frame->membersView()->members()->memberRowCount(), 0);
}

void SelectionRelayTest::repeatedReportsAreIgnoredUntilTheTimer()
{
    ScanAndWait();
    CListBoxCategories* categories = frame->categoryList();
    // The relay takes the category from the list's current selection, so the selection is set
    // before each report.
    categories->SetCurrentSelection(1);
    int lines = OutputLineCount(*frame);
    frame->OnCategorySelected(1);
    QCOMPARE(OutputLineCount(*frame), lines + 1);
    QVERIFY(TopOutputLine(*frame).startsWith(QLatin1String("Music :: ")));
    // While the show-group timer runs, the same category report writes no second output line.
    frame->OnCategorySelected(1);
    QCOMPARE(OutputLineCount(*frame), lines + 1);
    QTRY_VERIFY(!frame->showGroupTimer()->isActive());
    // After the timer stops, the same report counts again and adds a line.
    frame->OnCategorySelected(1);
    QCOMPARE(OutputLineCount(*frame), lines + 2);
    QTRY_VERIFY(!frame->showGroupTimer()->isActive());

    // Group reports: the same report twice lists once, until the timer or a category report clears it.
    frame->duplicatesList()->SetCurrentSelection(1);
    frame->OnGroupSelected(1);
    QCOMPARE(frame->membersView()->groupName(), std::string("b.mp3"));
    // Members cleared by hand, so a repeated report that did refill would show up as rows.
    frame->membersView()->ClearMembers();
    frame->OnGroupSelected(1);
    QCOMPARE(frame->membersView()->members()->memberRowCount(), 0);
    // 77 does not choose the category; the list's current selection, still Music, does, and the
    // report also clears the remembered group report.
    frame->OnCategorySelected(77); // a category report sets the last group report back (and refills)
    frame->duplicatesList()->SetCurrentSelection(1);
    frame->OnGroupSelected(1);
    QCOMPARE(frame->membersView()->groupName(), std::string("b.mp3"));
    QCOMPARE(frame->membersView()->members()->memberRowCount(), 2);
    QTRY_VERIFY(!frame->showGroupTimer()->isActive());
}

void SelectionRelayTest::eachCategoryRemembersItsGroup()
{
    ScanAndWait();
    CListBoxCategories* categories = frame->categoryList();
    CListBoxCategories* groups = frame->duplicatesList();
    // Selection, report, then a wait for the timer that brings back the category's remembered
    // group row.
    const auto chooseCategory = [&](int row) {
        categories->SetCurrentSelection(row);
        frame->OnCategorySelected(row);
        QTRY_VERIFY(!frame->showGroupTimer()->isActive());
    };
    chooseCategory(1); // Music: a.mp3, b.mp3
    QCOMPARE(groups->count(), 2);
    groups->SetCurrentSelection(1);
    frame->OnGroupSelected(1);
    // Remembered in the index under the category key, 3 for Music, not under the list row.
    QCOMPARE(frame->session().index().categories[3].selectedRow, 1);
    QCOMPARE(frame->membersView()->groupName(), std::string("b.mp3"));

    // Programming was never visited, so its remembered row is still the default 0.
    chooseCategory(2); // Programming: row 0 (x.cpp) comes back, as nothing was chosen there yet
    QCOMPARE(groups->CurrentSelection(), 0);
    QCOMPARE(frame->membersView()->groupName(), std::string("x.cpp"));

    chooseCategory(1);
    QCOMPARE(groups->CurrentSelection(), 1);
    QCOMPARE(frame->membersView()->groupName(), std::string("b.mp3"));
    QCOMPARE(frame->propertiesWnd()->PropertyValue("Selected File", "Name"), QStringLiteral("b.mp3"));

    // The same through the mouse: a click on a group row is reported and remembered.
    groups->scrollToTop();
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualRect(groups->model()->index(0, 0)).center());
    QCOMPARE(frame->membersView()->groupName(), std::string("a.mp3"));
    QCOMPARE(frame->session().index().categories[3].selectedRow, 0);
}

void SelectionRelayTest::checkMarksReachTheIndexAndTheBadges()
{
    ScanAndWait();
    frame->categoryList()->SetCurrentSelection(1);
    frame->OnCategorySelected(1);
    QTRY_VERIFY(!frame->showGroupTimer()->isActive());
    CIterationsListFormView* view = frame->membersView();
    QCOMPARE(view->groupName(), std::string("a.mp3"));
    const QList<QModelIndex> rows = view->MemberRows();
    QCOMPARE(rows.size(), 3);
    DuplicateGroup* group = frame->session().index().groups.Find("a.mp3");
    QVERIFY(group != nullptr);

    view->members()->setData(rows[1], Qt::Checked, Qt::CheckStateRole);
    view->members()->setData(rows[2], Qt::Checked, Qt::CheckStateRole);
    // The member's slot in the group is read through the member-position role instead of being
    // taken as the view row.
    const int position1 = rows[1].data(static_cast<int>(MemberListModel::Role::MemberPosition)).toInt();
    QVERIFY(group->members[static_cast<std::size_t>(position1)].IsChecked());
    // Two of a.mp3's three members checked, none of them its original.
    QCOMPARE(group->checkedCount, 2);
    const auto* groupBadge = frame->duplicatesList()->ItemData(0);
    QCOMPARE(groupBadge->checked, 2);
    QCOMPARE(groupBadge->total, 3);
    QCOMPARE(groupBadge->groupOriginalChecked, 0);
    const auto* categoryBadge = frame->categoryList()->ItemData(1);
    QCOMPARE(categoryBadge->checked, 2);
    QCOMPARE(categoryBadge->key, 3);

    // A second group of the category: the category's badge counts the checks of both.
    frame->duplicatesList()->SetCurrentSelection(1);
    frame->OnGroupSelected(1);
    // Row 0 of b.mp3 is its original, so Music totals 2 + 1 = 3 checks, one of them an original.
    view->members()->setData(view->MemberRows()[0], Qt::Checked, Qt::CheckStateRole); // b.mp3's original
    QCOMPARE(frame->categoryList()->ItemData(1)->checked, 3);
    QCOMPARE(frame->categoryList()->ItemData(1)->categoryOriginalsChecked, 1);
    QCOMPARE(frame->duplicatesList()->ItemData(1)->checked, 1);
    QCOMPARE(frame->duplicatesList()->ItemData(1)->groupOriginalChecked, 1);
    QCOMPARE(frame->session().index().categories[3].checkedCount, 3);

    // Back to a.mp3: its boxes come from the index.
    frame->duplicatesList()->SetCurrentSelection(0);
    frame->OnGroupSelected(0);
    // The rows are rebuilt on reselection, so counting two checked boxes shows the checks were
    // kept in the index.
    int checkedRows = 0;
    for (const QModelIndex& row : view->MemberRows())
        checkedRows += row.data(Qt::CheckStateRole).toInt() == Qt::Checked ? 1 : 0;
    QCOMPARE(checkedRows, 2);
}

void SelectionRelayTest::pruneRemovesEmptiedCategories()
{
    ScanAndWait();
    QCOMPARE(frame->membersView()->groupName(), std::string("p.jpg"));
    DuplicateGroup* pictures = frame->session().index().groups.Find("p.jpg");
    // With one of its two copies deleted p.jpg has no duplicate left, and Graphics, which lists
    // only p.jpg, is removed.
    pictures->members[1].SetDeleted(true);
    pictures->deletedCount = 1;
    frame->PruneCategoryList();
    QCOMPARE(frame->categoryList()->count(), 2);
    // Music, key 3, moves up to row 0.
    QCOMPARE(frame->categoryList()->ItemKey(0), 3);
    QCOMPARE(frame->membersView()->members()->memberRowCount(), 0); // the selected category went

    // A category that keeps an undeleted duplicate stays, and the members view with it.
    frame->categoryList()->SetCurrentSelection(0);
    frame->OnCategorySelected(0);
    QTRY_VERIFY(!frame->showGroupTimer()->isActive());
    DuplicateGroup* a = frame->session().index().groups.Find("a.mp3");
    // Deleting one of a.mp3's three copies still leaves two, so Music stays and the three member
    // rows are kept.
    a->members[1].SetDeleted(true);
    a->deletedCount = 1;
    frame->PruneCategoryList();
    QCOMPARE(frame->categoryList()->count(), 2);
    QCOMPARE(frame->membersView()->members()->memberRowCount(), 3);
}

void SelectionRelayTest::clearCheckCountersResetsBadgesAndCounts()
{
    ScanAndWait();
    CIterationsListFormView* view = frame->membersView();
    // Row 0 of p.jpg is its original, hence one checked original for Graphics, key 2.
    view->members()->setData(view->MemberRows()[0], Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(frame->categoryList()->ItemData(0)->checked, 1);
    QCOMPARE(frame->session().index().categories[2].checkedOriginals, 1);
    // Clearing resets the check count and the badges, while the originals count keeps its 1 and
    // the category key is unchanged.
    frame->selectionRelay()->ClearCheckCounters();
    QCOMPARE(frame->categoryList()->ItemData(0)->checked, 0);
    QCOMPARE(frame->session().index().categories[2].checkedCount, 0);
    QCOMPARE(frame->session().index().categories[2].checkedOriginals, 1);
    QCOMPARE(frame->categoryList()->ItemKey(0), 2);
}

void SelectionRelayTest::selectingWhileTheListsRefill()
{
    // A scan starts every category at its first group row again, whatever was remembered before.
    frame->session().index().categories[2].selectedRow = 7;
    ScanAndWait();
    // Reports that arrive while the lists are empty, or name rows that are gone, change nothing and crash nothing.
    frame->RefillPanesAfterScan(0, 1);
    // Row 5 is absent from the empty duplicates list, and the report returns 0.
    frame->duplicatesList()->SetCurrentSelection(5);
    QCOMPARE(frame->OnGroupSelected(5), 0);
    frame->categoryList()->SetCurrentSelection(-1);
    QCOMPARE(frame->OnCategorySelected(12), 0); // no row selected: category 0, which has no duplicates
    QCOMPARE(frame->duplicatesList()->count(), 0);
    QTRY_VERIFY(!frame->showGroupTimer()->isActive());
    frame->categoryList()->SetCurrentSelection(2);
    // Programming, row 2, lists x.cpp and y.cpp.
    frame->OnCategorySelected(2);
    QCOMPARE(frame->duplicatesList()->count(), 2);
    // A rescan made while Programming is chosen still comes back to Graphics and p.jpg.
    ClearIndex(frame->session().index());
    QCOMPARE(ScanFoldersDirectly(frame->session().index(), {tree->Path()}), 1);
    frame->RefillPanesAfterScan(0, 1);
    // Polled, as the group is shown only once the timer fires.
    QTRY_COMPARE(frame->membersView()->groupName(), std::string("p.jpg"));
    QTRY_VERIFY(!frame->showGroupTimer()->isActive());
}

void SelectionRelayTest::outputPaneDocksLeftOfProperties()
{
    QCOMPARE(frame->dockWidgetArea(frame->outputPane()), Qt::BottomDockWidgetArea);
    QCOMPARE(frame->dockWidgetArea(frame->propertiesPane()), Qt::BottomDockWidgetArea);
    // The output pane's right edge lies left of the properties pane's left edge, so both share the
    // bottom area side by side.
    QVERIFY(frame->outputPane()->geometry().right() < frame->propertiesPane()->geometry().left());
    // The members view keeps the widest share of the window.
    const int members = frame->splitter()->width();
    for (QWidget* pane : {static_cast<QWidget*>(frame->outlookBar()), static_cast<QWidget*>(frame->duplicatesPane()),
                          static_cast<QWidget*>(frame->outputPane()), static_cast<QWidget*>(frame->propertiesPane())})
        QVERIFY2(pane->width() < members, qPrintable(pane->objectName()));
    // 45 % of the 1280-pixel window from init, at least 576 pixels.
    QVERIFY(members >= 1280 * 45 / 100);
}

void SelectionRelayTest::captionButtonsAreLargeEnoughToHit()
{
    for (QDockWidget* pane : {frame->duplicatesPane(), frame->outputPane(), frame->propertiesPane()}) {
        for (QAbstractButton* button : pane->findChildren<QAbstractButton*>()) {
            // Only Qt's own dock title buttons, named with the qt_dockwidget_ prefix, are checked,
            // and only visible ones.
            if (!button->objectName().startsWith(QLatin1String("qt_dockwidget_")) || button->isHidden())
                continue;
            QVERIFY2(button->width() >= 18 && button->height() >= 16,
                     qPrintable(QStringLiteral("%1 of %2: %3x%4")
                                    .arg(button->objectName(), pane->objectName())
                                    .arg(button->width())
                                    .arg(button->height())));
            // A dark glyph on the button's light ground.
            const QImage image = button->grab().toImage();
            // Any pixel with a gray value below 80 in the grabbed button counts as the glyph.
            bool dark = false;
            for (int y = 0; y < image.height() && !dark; ++y)
                for (int x = 0; x < image.width() && !dark; ++x)
                    dark = qGray(image.pixel(x, y)) < 80;
            QVERIFY(dark);
        }
    }
}

void SelectionRelayTest::f6MovesTheFocusBetweenPanes()
{
    // Key clicks reach the focus widget only while the window is active.
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    frame->categoryList()->setFocus();
    QList<QWidget*> seen;
    // Seven presses from the category list go round the whole cycle back to it; the stop at
    // seen[3] is not checked.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        seen << QApplication::focusWidget();
    }
    QCOMPARE(seen[0], static_cast<QWidget*>(frame->duplicatesList()));
    QCOMPARE(seen[1], static_cast<QWidget*>(frame->membersView()->memberList()));
    QCOMPARE(seen[2], static_cast<QWidget*>(frame->documentationView()));
    QCOMPARE(seen[4], static_cast<QWidget*>(frame->propertiesTree()));
    // The ribbon, on top of the window, comes between the last pane and the first.
    QVERIFY(frame->ribbonBar()->isAncestorOf(seen[5]));
    QCOMPARE(seen[6], static_cast<QWidget*>(frame->categoryList()));
    // Shift+F6 walks backwards: from the category list to the ribbon, then to the properties tree.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
    QVERIFY(frame->ribbonBar()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(frame->propertiesTree()));
}

void SelectionRelayTest::copyTakesTheFocusedListsText()
{
    ScanAndWait();
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    CEmptyListCtrl* list = frame->membersView()->memberList();
    list->setFocus();
    QCOMPARE(frame->membersView()->MemberRows().size(), 2);
    // Row 1 is a copy of p.jpg; Ctrl+C copies its full path under the temporary tree.
    list->setCurrentIndex(frame->membersView()->MemberRows()[1]);
    QApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    QVERIFY2(copied.startsWith(QString::fromStdString(tree->Path())) && copied.endsWith(QLatin1String("/p.jpg")),
             qPrintable(copied));

    QListView* lines = frame->outputWnd()->mainList();
    lines->setFocus();
    lines->setCurrentIndex(lines->model()->index(0, 0));
    // Ctrl+Insert also copies, here the selected output line.
    QTest::keyClick(lines, Qt::Key_Insert, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->text().startsWith(QLatin1String("Graphics :: ")));
}

void SelectionRelayTest::editKeysReachTheFocusedEditor()
{
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    // A value being edited in the property grid keeps its own clipboard and undo keys.
    QTreeWidget* grid = frame->propertiesWnd()->grid();
    // First property of the first top-level group, edited in its value column 1.
    QTreeWidgetItem* item = grid->topLevelItem(0)->child(0);
    grid->setCurrentItem(item, 1);
    grid->editItem(item, 1);
    QLineEdit* editor = grid->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    // Polled, as the new editor may not hold the focus at once.
    QTRY_VERIFY(editor->hasFocus());
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("abc"));
    QCOMPARE(editor->text(), QStringLiteral("abc"));
    editor->selectAll();
    // Ctrl+X cuts into the clipboard instead of reaching a window-wide command.
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(editor->text(), QString());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abc"));
    // Shift+Insert pastes the cut text back.
    QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(editor->text(), QStringLiteral("abc"));
    // Ctrl+Z undoes the paste, leaving the emptied text.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor->text(), QString());
}

void SelectionRelayTest::duplicatesPaneTakesTheFocusToItsList()
{
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    // Showing the pane hands the focus on to its list.
    frame->ShowDuplicatesPane();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(frame->duplicatesList()));
    frame->categoryList()->setFocus();
    // Focusing the pane's window widget forwards the focus to the list as well.
    frame->duplicatesWnd()->setFocus();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(frame->duplicatesList()));
}

void SelectionRelayTest::outlookBarVisibilityAndAnimationSurviveRestart()
{
    // The page animation is on while the setting is left at its default.
    QVERIFY(frame->outlookBar()->PageAnimation());
    frame->RestoreWindowLayout();
    // Shown first, so the toggle below always starts from a visible bar.
    frame->outlookBar()->show(); // whatever an earlier run left behind
    frame->commands()->action(ID_BUTTON_SHOW_OUTLOOK_BAR)->trigger();
    QVERIFY(frame->outlookBar()->isHidden());
    // The hidden state has to survive this close and the construction of a new frame.
    QVERIFY(frame->close());
    frame.reset();
    // Animation turned off in the settings while no frame exists, so the new frame starts with it
    // off.
    WriteSetting(QStringLiteral("OutlookAnimation"), 0);
    frame = std::make_unique<CMainFrame>();
    frame->CancelStartupSequence();
    frame->RestoreWindowLayout();
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    QVERIFY(frame->outlookBar()->isHidden());
    QVERIFY(!frame->outlookBar()->PageAnimation());
    frame->commands()->action(ID_BUTTON_SHOW_OUTLOOK_BAR)->trigger();
    QVERIFY(!frame->outlookBar()->isHidden());
    QVERIFY(frame->close());
    // Set back to 1 so the next run's first check on the animation holds.
    WriteSetting(QStringLiteral("OutlookAnimation"), 1);
}

QTEST_MAIN(SelectionRelayTest)
#include "SelectionRelayTest.moc"
