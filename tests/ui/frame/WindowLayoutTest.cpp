/*
 * Checks how the main window places itself and its panes on screens of various sizes, and how a
 * few panes behave under the mouse and after edits. init clears the settings store before each
 * test function, so each window starts as on a first start; tests that check a saved layout first
 * open and close an earlier window, whose close writes the placement that the next window's
 * RestoreWindowLayout reads. MakeTree builds the sample folders, and ScannedFrame or
 * ScannedFrameOnScreen opens a window, scans them directly, refills the panes and waits for the
 * group timer to stop. ShowGroup then lists a group without a mouse click, and the remaining
 * helpers measure panes, columns and badges against the window.
 */
#include "tests/core/platform/TempTree.h"
#include "dialogs/CGeneralOptions.h"
#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "session/ResultsSession.h"
#include "panes/COutputWnd.h"
#include "panes/CPropertiesWnd.h"
#include "models/MemberListModel.h"
#include "models/OutputLogModel.h"
#include "scan/GroupIndex.h"
#include "frame/CMainFrame.h"
#include "chrome/COutlookBar.h"
#include "dialogs/CPropertySheetScan.h"
#include "dialogs/CSearchLocations_LogicalDrives.h"
#include "chrome/CommandSet.h"
#include "controllers/DirectScan.h"
#include "desktop/MakerLinks.h"
#include "controls/CEmptyListCtrl.h"
#include "controls/CXtendedSplitterWnd.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <string>

using testing_tree::Folder;
using testing_tree::TempTree;

namespace
{

// The store that init clears and syncs, so a window built afterwards finds no saved placement or
// dock layout unless an earlier window in the same test function was closed.
QSettings LayoutStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
                     QStringLiteral("Ferrulo v2.17"));
}

// n.jpg in twelve folders (members 0 to 11), and a file with a long name in two folders under long paths.
void MakeTree(const TempTree& tree)
{
    // Each of the twelve folders holds its own n.jpg, so one group lists twelve members numbered 0
    // to 11 and its row reads "+11 duplicates", the widest figure in the sample.
    Folder root = tree.Root();
    for (int i = 0; i < 12; ++i)
        root.MakeFolder("folder-" + std::to_string(i)).WriteFile("n.jpg", "n");
    // Two differently named parent folders, each one level deep, hold the long-named file: a
    // second group of two members whose long paths widen the Path column and whose long title
    // crowds its group row.
    for (const char* name : {"a-folder-with-a-rather-long-name-for-a-path", "another-folder-whose-name-runs-on-and-on"})
        root.MakeFolder(name)
            .MakeFolder("and-one-more-level-below-it")
            .WriteFile("holiday-photo-from-the-beach.jpg", "jpg");
}

// Lists the group of that name as a click on its row would.
void ShowGroup(CMainFrame& frame, const QString& name)
{
    // Rows are matched by the start of their text, whose first line is the group's name; the first
    // row that matches is taken.
    CListBoxCategories* groups = frame.duplicatesList();
    for (int row = 0; row < groups->count(); ++row) {
        if (groups->ItemText(row).startsWith(name)) {
            // Setting the selection and calling OnGroupSelected directly lists the group at once,
            // without waiting for a click to be processed.
            groups->SetCurrentSelection(row);
            frame.OnGroupSelected(row);
            return;
        }
    }
    // QFAIL only leaves this helper; the caller goes on, but the failure is already recorded for
    // the test function.
    QFAIL(qPrintable(QStringLiteral("no group %1").arg(name)));
}

// The room a window gets before its first show: its title bar is not yet known and is kept free.
int TitleBarAllowance(const QWidget& window)
{
    // Taken from the window's own style, so the allowance matches the metric that style reports
    // for this window.
    return window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
}

// A pane counts as visible when it is shown, at least `minimum` pixels each way, and wholly inside the window.
void VerifyShownInside(const QWidget* pane, const QWidget& window, int minimum)
{
    QVERIFY2(pane->isVisible(), qPrintable(pane->objectName()));
    // The pane's origin mapped into window coordinates, with the pane's size, gives its rectangle
    // in the same frame as window.rect(), which starts at 0,0.
    const QRect inWindow(pane->mapTo(&window, QPoint(0, 0)), pane->size());
    // The message gives the pane's rectangle and the window's size, so a failure shows which edge
    // spills over.
    QVERIFY2(window.rect().contains(inWindow), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                                              .arg(pane->objectName())
                                                              .arg(inWindow.x())
                                                              .arg(inWindow.y())
                                                              .arg(inWindow.width())
                                                              .arg(inWindow.height())
                                                              .arg(window.width())
                                                              .arg(window.height())));
    // Both width and height must reach the minimum; a pane squeezed flat in one direction fails
    // even when it lies inside.
    QVERIFY2(pane->width() >= minimum && pane->height() >= minimum,
             qPrintable(QStringLiteral("%1 is %2x%3").arg(pane->objectName()).arg(pane->width()).arg(pane->height())));
}

// The members view's last column, Content, ends inside its viewport.
void VerifyContentColumnInView(CIterationsListFormView* view)
{
    CEmptyListCtrl* list = view->memberList();
    QHeaderView* header = list->header();
    // sectionViewportPosition already accounts for horizontal scrolling, so the sum is where
    // Content ends in viewport pixels.
    const int contentEnd =
        header->sectionViewportPosition(MemberListModel::Content) + header->sectionSize(MemberListModel::Content);
    QVERIFY2(contentEnd <= list->viewport()->width(),
             qPrintable(QStringLiteral("Content ends at %1 in %2").arg(contentEnd).arg(list->viewport()->width())));
}

} // namespace

