/*
 * Exercises the main frame and the application's startup: the frame's panes and status fields,
 * looks and their selection colours, settings stored on close and read back on restart, pane
 * toggle commands, the startup tour and scan, opening a file from the command line or by a drop,
 * option parsing, the help file location and rendering the window to PNG. init clears the native
 * user-scope settings store before each test, so every test starts from defaults and nothing one
 * test writes reaches the next. Most tests build a CMainFrame and call CancelStartupSequence at
 * once; the two startup tests leave it running so they can watch the tour and the scan.
 */
#include "settings/Settings.h"
#include "panes/COutputWnd.h"
#include "chrome/ApplicationLook.h"
#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "frame/CFerrulo_App.h"
#include "frame/CMainFrame.h"
#include "session/ResultsSession.h"
#include "project/COrlentaDoc.h"
#include "chrome/COutlookBar.h"
#include "chrome/CRibbonBar.h"
#include "controls/CXtendedSplitterWnd.h"
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"
#include "frame/WindowSnapshot.h"

#include "tests/ui/GuiTestMain.h"

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <cstdlib>
#include <memory>

namespace {

// Opens the native user-scope store under the organization and application names given here; init
// empties it.
QSettings Store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
                     QStringLiteral("Ferrulo v2.17"));
}

// True when the focus widget is the container itself or any of its descendants; no focus widget at
// all counts as false.
bool HasFocusInside(const QWidget* container)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == container || container->isAncestorOf(focus));
}

// Measures a sample string in the widget's own font, as a lower bound for a status field's size
// hint.
int TextWidth(const QWidget* widget, const char* text)
{
    return widget->fontMetrics().horizontalAdvance(QString::fromLatin1(text));
}

}

// init is the only per-test setup and there is no cleanup slot, so each test closes or destroys
// the frames it makes.
class MainFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void frameHasEveryPart();
    void looksApplySelectionColoursAndPersist_data();
    void looksApplySelectionColoursAndPersist();
    void everyLookLooksDifferent();
    void unknownStoredLookKeepsOffice2007SchemeAndStaysStored();
    void closingStoresSelectedCategoryKey_data();
    void closingStoresSelectedCategoryKey();
    void layoutSurvivesRestart();
    void paneCommandsToggleAndFocus();
    void startupRunsTourThenScan();
    void startupWithoutScanSheetRunsTourOnly();
    void commandLineFileOnlySetsTitle();
    void commandLineFileThatCannotBeOpenedFailsStartup();
    void droppedFileOnlySetsTitle();
    void startupOptions_data();
    void startupOptions();
    void helpFilePath_data();
    void helpFilePath();
    void renderWidgetToPng();
};

void MainFrameTest::init()
{
    // Clears the store and syncs it to disk before the frame is built, so no stored look, layout
    // or category row leaks in.
    QSettings store = Store();
    store.clear();
    store.sync();
}