// Each private slot is a test function run by QTEST_MAIN; a slot ending in _data supplies the rows
// that its namesake fetches with QFETCH.
class WindowLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fitPlacement_data();
    void fitPlacement();
    void restoredPlacementStaysOnTheScreen_data();
    void restoredPlacementStaysOnTheScreen();
    void everyPaneVisibleOnTheScreen_data();
    void everyPaneVisibleOnTheScreen();
    void panesSavedOnALargeScreenShrinkInProportion();
    void outlookBarStartsAt230Pixels();
    void defaultDockingFollowsTheScreen_data();
    void defaultDockingFollowsTheScreen();
    void savedDockingWinsOverTheScreen_data();
    void savedDockingWinsOverTheScreen();
    void groupRowTextAndBadgeDoNotOverlap_data();
    void groupRowTextAndBadgeDoNotOverlap();

    void memberColumnsTakeTheirContentsWidths();
    void numberColumnNeverCutsANumber();
    void rightClickKeepsSelectionAndPathInFocus();

    void outputTabsFloatAndComeBack();
    void changedPropertyValuesAreBold();
    void generalOptionsShowTheApplicationIcon();
    void noMadeUpAddressAnywhere();

private:
    // Opens a window at 1280 x 800 and scans the sample tree; returns nullptr when any step fails,
    // so callers end with QVERIFY(frame).
    std::unique_ptr<CMainFrame> ScannedFrame(const TempTree& tree);
    // A first start on a screen of that size, then a scan of the tree.
    std::unique_ptr<CMainFrame> ScannedFrameOnScreen(const TempTree& tree, const QSize& screen);
};

// Set once for the whole run; generalOptionsShowTheApplicationIcon compares the options page's
// icons with this icon, and a null icon would fail there.
void WindowLayoutTest::initTestCase()
{
    QApplication::setWindowIcon(CommandSet::ApplicationIcon());
}

void WindowLayoutTest::init()
{
    // Clearing and syncing before each test function puts the cleared state into the store before
    // any window of that function reads it.
    QSettings store = LayoutStore();
    store.clear();
    store.sync();
}

// Rows for the pure placement function: the wanted rectangle, the screen's available area, the
// window frame's margins and the rectangle expected back.
void WindowLayoutTest::fitPlacement_data()
{
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("expected");

    const QMargins none;
    const QMargins title(0, 24, 0, 0);
    // A rectangle that already fits comes back untouched.
    QTest::newRow("fits: unchanged") << QRect(100, 80, 1000, 700) << QRect(0, 0, 1920, 1080) << none
                                     << QRect(100, 80, 1000, 700);
    QTest::newRow("larger than the screen")
        << QRect(0, 0, 1280, 800) << QRect(0, 0, 1024, 768) << none << QRect(0, 0, 1024, 768);
    // The 24-pixel top margin is kept free: the window starts at y 24 and its height becomes 768 -
    // 24 = 744, so frame and content together fill the screen.
    QTest::newRow("larger, with a title bar")
        << QRect(0, 0, 1280, 800) << QRect(0, 0, 1024, 768) << title << QRect(0, 24, 1024, 744);
    // Pulled back so its edges meet the screen's: x 1280 - 800 = 480, y 800 - 600 = 200, size
    // unchanged.
    QTest::newRow("off the right and bottom")
        << QRect(3000, 2000, 800, 600) << QRect(0, 0, 1280, 800) << none << QRect(480, 200, 800, 600);
    QTest::newRow("above and left") << QRect(-500, -300, 900, 600) << QRect(0, 0, 1280, 800) << none
                                    << QRect(0, 0, 900, 600);
    // The available area begins at y 32 below a panel; adding the 24-pixel title bar puts the
    // window's top at 56.
    QTest::newRow("title bar under a top panel")
        << QRect(10, 0, 800, 600) << QRect(0, 32, 1366, 736) << title << QRect(10, 56, 800, 600);
    QTest::newRow("second screen, larger")
        << QRect(1900, 0, 1600, 1200) << QRect(1920, 0, 1280, 1024) << none << QRect(1920, 0, 1280, 1024);
    // Only the axis that falls outside is moved: x goes to the second screen's left edge 1920, y
    // 100 is kept.
    QTest::newRow("left of the second screen")
        << QRect(100, 100, 800, 600) << QRect(1920, 0, 1280, 1024) << none << QRect(1920, 100, 800, 600);
}

void WindowLayoutTest::fitPlacement()
{
    QFETCH(QRect, wanted);
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    QFETCH(QRect, expected);
    // FitPlacement is static, so it is checked without building a window.
    QCOMPARE(CMainFrame::FitPlacement(wanted, available, frame), expected);
}

void WindowLayoutTest::restoredPlacementStaysOnTheScreen_data()
{
    // A null rectangle stands for a first start; any valid one is the geometry an earlier window
    // had when closed.
    QTest::addColumn<QRect>("saved"); // null: a first start
    QTest::addColumn<QRect>("available");
    QTest::addColumn<bool>("keepsSize");

    // Only the largest screen has room for the first-start size plus the title bar, so only there
    // is the size kept.
    QTest::newRow("first start, large screen") << QRect() << QRect(0, 0, 1920, 1080) << true;
    QTest::newRow("first start, 1280x800") << QRect() << QRect(0, 0, 1280, 800) << false;
    QTest::newRow("first start, 1024x768") << QRect() << QRect(0, 0, 1024, 768) << false;
    QTest::newRow("first start, panel on top") << QRect() << QRect(0, 32, 1366, 736) << false;
    QTest::newRow("saved, fits") << QRect(60, 70, 900, 650) << QRect(0, 0, 1024, 768) << true;
    QTest::newRow("saved, larger than the screen") << QRect(20, 40, 1600, 1000) << QRect(0, 0, 1280, 800) << false;
    // Lying partly off the screen, but small enough: moved in and kept at its size.
    QTest::newRow("saved, off the screen") << QRect(700, 500, 900, 650) << QRect(0, 0, 1024, 768) << true;
    QTest::newRow("saved, left of the screen") << QRect(10, 40, 900, 650) << QRect(1920, 0, 1280, 1024) << true;
}

void WindowLayoutTest::restoredPlacementStaysOnTheScreen()
{
    QFETCH(QRect, saved);
    QFETCH(QRect, available);
    QFETCH(bool, keepsSize);

    // Only a saved case builds an earlier window; QRect() is not valid, which marks the
    // first-start rows.
    if (saved.isValid()) {
        CMainFrame earlier;
        earlier.CancelStartupSequence();
        earlier.setGeometry(saved);
        earlier.show();
        QVERIFY(QTest::qWaitForWindowExposed(&earlier));
        // The window's smallest size may have made it larger than asked.
        saved = earlier.geometry();
        earlier.close(); // saves the placement
    }
    CMainFrame frame;
    frame.CancelStartupSequence();
    // The available rectangle is passed in as the screen, so the outcome does not depend on the
    // machine's real screens.
    frame.RestoreWindowLayout(available);
    const QRect placed = frame.geometry();
    // The room is the available area less the title bar height at the top, since the frame around
    // the window is not yet known.
    const QRect room = available.adjusted(0, TitleBarAllowance(frame), 0, 0);
    QVERIFY2(
        room.contains(placed),
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
    // A first start opens at the standard size, or wide enough for the wide layout where the screen has room.
    const QSize firstSize =
        available.width() >= CMainFrame::WideLayoutSize().width() ? CMainFrame::WideLayoutSize() : QSize(1280, 800);
    // For a saved case the expected size is what the earlier window really had, read back after it
    // was shown.
    const QSize wanted = saved.isValid() ? saved.size() : firstSize;
    // Whether the size was kept must agree with the row: e.g. a 1600 x 1000 saved window on a 1280
    // x 800 screen must come out smaller.
    QVERIFY2(
        (placed.size() == wanted) == keepsSize,
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
    // A window that had to shrink is made to fill the room in at least one direction rather than
    // shrunk further.
    if (!keepsSize)
        QVERIFY(placed.width() == room.width() || placed.height() == room.height());
}

void WindowLayoutTest::everyPaneVisibleOnTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void WindowLayoutTest::everyPaneVisibleOnTheScreen()
{
    QFETCH(QSize, screen);
    CMainFrame frame;
    frame.CancelStartupSequence();
    // The screen size goes in as the available area at 0,0, as on a first start on that screen.
    frame.RestoreWindowLayout(QRect(QPoint(0, 0), screen));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // Fitting the docks after the window is exposed and then running events lets the dock layout
    // settle before any pane is measured.
    frame.FitDocksToWindow();
    QApplication::processEvents();

    // Every main pane must be visible, inside the window and at least 80 pixels each way on each
    // listed screen.
    for (QWidget* pane :
         std::initializer_list<QWidget*>{frame.outlookBar(), frame.duplicatesPane(), frame.outputPane(),
                                         frame.propertiesPane(), frame.membersView(), frame.documentationView()})
        VerifyShownInside(pane, frame, 80);
    // The status bar and its pane are thin, so only 10 pixels are required of them.
    VerifyShownInside(frame.statusBar(), frame, 10);
    VerifyShownInside(frame.statusPane(), frame, 10);
    // The members view keeps the largest share of the width.
    for (QWidget* pane : std::initializer_list<QWidget*>{frame.outlookBar(), frame.duplicatesPane(), frame.outputPane(),
                                                         frame.propertiesPane()})
        QVERIFY2(pane->width() < frame.membersView()->width(), qPrintable(pane->objectName()));
}

void WindowLayoutTest::panesSavedOnALargeScreenShrinkInProportion()
{
    {
        CMainFrame earlier;
        earlier.CancelStartupSequence();
        earlier.resize(1900, 1000);
        earlier.show();
        QVERIFY(QTest::qWaitForWindowExposed(&earlier));
        // The earlier window's outlook bar and duplicates pane are set to 600 and 300 pixels wide,
        // and the output pane to 500 high, before closing saves them.
        earlier.resizeDocks({earlier.outlookBar(), earlier.duplicatesPane()}, {600, 300}, Qt::Horizontal);
        earlier.resizeDocks({earlier.outputPane()}, {500}, Qt::Vertical);
        QApplication::processEvents();
        QVERIFY(earlier.outlookBar()->width() > 500);
        // Closing here saves this large layout for the window built next.
        earlier.close();
    }
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.RestoreWindowLayout(QRect(0, 0, 1024, 768));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The fitting waits for the laid-out window.
    QTRY_VERIFY(frame.outlookBar()->width() + frame.duplicatesPane()->width() <= frame.width() * 400 / 1280 + 8);
    const double ratio = double(frame.outlookBar()->width()) / frame.duplicatesPane()->width();
    // The saved 600 : 300 split must survive the shrinking as a ratio near 2, between 1.5 and 2.5.
    QVERIFY2(ratio > 1.5 && ratio < 2.5, qPrintable(QString::number(ratio)));
    // Down to the standard share of the height, or to what the panes need at the least.
    QVERIFY2(frame.outputPane()->height() <= frame.height() / 3,
             qPrintable(QString::number(frame.outputPane()->height())));
    // However the docks shrink, the members view keeps at least 160 pixels of height.
    QVERIFY(frame.membersView()->height() >= 160);
    VerifyShownInside(frame.statusBar(), frame, 10);
}

void WindowLayoutTest::outlookBarStartsAt230Pixels()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    // A first start on a 1920 x 1080 screen, where no saved layout affects the bar's width.
    frame.RestoreWindowLayout(QRect(0, 0, 1920, 1080));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QApplication::processEvents();
    // The dock layout spreads its separators' pixels, so the bar may come out one pixel wider.
    QVERIFY2(qAbs(frame.outlookBar()->width() - 230) <= 1, qPrintable(QString::number(frame.outlookBar()->width())));
}

void WindowLayoutTest::defaultDockingFollowsTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<Qt::DockWidgetArea>("area");

    // The boundary comes from WideLayoutSize, so the rows below follow it if that width changes.
    const int wide = CMainFrame::WideLayoutSize().width();
    QTest::newRow("1024x768") << QSize(1024, 768) << Qt::BottomDockWidgetArea;
    QTest::newRow("1280x800") << QSize(1280, 800) << Qt::BottomDockWidgetArea;
    QTest::newRow("1366x768") << QSize(1366, 768) << Qt::BottomDockWidgetArea;
    QTest::newRow("1680x1050") << QSize(1680, 1050) << Qt::BottomDockWidgetArea;
    // One pixel below the wide width still docks output and properties at the bottom, while
    // exactly that width docks them at the right.
    QTest::newRow("a pixel short of wide") << QSize(wide - 1, 1050) << Qt::BottomDockWidgetArea;
    QTest::newRow("just wide enough") << QSize(wide, 1050) << Qt::RightDockWidgetArea;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << Qt::RightDockWidgetArea;
    QTest::newRow("2560x1440") << QSize(2560, 1440) << Qt::RightDockWidgetArea;
}