void MainFrameTest::frameHasEveryPart()
{
    CMainFrame frame;
    frame.CancelStartupSequence();

    QCOMPARE(frame.menuWidget(), frame.ribbonBar());
    // The ribbon serves as the menu widget, and its categories must come in this order.
    QCOMPARE(frame.ribbonBar()->categoryNames(), (QStringList{"Home", "View", "Help", "Kolvera"}));

    QCOMPARE(frame.outlookBar()->windowTitle(), QStringLiteral("Duplicates"));
    // The left bar can be neither closed, floated nor moved.
    QCOMPARE(frame.outlookBar()->features(), QDockWidget::NoDockWidgetFeatures);
    QCOMPARE(frame.dockWidgetArea(frame.outlookBar()), Qt::LeftDockWidgetArea);
    QCOMPARE(frame.outlookBar()->pageCount(), 1);
    QCOMPARE(frame.outlookBar()->pageButton(0)->text(), QStringLiteral("Groups"));
    QCOMPARE(frame.outlookBar()->currentPage(), frame.categoryList());

    struct Pane {
        QDockWidget* dock;
        const char* caption;
        Qt::DockWidgetArea area;
        bool closable;
    };
    // The docked panes differ in caption, dock area and whether they can close: the duplicates
    // pane cannot, while output and properties can; all three can float and move.
    for (const Pane& pane : {Pane{frame.duplicatesPane(), "Duplicate Files", Qt::LeftDockWidgetArea, false},
                             Pane{frame.outputPane(), "Output", Qt::BottomDockWidgetArea, true},
                             Pane{frame.propertiesPane(), "Properties", Qt::BottomDockWidgetArea, true}}) {
        QCOMPARE(pane.dock->windowTitle(), QString::fromLatin1(pane.caption));
        QCOMPARE(frame.dockWidgetArea(pane.dock), pane.area);
        QCOMPARE(pane.dock->features().testFlag(QDockWidget::DockWidgetClosable), pane.closable);
        QVERIFY(pane.dock->features().testFlag(QDockWidget::DockWidgetFloatable));
        QVERIFY(pane.dock->features().testFlag(QDockWidget::DockWidgetMovable));
        QVERIFY(!pane.dock->objectName().isEmpty()); // the saved layout finds panes by name
    }
    QCOMPARE(frame.outputPane()->widget(), frame.outputWnd());

    QCOMPARE(frame.statusPane()->text(), QStringLiteral("Status"));
    QCOMPARE(frame.resultPane()->text(), QStringLiteral("Result"));
    // The status field must fit the sample string and the result field its shorter prefix, and the
    // result field must stay narrower than the status field.
    QVERIFY(frame.statusPane()->sizeHint().width()
            >= TextWidth(frame.statusPane(),
                         "XXXXXXXXXXXXXXXX2AAAAAAZZAXXXXXXXXXXXXXXXX2XXXXXXXXXXXXXXXX2XXXXXXXXXXXXXXXXXXXXXX2"));
    QVERIFY(frame.resultPane()->sizeHint().width() >= TextWidth(frame.resultPane(), "XXXXXXXXXXXXXXXX2AAAAAAZZA"));
    QVERIFY(frame.resultPane()->sizeHint().width() < frame.statusPane()->sizeHint().width());

    QCOMPARE(frame.centralWidget(), frame.splitter());
    QCOMPARE(frame.splitter()->count(), 2);
    QCOMPARE(frame.splitter()->orientation(), Qt::Vertical);
    QCOMPARE(frame.splitter()->widget(0), frame.membersView());
    QCOMPARE(frame.splitter()->widget(1), frame.documentationView());

    frame.resize(1280, 800);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The dock layout spreads its separators' pixels, so a pane may come out one pixel wider.
    QVERIFY2(qAbs(frame.outlookBar()->width() - 230) <= 1, qPrintable(QString::number(frame.outlookBar()->width())));
    // A command's prompt covers the first pane while the pointer rests on its button.
    frame.statusBar()->clearMessage();
    QVERIFY(frame.statusPane()->isVisible());
    QVERIFY(frame.resultPane()->isVisible());
}

void MainFrameTest::looksApplySelectionColoursAndPersist_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("back");

    // Each row gives a look id and the selection text and background colours that look must
    // produce; 211 and 0 are looks outside the menus and get white on grey, as several known looks
    // do.
    const QColor white(255, 255, 255);
    const QColor grey(156, 156, 156);
    const QColor black(0, 0, 0);
    QTest::newRow("205 Windows 2000") << 205 << white << grey;
    QTest::newRow("206 Office XP") << 206 << white << grey;
    QTest::newRow("207 Windows XP") << 207 << black << QColor(0xDF, 0xDF, 0xDF);
    QTest::newRow("208 Office 2003") << 208 << black << QColor(0xC4, 0xE5, 0xFF);
    QTest::newRow("209 Visual Studio 2005") << 209 << white << grey;
    QTest::newRow("210 Visual Studio 2008") << 210 << white << grey;
    QTest::newRow("215 Office 2007 blue") << 215 << black << QColor(179, 212, 255);
    QTest::newRow("216 Office 2007 black") << 216 << black << QColor(0xC9, 0xC4, 0xBF);
    QTest::newRow("217 Office 2007 silver") << 217 << QColor(0x7F, 0x7F, 0x7F) << QColor(0xE7, 0xEB, 0xEC);
    QTest::newRow("218 Office 2007 aqua") << 218 << black << QColor(0xD8, 0xD8, 0xE5);
    QTest::newRow("219 Windows 7") << 219 << black << QColor(0xFF, 0xFF, 0xE1);
    QTest::newRow("211 unknown") << 211 << white << grey;
    QTest::newRow("0 unknown") << 0 << white << grey;
}