void WindowLayoutTest::defaultDockingFollowsTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(Qt::DockWidgetArea, area);
    TempTree tree;
    MakeTree(tree);
    // The window opens on that screen and scans the sample tree before anything is measured.
    const std::unique_ptr<CMainFrame> frame = ScannedFrameOnScreen(tree, screen);
    QVERIFY(frame);
    // The window itself: as wide as the wide layout needs where it docks right, never wider than the screen.
    QVERIFY(frame->width() <= screen.width());
    // A window at least as wide as the wide layout docks right, and any narrower one docks at the
    // bottom.
    QCOMPARE(frame->width() >= CMainFrame::WideLayoutSize().width(), area == Qt::RightDockWidgetArea);

    QCOMPARE(frame->dockWidgetArea(frame->outputPane()), area);
    QCOMPARE(frame->dockWidgetArea(frame->propertiesPane()), area);
    // In either area the output pane sits left of the properties pane, not stacked with it.
    QVERIFY(frame->outputPane()->geometry().right() < frame->propertiesPane()->geometry().left());
    if (area == Qt::RightDockWidgetArea) {
        // Beside the members view, from under the ribbon down to the status bar.
        QVERIFY(frame->outputPane()->geometry().left() > frame->splitter()->geometry().right());
        QVERIFY(frame->outputPane()->geometry().bottom() >= frame->splitter()->geometry().bottom());
    } else {
        // Docked at the bottom, the output pane starts below the splitter.
        QVERIFY(frame->outputPane()->geometry().top() > frame->splitter()->geometry().bottom());
    }
    for (QWidget* pane :
         std::initializer_list<QWidget*>{frame->outlookBar(), frame->duplicatesPane(), frame->outputPane(),
                                         frame->propertiesPane(), frame->membersView(), frame->documentationView()})
        VerifyShownInside(pane, *frame, 80);
    VerifyShownInside(frame->statusBar(), *frame, 10);

    // The long-path group is listed so the Content column has real contents to fit; the check
    // waits until the view reports its columns fitted.
    ShowGroup(*frame, QStringLiteral("holiday-photo-from-the-beach.jpg"));
    QTRY_VERIFY(frame->membersView()->columnsFittedToContent());
    VerifyContentColumnInView(frame->membersView());
}