void MainFrameTest::looksApplySelectionColoursAndPersist()
{
    QFETCH(int, look);
    QFETCH(QColor, text);
    QFETCH(QColor, back);

    CMainFrame frame;
    frame.CancelStartupSequence();
    // Start from a look with other colours, so that each row sees a change.
    frame.ApplyApplicationLook(look == 217 ? 215 : 217);
    // The spies are attached after the preparatory look, so they count only the signals of the
    // look under test, and each must fire once.
    QSignalSpy lookSpy(&frame, &CMainFrame::LookChanged);
    QSignalSpy coloursSpy(&frame, &CMainFrame::SelectionColoursChanged);

    frame.ApplyApplicationLook(look);

    QCOMPARE(frame.selectionTextColour(), text);
    QCOMPARE(frame.selectionBackColour(), back);
    QCOMPARE(lookSpy.count(), 1);
    QCOMPARE(lookSpy.at(0).at(0).toInt(), look);
    QCOMPARE(coloursSpy.count(), 1);
    QCOMPARE(coloursSpy.at(0).at(0).value<QColor>(), text);
    QCOMPARE(coloursSpy.at(0).at(1).value<QColor>(), back);
    // The look is stored even when it is unknown; the -1 default makes a missing setting fail, and
    // the frame and the application must agree on the value.
    QCOMPARE(ReadSetting(QStringLiteral("ApplicationLook"), -1), look);
    QCOMPARE(frame.applicationLook(), look);
    QCOMPARE(CFerrulo_App::instance()->applicationLook, look);

    // The radio mark follows the look; a look outside the menus leaves none.
    QAction* checked = frame.commands()->lookGroup()->checkedAction();
    if (IsKnownApplicationLook(look)) {
        QVERIFY(checked != nullptr);
        QCOMPARE(checked->data().toInt(), look);
    } else {
        QVERIFY(checked == nullptr);
    }
}

void MainFrameTest::everyLookLooksDifferent()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    // Sets drop duplicates, so two looks that share a stylesheet or a window colour leave a set
    // smaller than the list of looks.
    QSet<QString> sheets;
    QSet<QRgb> windowColours;
    for (const int look : ApplicationLooks()) {
        // Each look is applied through its own command, whose id is the look value itself.
        frame.commands()->action(look)->trigger();
        QCOMPARE(frame.applicationLook(), look);
        sheets.insert(frame.styleSheet());
        // The window colour is read from the application-wide palette, so a look must change the
        // global palette, not only the frame's stylesheet.
        windowColours.insert(QApplication::palette().color(QPalette::Window).rgb());
    }
    QCOMPARE(sheets.size(), ApplicationLooks().size());
    QCOMPARE(windowColours.size(), ApplicationLooks().size());
}

void MainFrameTest::unknownStoredLookKeepsOffice2007SchemeAndStaysStored()
{
    // Written before the frame exists, so the frame reads the unknown value 211 when it is built.
    WriteSetting(QStringLiteral("ApplicationLook"), 211);
    {
        CMainFrame frame;
        frame.CancelStartupSequence();
        QCOMPARE(frame.applicationLook(), 211);
        // An unknown look takes the stylesheet of ID_VIEW_APPLOOK_OFF_2007_BLUE, but with
        // white-on-grey selection colours.
        QCOMPARE(frame.styleSheet(), StyleSheetForLook(ID_VIEW_APPLOOK_OFF_2007_BLUE));
        QCOMPARE(frame.selectionTextColour(), QColor(255, 255, 255));
        QCOMPARE(frame.selectionBackColour(), QColor(156, 156, 156));

        // The Office 2007 scheme chosen last stays when an unknown look follows.
        frame.ApplyApplicationLook(ID_VIEW_APPLOOK_OFF_2007_BLACK);
        frame.ApplyApplicationLook(211);
        QCOMPARE(frame.styleSheet(), StyleSheetForLook(ID_VIEW_APPLOOK_OFF_2007_BLACK));
        // Choosing ID_VIEW_APPLOOK_WIN_2000 in between does not reset the scheme that the unknown
        // look falls back to.
        frame.ApplyApplicationLook(ID_VIEW_APPLOOK_WIN_2000);
        frame.ApplyApplicationLook(211);
        QCOMPARE(frame.styleSheet(), StyleSheetForLook(ID_VIEW_APPLOOK_OFF_2007_BLACK));
    }
    // Once the frame is destroyed, 211 is still stored and has not been replaced by the fallback.
    QCOMPARE(ReadSetting(QStringLiteral("ApplicationLook"), -1), 211);
}

void MainFrameTest::closingStoresSelectedCategoryKey_data()
{
    QTest::addColumn<int>("selectRow");
    QTest::addColumn<int>("stored");

    // No selection stores 0, a plain row stores its category key (here equal to its row), and the
    // added row stores -1.
    QTest::newRow("no row selected") << -1 << 0;
    QTest::newRow("first row") << 0 << 0;
    QTest::newRow("eighth row") << 7 << 7;
    QTest::newRow("row without a record") << 12 << -1;
}

void MainFrameTest::closingStoresSelectedCategoryKey()
{
    QFETCH(int, selectRow);
    QFETCH(int, stored);

    // A stored row of 5 is written first; no row of the table expects 5, so each row must
    // overwrite it. The frame reads it back when built.
    WriteSetting(QStringLiteral("CategoryCurrentSel"), 5);
    CMainFrame frame;
    frame.CancelStartupSequence();
    QCOMPARE(frame.session().savedCategoryRow(), 5);

    // The twelve categories, then a row that stands for no category.
    QCOMPARE(frame.categoryList()->count(), 12);
    // Becomes row 12, the thirteenth, and -1 is passed as its first argument; that is the value
    // stored when it is selected.
    frame.categoryList()->AddItem(-1, QStringLiteral("No Duplicate Files Found!"), QStringLiteral(".tmp"), QString(),
                                  QString());
    frame.categoryList()->SetCurrentSelection(selectRow);

    frame.show();
    // close must succeed, because closing is what writes the setting.
    QVERIFY(frame.close());
    QCOMPARE(frame.session().savedCategoryRow(), stored);
    QCOMPARE(ReadSetting(QStringLiteral("CategoryCurrentSel"), -99), stored);
}