void WindowLayoutTest::savedDockingWinsOverTheScreen_data()
{
    QTest::addColumn<QSize>("savedOn");
    QTest::addColumn<QSize>("restoredOn");
    QTest::addColumn<Qt::DockWidgetArea>("area");

    // A layout saved on a 1920 x 1080 screen docked right must stay right even on screens whose
    // default would be the bottom.
    QTest::newRow("right edge, back on a small screen")
        << QSize(1920, 1080) << QSize(1280, 800) << Qt::RightDockWidgetArea;
    QTest::newRow("right edge, back on 1024x768") << QSize(1920, 1080) << QSize(1024, 768) << Qt::RightDockWidgetArea;
    // And the reverse: a bottom layout from a small screen stays at the bottom on a large one.
    QTest::newRow("below, back on a large screen") << QSize(1280, 800) << QSize(1920, 1080) << Qt::BottomDockWidgetArea;
}

void WindowLayoutTest::savedDockingWinsOverTheScreen()
{
    QFETCH(QSize, savedOn);
    QFETCH(QSize, restoredOn);
    QFETCH(Qt::DockWidgetArea, area);
    {
        CMainFrame earlier;
        earlier.CancelStartupSequence();
        earlier.RestoreWindowLayout(QRect(QPoint(0, 0), savedOn));
        earlier.show();
        QVERIFY(QTest::qWaitForWindowExposed(&earlier));
        // The earlier window uses the default for its screen, checked here so each row really
        // starts from the area it names.
        QCOMPARE(earlier.dockWidgetArea(earlier.outputPane()), area);
        earlier.close();
    }
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.RestoreWindowLayout(QRect(QPoint(0, 0), restoredOn));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.FitDocksToWindow();
    QApplication::processEvents();

    // The saved area wins over the default that the new screen size would give.
    QCOMPARE(frame.dockWidgetArea(frame.outputPane()), area);
    QCOMPARE(frame.dockWidgetArea(frame.propertiesPane()), area);
    QVERIFY(frame.outputPane()->geometry().right() < frame.propertiesPane()->geometry().left());
    // Clamped to the screen, and the members view keeps the largest share of the window.
    QVERIFY(frame.width() <= restoredOn.width());
    for (QWidget* pane : std::initializer_list<QWidget*>{frame.outlookBar(), frame.duplicatesPane(), frame.outputPane(),
                                                         frame.propertiesPane(), frame.membersView()})
        VerifyShownInside(pane, frame, 80);
    for (QWidget* pane : std::initializer_list<QWidget*>{frame.outlookBar(), frame.duplicatesPane(), frame.outputPane(),
                                                         frame.propertiesPane()})
        QVERIFY2(pane->width() < frame.membersView()->width(), qPrintable(pane->objectName()));
}

void WindowLayoutTest::groupRowTextAndBadgeDoNotOverlap_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("checks");
    QTest::addColumn<bool>("lineWhole");

    // One of two members checked, and eleven of twelve: the widest figures the sample offers. At 1024 x 768 the
    // pane shrinks with the window below what "+11 duplicates" needs, badge or not; the badge must still take
    // nothing from it.
    for (const QSize& screen : {QSize(1280, 800), QSize(1024, 768), QSize(1920, 1080)}) {
        // The screen size written as e.g. 1280x800, used in the row names.
        const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        // Only at 1280 pixels wide or more does the group pane have room to show "+N duplicates"
        // whole.
        const bool whole = screen.width() >= 1280;
        QTest::addRow("%s, long name", qPrintable(size))
            << screen << QStringLiteral("holiday-photo-from-the-beach.jpg") << 1 << whole;
        QTest::addRow("%s, +11 duplicates", qPrintable(size)) << screen << QStringLiteral("n.jpg") << 11 << whole;
    }
}

void WindowLayoutTest::groupRowTextAndBadgeDoNotOverlap()
{
    QFETCH(QSize, screen);
    QFETCH(QString, group);
    QFETCH(int, checks);
    QFETCH(bool, lineWhole);
    TempTree tree;
    MakeTree(tree);
    const std::unique_ptr<CMainFrame> frame = ScannedFrameOnScreen(tree, screen);
    QVERIFY(frame);
    ShowGroup(*frame, group);
    CIterationsListFormView* view = frame->membersView();
    const QList<QModelIndex> rows = view->MemberRows();
    // Rows 1 to checks are checked, so the group needs at least checks + 1 members.
    QVERIFY(rows.size() > checks);
    for (int i = 1; i <= checks; ++i)
        view->members()->setData(rows[i], Qt::Checked, Qt::CheckStateRole);
    // Running events lets the group row pick up the new check count before it is read.
    QApplication::processEvents();

    CListBoxCategories* groups = frame->duplicatesList();
    const QModelIndex index = groups->model()->index(groups->CurrentSelection(), 0);
    // The row's Checked role must hold the number of checks just made, which is the figure the
    // badge shows.
    QCOMPARE(index.data(static_cast<int>(_category_list_box::ListRole::Checked)).toInt(), checks);
    auto* delegate = qobject_cast<_category_list_box::CategoryItemDelegate*>(groups->itemDelegate());
    QVERIFY(delegate != nullptr);
    QStyleOptionViewItem option;
    option.initFrom(groups->viewport());
    option.rect = groups->visualRect(index);
    // LayOutRow yields the row's line texts, fonts, line rectangles and badge frame without
    // painting, so they can be compared directly.
    const _category_list_box::CategoryItemDelegate::RowLayout layout = delegate->LayOutRow(option, index);

    // With at least one check the badge must have a frame, lie inside its row and inside the
    // list's visible viewport.
    QVERIFY(!layout.badgeFrame.isEmpty());
    QVERIFY2(option.rect.contains(layout.badgeFrame), "the badge is cut off");
    QVERIFY2(groups->viewport()->rect().contains(layout.badgeFrame), "the badge lies outside the visible list");
    // The "+N duplicates" line is shown whole where the pane has its standard width, and no line's text reaches
    // into the badge.
    if (lineWhole)
        QCOMPARE(layout.shownLines[1].trimmed(), QStringLiteral("+%1 duplicates").arg(rows.size() - 1));
    // Each of the row's three lines is checked against the badge.
    for (int line = 0; line < 3; ++line) {
        if (layout.shownLines[line].trimmed().isEmpty())
            continue; // a blank line: the badge may sit beside it
        const QFontMetrics metrics(layout.lineFonts[line]);
        // The text's extent is taken from the line rectangle's left edge over the measured advance
        // of the shown text, which may be elided, in that line's own font.
        const QRect text(layout.lineRects[line].topLeft(),
                         QSize(metrics.horizontalAdvance(layout.shownLines[line]), layout.lineRects[line].height()));
        // The message gives the line, its text and length, both extents and the row's edges, so an
        // overlap can be measured from the log.
        QVERIFY2(!text.intersects(layout.badgeFrame),
                 qPrintable(QStringLiteral("line %1 \"%2\" (%3 chars) at %4..%5, badge at %6..%7 in row %8..%9")
                                .arg(line + 1)
                                .arg(layout.shownLines[line])
                                .arg(layout.shownLines[line].size())
                                .arg(text.left())
                                .arg(text.right())
                                .arg(layout.badgeFrame.left())
                                .arg(layout.badgeFrame.right())
                                .arg(option.rect.left())
                                .arg(option.rect.right())));
    }
}