void MainFrameTest::layoutSurvivesRestart()
{
    QRect geometry;
    {
        CMainFrame frame;
        frame.CancelStartupSequence();
        // A screen large enough for the window: a smaller one would rightly shrink it.
        frame.RestoreWindowLayout(QRect(0, 0, 1920, 1080));
        // The properties pane is hidden before closing, to check that a hidden pane stays hidden
        // after restart while the output pane and left bar stay shown.
        frame.resize(1100, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.commands()->action(ID_BUTTON_SHOW_FILE_PROPERTY)->trigger();
        QVERIFY(frame.propertiesPane()->isHidden());
        geometry = frame.geometry();
        QVERIFY(frame.close());
    }
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.RestoreWindowLayout(QRect(0, 0, 1920, 1080));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(frame.size(), geometry.size());
    QVERIFY(frame.propertiesPane()->isHidden());
    QVERIFY(!frame.outputPane()->isHidden());
    QVERIFY(!frame.outlookBar()->isHidden());
}

void MainFrameTest::paneCommandsToggleAndFocus()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.show();
    frame.activateWindow();
    // Waits for activation, because the focus checks below need an active window.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    CommandSet* commands = frame.commands();

    // A pane's show command hides it when visible and shows it when hidden; showing a pane also
    // moves the keyboard focus into it.
    commands->action(ID_BUTTON_SHOW_OUTPUT_PANE)->trigger();
    QVERIFY(frame.outputPane()->isHidden());
    commands->action(ID_BUTTON_SHOW_OUTPUT_PANE)->trigger();
    QVERIFY(frame.outputPane()->isVisible());
    QVERIFY(HasFocusInside(frame.outputPane()));

    commands->action(ID_BUTTON_SHOW_FILE_PROPERTY)->trigger();
    QVERIFY(frame.propertiesPane()->isHidden());
    // ID_VIEW_PROPERTIES_PANE also brings the hidden properties pane back, and
    // ID_BUTTON_SHOW_FILE_PROPERTY keeps toggling it afterwards.
    commands->action(ID_VIEW_PROPERTIES_PANE)->trigger();
    QVERIFY(frame.propertiesPane()->isVisible());
    QVERIFY(HasFocusInside(frame.propertiesPane()));
    commands->action(ID_BUTTON_SHOW_FILE_PROPERTY)->trigger();
    QVERIFY(frame.propertiesPane()->isHidden());
    commands->action(ID_BUTTON_SHOW_FILE_PROPERTY)->trigger();
    QVERIFY(frame.propertiesPane()->isVisible());

    commands->action(ID_BUTTON_SHOW_OUTLOOK_BAR)->trigger();
    QVERIFY(frame.outlookBar()->isHidden());
    commands->action(ID_BUTTON_SHOW_OUTLOOK_BAR)->trigger();
    QVERIFY(frame.outlookBar()->isVisible());

    // The duplicates pane command must leave that pane visible and focused.
    commands->action(ID_VIEW_DUPLICATES_PANE)->trigger();
    QVERIFY(frame.duplicatesPane()->isVisible());
    QVERIFY(HasFocusInside(frame.duplicatesPane()));
}

void MainFrameTest::startupRunsTourThenScan()
{
    // "ShowFoldersAndDrivesDlgOnStartup" is absent: the frame's default opens the scan sheet.
    CMainFrame frame;
    QList<int> order;
    // Each command's triggered signal appends its id, so the order of tour and scan can be
    // checked.
    for (const int id : {ID_BUTTON_SHOW_PRODUCT_TOUR, IDC_BUTTON_SCAN_FOR_DUPLICATES}) {
        connect(frame.commands()->action(id), &QAction::triggered, &frame, [&order, id] { order.append(id); });
    }
    QSignalSpy scan(frame.commands()->action(IDC_BUTTON_SCAN_FOR_DUPLICATES), &QAction::triggered);
    // The scan command opens the modal scan dialog; close it once it is up.
    bool sheetOpened = false;
    QTimer closer;
    // A modal dialog runs its own event loop and blocks the caller; the 50 ms timer still fires
    // inside that loop and rejects the dialog, letting the scan command return.
    connect(&closer, &QTimer::timeout, &frame, [&sheetOpened] {
        if (auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            sheetOpened = true;
            sheet->reject();
        }
    });
    closer.start(50);
    // Waits up to 5 s; the startup sequence is not cancelled here, so it must fire the tour first
    // and then the scan.
    QVERIFY(scan.wait(5000));
    QVERIFY(sheetOpened);
    QCOMPARE(order, (QList<int>{ID_BUTTON_SHOW_PRODUCT_TOUR, IDC_BUTTON_SCAN_FOR_DUPLICATES}));
}

void MainFrameTest::startupWithoutScanSheetRunsTourOnly()
{
    // With the scan sheet switched off in the settings, startup fires only the tour: the auto-scan
    // timer exists but is not running, and the scan command never fires.
    WriteSetting(QStringLiteral("ShowFoldersAndDrivesDlgOnStartup"), 0);
    CMainFrame frame;
    QSignalSpy tour(frame.commands()->action(ID_BUTTON_SHOW_PRODUCT_TOUR), &QAction::triggered);
    QSignalSpy scan(frame.commands()->action(IDC_BUTTON_SCAN_FOR_DUPLICATES), &QAction::triggered);
    QVERIFY(tour.wait(5000));
    auto* autoScan = frame.findChild<QTimer*>(QStringLiteral("TIMER_AUTO_SCAN"));
    QVERIFY(autoScan != nullptr);
    QVERIFY(!autoScan->isActive());
    QCOMPARE(scan.count(), 0);
}

void MainFrameTest::commandLineFileOnlySetsTitle()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Übersicht notes.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();

    CFerrulo_App* app = CFerrulo_App::instance();
    QString error;
    // InitInstance takes the command-line file and fills error on failure; the message is printed
    // if the check fails.
    QVERIFY2(app->InitInstance(path, &error), qPrintable(error));
    CMainFrame* frame = app->mainFrame();
    QVERIFY(frame != nullptr);
    frame->CancelStartupSequence();
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->windowTitle(), QStringLiteral("Übersicht notes.txt - Ferrulo"));
    // The file's absolute path heads the recent-files list.
    QCOMPARE(frame->RecentFiles().value(0), QFileInfo(path).absoluteFilePath());

    // Nothing is read into the document and nothing is written to the file, also not by "Save".
    QVERIFY(!frame->commands()->action(ID_FILE_SAVE)->isEnabled());
    // New clears the title back to the bare program name; the file must still hold its original
    // bytes afterwards.
    frame->commands()->action(ID_FILE_NEW)->trigger();
    QCOMPARE(frame->windowTitle(), QStringLiteral("Ferrulo"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
    frame->close();
}

void MainFrameTest::commandLineFileThatCannotBeOpenedFailsStartup()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    CFerrulo_App* app = CFerrulo_App::instance();
    CMainFrame* before = app->mainFrame();
    const QString missing = folder.filePath(QStringLiteral("missing.txt"));
    QString error;
    // A missing file fails startup with an error that names the path, and the main frame from
    // before is kept rather than replaced.
    QVERIFY(!app->InitInstance(missing, &error));
    QVERIFY2(error.contains(missing), qPrintable(error));
    QCOMPARE(app->mainFrame(), before);
}

void MainFrameTest::droppedFileOnlySetsTitle()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("dropped.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is left empty; its size after the drop must still be 0, so the drop wrote nothing.
    file.close();

    CMainFrame frame;
    frame.CancelStartupSequence();
    // Until a file is opened the caption shows the page of the user guide the documentation view shows.
    QCOMPARE(frame.windowTitle(), QStringLiteral("Getting Started - Ferrulo"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &enter);
    // The frame must accept a drag carrying a file URL before the drop is sent.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
    QCOMPARE(frame.windowTitle(), QStringLiteral("dropped.ini - Ferrulo"));
    // The document records the dropped file's absolute path.
    QCOMPARE(frame.activeDocument()->pathName(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(QFileInfo(path).size(), 0);
}

void MainFrameTest::startupOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("snapshot");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("look");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("dialog");

    // Each row either fails with an error or yields these parsed fields. --size and --dialog are
    // rejected without --snapshot, a size must read as WxH and not be too small ("10x10" and
    // "800by600" both fail), a look must be a known number, and one positional argument is the
    // file while two are an error.
    const QSize standard(1280, 800);
    // Defaults: no file, no snapshot, 1280x800 and look 0.
    QTest::newRow("nothing") << QStringList{"ferrulo"} << "" << "" << standard << 0 << false << QString();
    QTest::newRow("file") << QStringList{"ferrulo", "a b.txt"} << "a b.txt" << "" << standard << 0 << false << QString();
    QTest::newRow("snapshot") << QStringList{"ferrulo", "--snapshot", "s.png"} << "" << "s.png" << standard << 0
                              << false << QString();
    QTest::newRow("snapshot size look")
        << QStringList{"ferrulo", "--snapshot", "s.png", "--size", "1920x1080", "--look", "216"} << "" << "s.png"
        << QSize(1920, 1080) << 216 << false << QString();
    QTest::newRow("two files") << QStringList{"ferrulo", "a", "b"} << "" << "" << standard << 0 << true << QString();
    QTest::newRow("size without snapshot") << QStringList{"ferrulo", "--size", "800x600"} << "" << "" << standard << 0
                                           << true << QString();
    QTest::newRow("bad size") << QStringList{"ferrulo", "--snapshot", "s.png", "--size", "800by600"} << "" << "s.png"
                              << standard << 0 << true << QString();
    QTest::newRow("tiny size") << QStringList{"ferrulo", "--snapshot", "s.png", "--size", "10x10"} << "" << "s.png"
                               << standard << 0 << true << QString();
    QTest::newRow("bad look") << QStringList{"ferrulo", "--snapshot", "s.png", "--look", "blue"} << "" << "s.png"
                              << standard << 0 << true << QString();
    QTest::newRow("unknown look") << QStringList{"ferrulo", "--snapshot", "s.png", "--look", "211"} << "" << "s.png"
                                  << standard << 0 << true << QString();
    QTest::newRow("unknown option") << QStringList{"ferrulo", "--frobnicate"} << "" << "" << standard << 0 << true << QString();
    QTest::newRow("dialog") << QStringList{"ferrulo", "--snapshot", "s.png", "--dialog", "general-options"} << ""
                            << "s.png" << standard << 0 << false << "general-options";
    QTest::newRow("unknown dialog") << QStringList{"ferrulo", "--snapshot", "s.png", "--dialog", "nope"} << ""
                                    << "s.png" << standard << 0 << true << QString();
    QTest::newRow("dialog without snapshot") << QStringList{"ferrulo", "--dialog", "about"} << "" << "" << standard
                                             << 0 << true << QString();
}

void MainFrameTest::startupOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QString, snapshot);
    QFETCH(QSize, size);
    QFETCH(int, look);
    QFETCH(bool, fails);
    QFETCH(QString, dialog);

    const StartupOptions options = ParseStartupOptions(arguments);
    // A non-empty error marks failure, and then the other fields are not checked.
    QCOMPARE(!options.error.isEmpty(), fails);
    if (fails)
        return;
    QCOMPARE(options.file, file);
    QCOMPARE(options.snapshotPath, snapshot);
    QCOMPARE(options.snapshotSize, size);
    QCOMPARE(options.snapshotLook, look);
    QCOMPARE(options.snapshotDialog, dialog);
}