std::unique_ptr<CMainFrame> WindowLayoutTest::ScannedFrameOnScreen(const TempTree& tree, const QSize& screen)
{
    auto frame = std::make_unique<CMainFrame>();
    frame->CancelStartupSequence();
    // The screen size goes in as the available area, so the window takes the placement a first
    // start on that screen would.
    frame->RestoreWindowLayout(QRect(QPoint(0, 0), screen));
    frame->show();
    if (!QTest::qWaitForWindowExposed(frame.get()))
        return nullptr;
    // Docks are fitted and events run before scanning, so the panes have their final sizes when
    // filled.
    frame->FitDocksToWindow();
    QApplication::processEvents();
    // The tree is scanned without the scan dialog; any result other than 1 counts as failure.
    if (ScanFoldersDirectly(frame->session().index(), {tree.Path()}) != 1)
        return nullptr;
    frame->RefillPanesAfterScan(0, 1);
    // Waiting for the show-group timer to stop means the panes have listed the first group; a
    // timeout returns nullptr.
    if (!QTest::qWaitFor([&frame] { return !frame->showGroupTimer()->isActive(); }))
        return nullptr;
    return frame;
}

std::unique_ptr<CMainFrame> WindowLayoutTest::ScannedFrame(const TempTree& tree)
{
    auto frame = std::make_unique<CMainFrame>();
    frame->CancelStartupSequence();
    // A plain resize to 1280 x 800 without RestoreWindowLayout, so these tests see a fixed window
    // size.
    frame->resize(1280, 800);
    frame->show();
    if (!QTest::qWaitForWindowExposed(frame.get()))
        return nullptr;
    frame->FitDocksToWindow();
    if (ScanFoldersDirectly(frame->session().index(), {tree.Path()}) != 1)
        return nullptr;
    frame->RefillPanesAfterScan(0, 1);
    if (!QTest::qWaitFor([&frame] { return !frame->showGroupTimer()->isActive(); }))
        return nullptr;
    return frame;
}

void WindowLayoutTest::memberColumnsTakeTheirContentsWidths()
{
    TempTree tree;
    MakeTree(tree);
    const std::unique_ptr<CMainFrame> frame = ScannedFrame(tree);
    QVERIFY(frame);
    ShowGroup(*frame, QStringLiteral("holiday-photo-from-the-beach.jpg"));
    CIterationsListFormView* view = frame->membersView();
    QTRY_VERIFY(view->columnsFittedToContent());
    CEmptyListCtrl* list = view->memberList();
    QHeaderView* header = list->header();

    // Content, the last column, ends inside the view at 1280 x 800.
    const int contentEnd =
        header->sectionViewportPosition(MemberListModel::Content) + header->sectionSize(MemberListModel::Content);
    // At 1280 x 800 the fitted columns must leave Content ending inside the viewport, with no
    // horizontal scrolling needed.
    QVERIFY2(contentEnd <= list->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(contentEnd).arg(list->viewport()->width())));
    // Sizes and times are shown whole; the path gives way first, but never below its heading.
    for (const int column :
         {int(MemberListModel::Number), int(MemberListModel::Size), int(MemberListModel::Modified),
          int(MemberListModel::Accessed), int(MemberListModel::Created), int(MemberListModel::Content)})
        QVERIFY2(list->columnWidth(column) >= static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column),
                 qPrintable(QStringLiteral("column %1: %2 < %3")
                                .arg(column)
                                .arg(list->columnWidth(column))
                                .arg(static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column))));
    // Every column, Path included, is still at least as wide as its heading.
    for (int column = 0; column < MemberListModel::ColumnCount; ++column)
        QVERIFY2(list->columnWidth(column) >= header->sectionSizeHint(column), qPrintable(QString::number(column)));

    // Once fitted, the user's widths stay when another group is listed.
    list->setColumnWidth(MemberListModel::Path, 333);
    ShowGroup(*frame, QStringLiteral("n.jpg"));
    QCOMPARE(list->columnWidth(MemberListModel::Path), 333);
}

void WindowLayoutTest::numberColumnNeverCutsANumber()
{
    TempTree tree;
    MakeTree(tree);
    const std::unique_ptr<CMainFrame> frame = ScannedFrame(tree);
    QVERIFY(frame);
    ShowGroup(*frame, QStringLiteral("holiday-photo-from-the-beach.jpg"));
    CEmptyListCtrl* list = frame->membersView()->memberList();
    // Narrowed by hand below even one digit, then a group with two-digit member numbers is listed.
    list->setColumnWidth(MemberListModel::Number, 12);
    ShowGroup(*frame, QStringLiteral("n.jpg"));
    const QList<QModelIndex> rows = frame->membersView()->MemberRows();
    QCOMPARE(rows.size(), 12);
    // Each member number, up to the two-digit 11, must fit within the column's width.
    for (const QModelIndex& row : rows)
        QVERIFY2(list->columnWidth(MemberListModel::Number) >= list->sizeHintForIndex(row).width(),
                 qPrintable(row.data().toString()));
}

void WindowLayoutTest::rightClickKeepsSelectionAndPathInFocus()
{
    TempTree tree;
    MakeTree(tree);
    const std::unique_ptr<CMainFrame> frame = ScannedFrame(tree);
    QVERIFY(frame);
    ShowGroup(*frame, QStringLiteral("n.jpg"));
    CIterationsListFormView* view = frame->membersView();
    CEmptyListCtrl* list = view->memberList();
    const QList<QModelIndex> rows = view->MemberRows();
    QVERIFY(rows.size() > 4);
    // Member 1 is made current, and its in-focus text and the selection are recorded to compare
    // after the right clicks.
    list->setCurrentIndex(rows[1]);
    const QString inFocus = view->inFocusText()->text();
    QVERIFY(!inFocus.isEmpty());
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();

    QSignalSpy menus(view, &CIterationsListFormView::ContextMenuRequested);
    // The point is the centre of member 3's Path cell, a different row from the current one.
    const QPoint point = list->visualRect(rows[3].siblingAtColumn(MemberListModel::Path)).center();
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, point);
    QTest::mouseDClick(list->viewport(), Qt::RightButton, Qt::NoModifier, point);
    // A right click, a right double click and a context menu event all land on the same point, and
    // the spy must count exactly one menu request across them.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, point, list->viewport()->mapToGlobal(point));
    QApplication::sendEvent(list->viewport(), &menuEvent);

    QCOMPARE(list->currentIndex(), rows[1]);
    QCOMPARE(list->selectionModel()->selectedIndexes(), selected);
    QCOMPARE(view->inFocusText()->text(), inFocus);
    QCOMPARE(menus.count(), 1);
    // No right click may have ticked or cleared a check box.
    for (const QModelIndex& row : rows)
        QCOMPARE(row.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Any menu opened by the request is closed before the left click.
    for (QMenu* menu : frame->findChildren<QMenu*>())
        menu->close();

    // The left button still selects.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    // The left click on the Path cell makes member 3 current; siblingAtColumn(0) compares it with
    // the first-column index that MemberRows returns.
    QCOMPARE(list->currentIndex().siblingAtColumn(0), rows[3]);
    QVERIFY(view->inFocusText()->text() != inFocus);
}

void WindowLayoutTest::outputTabsFloatAndComeBack()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.resize(1280, 800);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    COutputWnd* output = frame.outputWnd();
    QTabWidget* tabs = output->tabs();
    // The pane starts with its two tabs, Main and Deleted.
    QCOMPARE(tabs->count(), 2);

    // By the tab's menu: the current tab floats.
    tabs->setCurrentIndex(1);
    // The action is looked up by object name and must be attached to the tab bar, where its menu
    // shows it.
    QAction* floatTab = tabs->tabBar()->findChild<QAction*>(QStringLiteral("floatOutputTab"));
    QVERIFY(floatTab != nullptr);
    QVERIFY(tabs->tabBar()->actions().contains(floatTab));
    floatTab->trigger();
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(output->floatingTabs().size(), 1);
    QWidget* floating = output->floatingTabs().first();
    QCOMPARE(output->deletedList()->window(), floating);
    QVERIFY(floating->isVisible());
    QVERIFY(floating->isWindow());
    // The floating window's title names the pane and the tab.
    QCOMPARE(floating->windowTitle(), QStringLiteral("Output - Deleted"));
    // Lines still reach the floated list.
    output->InsertDeletedLine(QStringLiteral("gone.txt"));
    // The list is filled through the model while it sits in the floating window; the check waits
    // until lines have arrived.
    QTRY_VERIFY(output->deletedModel()->rowCount() >= 2);

    // The last tab stays in the pane.
    QCOMPARE(output->DetachTab(0), nullptr);
    QCOMPARE(tabs->count(), 1);

    // Closing the floating window puts the tab back in its place.
    floating->close();
    // Closing the floating window returns Deleted to index 1, after Main, and into the main
    // window.
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Main"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Deleted"));
    QCOMPARE(tabs->widget(1), output->deletedList());
    QCOMPARE(output->deletedList()->window(), &frame);
    // The closed window may drop from floatingTabs only after pending events, hence the retry.
    QTRY_VERIFY(output->floatingTabs().isEmpty());

    // By dragging: a tab pulled well off the tab row floats.
    QTabBar* bar = tabs->tabBar();
    const QPoint onTab = bar->tabRect(0).center();
    // A press on tab 0, Main, then a move 200 pixels above it with the left button held, counts as
    // pulling the tab off the row.
    QMouseEvent press(QEvent::MouseButtonPress, onTab, bar->mapToGlobal(onTab), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    const QPoint away = onTab - QPoint(0, 200);
    QMouseEvent move(QEvent::MouseMove, away, bar->mapToGlobal(away), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(output->mainList()->window(), output->floatingTabs().value(0));
    // AttachTab puts Main back at index 0.
    output->AttachTab(output->mainList());
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->widget(0), output->mainList());
    QTRY_VERIFY(output->floatingTabs().isEmpty());
}