void MainFrameTest::helpFilePath_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("help");

    // The guide sits in share/doc/.../guide/index.html below the parent of the executable's
    // folder, so /usr/bin gives /usr/share; the last row keeps .HLP and .hlp names as they are.
    QTest::newRow("installed") << "/usr/bin/ferrulo" << "/usr/share/doc/ferrulo/guide/index.html";
    QTest::newRow("own prefix") << "/opt/ferrulo/bin/ferrulo" << "/opt/ferrulo/share/doc/ferrulo/guide/index.html";
    QTest::newRow("build tree") << "/home/ann/ferrulo/build/ui/ferrulo"
                                << "/home/ann/ferrulo/build/share/doc/ferrulo/guide/index.html";
    QTest::newRow("no .hlp or .chm rewriting") << "/opt/x.HLP/bin/ferrulo.hlp"
                                               << "/opt/x.HLP/share/doc/ferrulo/guide/index.html";
}

void MainFrameTest::helpFilePath()
{
    QFETCH(QString, executable);
    QFETCH(QString, help);
    QCOMPARE(HelpFilePathFor(executable), help);
}

void MainFrameTest::renderWidgetToPng()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.resize(1024, 700);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    const QString path = folder.filePath(QStringLiteral("frame.png"));
    QVERIFY(RenderWidgetToPng(&frame, path));
    QVERIFY(QFileInfo(path).size() > 0);
    const QImage image(path);
    // The PNG is in device pixels, so its size is the frame size times the device pixel ratio;
    // e.g. 1024x700 at ratio 2 gives 2048x1400.
    QCOMPARE(image.size(), frame.size() * frame.devicePixelRatio());
    // Not a blank picture: the ribbon and the panes differ in colour.
    QVERIFY(image.pixel(5, 5) != image.pixel(image.width() / 2, image.height() / 2));

    // Rendering must report failure for a path whose folder does not exist and for a null widget.
    QVERIFY(!RenderWidgetToPng(&frame, folder.filePath(QStringLiteral("no/such/folder/frame.png"))));
    QVERIFY(!RenderWidgetToPng(nullptr, path));
}

int main(int argc, char** argv)
{
    return RunGuiTest<CFerrulo_App, MainFrameTest>(argc, argv);
}

#include "MainFrameTest.moc"