void WindowLayoutTest::changedPropertyValuesAreBold()
{
    CPropertiesWnd pane;
    // The pane is filled with fixed totals, with no window or scan needed.
    pane.SetScanTotals(3, 5, 1000, 4000);
    const QString group = QStringLiteral("Current Scan");
    const QString name = QStringLiteral("Originals");
    QTreeWidgetItem* item = nullptr;
    // The Originals item is found by its text and by its parent being the Current Scan group,
    // since other groups may have items with the same name.
    for (QTreeWidgetItemIterator it(pane.grid()); *it != nullptr; ++it) {
        if ((*it)->text(0) == name && (*it)->parent() != nullptr && (*it)->parent()->text(0) == group)
            item = *it;
    }
    QVERIFY(item != nullptr);
    const QString shown = item->text(1);
    // A freshly filled value is not marked changed and not bold.
    QVERIFY(!pane.IsValueChanged(group, name));
    QVERIFY(!item->font(1).bold());

    // Editing the text marks the property changed and bolds both its name and its value, while
    // other properties stay unmarked.
    item->setText(1, QStringLiteral("42"));
    QVERIFY(pane.IsValueChanged(group, name));
    QVERIFY(item->font(0).bold());
    QVERIFY(item->font(1).bold());
    QVERIFY(!pane.IsValueChanged(group, QStringLiteral("Duplicates")));

    // Typed back to what the grid showed: no longer a change.
    item->setText(1, shown);
    QVERIFY(!pane.IsValueChanged(group, name));
    QVERIFY(!item->font(1).bold());

    // A refill shows the program's values again, none marked.
    item->setText(1, QStringLiteral("42"));
    // Refilling the grid discards the edit and restores the filled value without a mark.
    pane.FillPropertyGrid();
    QVERIFY(!pane.IsValueChanged(group, name));
    QCOMPARE(pane.PropertyValue(group, name), shown);
}

void WindowLayoutTest::generalOptionsShowTheApplicationIcon()
{
    CGeneralOptions page;
    // Exactly four labels named groupIcon are expected on the page.
    const QList<QLabel*> icons = page.findChildren<QLabel*>(QStringLiteral("groupIcon"));
    QCOMPARE(icons.size(), 4);
    // The icon set in initTestCase, at 32 x 32, is what each label must show pixel for pixel.
    const QImage expected = QApplication::windowIcon().pixmap(32, 32).toImage();
    QVERIFY(!expected.isNull());
    for (const QLabel* icon : icons)
        QCOMPARE(icon->pixmap().toImage(), expected);
}

void WindowLayoutTest::noMadeUpAddressAnywhere()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.show();
    // The scan sheet is built by the window but owned here, and is shown so its widgets are live
    // while their texts are read.
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    const QString documentation = MakerLinks::OnlineDocumentation();
    int withAddress = 0;
    // Widgets of the main window and of the sheet, the sheet itself included, are searched
    // together.
    QList<QWidget*> widgets = frame.findChildren<QWidget*>();
    widgets << &sheet << sheet.findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        // Tooltips, status tips, What's This texts and accessible descriptions are searched, plus
        // label and button texts.
        QStringList texts{widget->toolTip(), widget->statusTip(), widget->whatsThis(), widget->accessibleDescription()};
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        for (const QString& text : texts)
            QVERIFY2(!text.contains(QStringLiteral(".example")), qPrintable(widget->objectName() + ": " + text));
        // A tooltip that offers more information must carry the documentation address from
        // MakerLinks, and at least five widgets must have one.
        if (widget->toolTip().contains(QStringLiteral("Press F1 or access more information at "))) {
            QVERIFY2(widget->toolTip().contains(documentation), qPrintable(widget->objectName()));
            ++withAddress;
        }
    }
    QVERIFY(withAddress >= 5);
    // Actions carry their own tooltips, status tips and What's This texts, which are not widgets'
    // texts and so are searched apart.
    for (const QAction* action : frame.findChildren<QAction*>()) {
        for (const QString& text : {action->toolTip(), action->statusTip(), action->whatsThis()})
            QVERIFY2(!text.contains(QStringLiteral(".example")), qPrintable(action->text()));
    }
    // Rejecting the sheet closes it before the owning pointer deletes it.
    sheet.reject();
}

QTEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
