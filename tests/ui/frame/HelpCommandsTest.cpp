/*
 * Tests the help commands by routing every URL the program opens (http, https and file) into the
 * browser recorder, which each test clears and then compares against the exact list of URLs
 * expected. Each test builds its own main window with the start-up sequence cancelled. Message
 * boxes and modal dialogs are answered by helpers that fire once the box is up, so a triggered
 * command returns to the test with the dialog already closed. The path to the local guide lives on
 * the application instance and stays set between tests, so every test that depends on it sets it
 * first. The snapshot tests parse the command line directly or run the built program as a child
 * process and check the pictures it writes.
 */
#include "tests/ui/DialogHelpers.h"
#include "frame/CFerrulo_App.h"
#include "panes/CIEDemoView.h"
#include "frame/CMainFrame.h"
#include "panes/CIterationsListFormView.h"
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"
#include "desktop/MakerLinks.h"

#include "tests/ui/GuiTestMain.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

// The help commands of the main window: F1 and "Local Help File" open the installed guide or offer the online
// documentation, "Online Docs" opens it; the documentation view lends its title to the caption and takes the
// file commands while it is the active view.
class HelpCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    // Registers the recorder's Open slot for the three schemes, so QDesktopServices hands each URL
    // to it instead of to a real browser.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void openHelpOpensTheInstalledGuide_data();
    void openHelpOpensTheInstalledGuide();
    void openHelpWithoutGuideAsks_data();
    void openHelpWithoutGuideAsks();
    void onlineDocsOpensTheDocumentationPage();
    void buildTreeHoldsTheGuideWhereHelpLooks();
    void captionFollowsTheDocumentationPage();
    void fileCommandsGoToTheViewOnlyWhileItIsActive();
    void f1KeyOpensHelp();
    void snapshotFitOption_data();
    void snapshotFitOption();
    void tourSnapshotsAreRealPicturesOfTheProgram();

private:
    UrlRecorder browser;
    QTemporaryDir folder;
};

void HelpCommandsTest::initTestCase()
{
    QVERIFY(folder.isValid());
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &browser, "Open");
}

void HelpCommandsTest::cleanupTestCase()
{
    // Removes the handlers registered in initTestCase once the last test has run.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void HelpCommandsTest::init()
{
    // Runs before every test function and every data row, so browser.opened holds only the URLs
    // opened by the current test.
    browser.opened.clear();
}

void HelpCommandsTest::openHelpOpensTheInstalledGuide_data()
{
    QTest::addColumn<int>("command");
    // Both commands must open the same guide without asking anything.
    QTest::newRow("F1") << ID_HELP;
    QTest::newRow("Local Help File") << ID_BUTTON_SHOW_LOCAL_HELP_FILE;
}

void HelpCommandsTest::openHelpOpensTheInstalledGuide()
{
    QFETCH(int, command);
    // Writes a real guide so the help path exists; each data row reopens it with WriteOnly, which
    // empties it and writes it again.
    const QString guide = folder.filePath(QStringLiteral("index.html"));
    QFile file(guide);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>Guide</title></head></html>");
    file.close();
    CFerrulo_App::instance()->helpFilePath = guide;

    CMainFrame frame;
    frame.CancelStartupSequence();
    // The prepared No is never used: after the wait, box.shown stays false, which proves no "not
    // found" question was asked.
    AnsweredBox box;
    AnswerNextMessageBox(&frame, QMessageBox::No, &box);
    frame.commands()->action(command)->trigger();
    QCOMPARE(browser.opened, QList<QUrl>{QUrl::fromLocalFile(guide)});
    // Gives a pending answer time to fire before the test checks that no box appeared.
    QTest::qWait(50);
    QVERIFY(!box.shown);
}

void HelpCommandsTest::openHelpWithoutGuideAsks_data()
{
    QTest::addColumn<QString>("helpPath");
    QTest::addColumn<bool>("yes");

    // A missing file, a folder and an empty path all count as "no guide", so each row must bring
    // up the same question.
    QTest::newRow("missing, Yes") << "missing/index.html" << true;
    QTest::newRow("missing, No") << "missing/index.html" << false;
    QTest::newRow("a folder, Yes") << "." << true;
    QTest::newRow("no path, No") << "" << false;
}

void HelpCommandsTest::openHelpWithoutGuideAsks()
{
    QFETCH(QString, helpPath);
    QFETCH(bool, yes);
    // The empty row leaves the path empty instead of joining an empty name onto the temporary
    // folder.
    CFerrulo_App::instance()->helpFilePath = helpPath.isEmpty() ? QString() : folder.filePath(helpPath);

    CMainFrame frame;
    frame.CancelStartupSequence();
    AnsweredBox box;
    AnswerNextMessageBox(&frame, yes ? QMessageBox::Yes : QMessageBox::No, &box);
    frame.OpenHelp();
    QVERIFY(box.shown);
    QCOMPARE(box.caption, QStringLiteral("Local Help File was not found!"));
    QCOMPARE(box.text, QStringLiteral("Press YES to open Online documentation at https://docs.kolvera.com/ferrulo/"));
    // Yes opens the online documentation exactly once; No opens nothing.
    QCOMPARE(browser.opened, yes ? QList<QUrl>{QUrl(MakerLinks::OnlineDocumentation())} : QList<QUrl>{});
}

void HelpCommandsTest::onlineDocsOpensTheDocumentationPage()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.commands()->action(ID_BUTTON_SHOW_ONLINE_HELP_FILE)->trigger();
    // Unlike the local help, this command opens the page without any question.
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://docs.kolvera.com/ferrulo/"))});
}

void HelpCommandsTest::buildTreeHoldsTheGuideWhereHelpLooks()
{
    // The program in the build tree finds the copy the build made, as an installed one finds the installed copy.
    const QString guide = HelpFilePathFor(QStringLiteral(FERRULO_BUILD_DIR "/ui/ferrulo"));
    // The build must have placed a file where HelpFilePathFor looks for the build-tree program.
    QVERIFY2(QFileInfo(guide).isFile(), qPrintable(guide));
    QFile copy(guide);
    // The guide compiled into the resources is the reference, and the two copies must match byte
    // for byte.
    QFile compiled(QStringLiteral(":/guide/index.html"));
    QVERIFY(copy.open(QIODevice::ReadOnly) && compiled.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), compiled.readAll());
}

void HelpCommandsTest::captionFollowsTheDocumentationPage()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    CIEDemoView* view = frame.documentationView();
    QVERIFY(view != nullptr);
    // After start-up the view shows the product page of the guide, on top of the home page.
    QCOMPARE(view->source(), QUrl(MakerLinks::GuideProductPage()));
    // The caption is the page's title, then " - ", then the program name.
    QCOMPARE(frame.windowTitle(), QStringLiteral("Getting Started - Ferrulo"));

    emit view->anchorClicked(QUrl(QStringLiteral("deleting.html")));
    QCOMPARE(frame.windowTitle(), QStringLiteral("Checking and Deleting Safely - Ferrulo"));
    view->OnGoBack();
    QCOMPARE(frame.windowTitle(), QStringLiteral("Getting Started - Ferrulo"));
    // Two steps back are needed because start-up loaded the product page on top of the guide's
    // home page.
    view->OnGoBack();
    QCOMPARE(frame.windowTitle(), QStringLiteral("Ferrulo User Guide - Ferrulo"));
    // A blocked address leaves page and caption alone.
    emit view->anchorClicked(QUrl(QStringLiteral("https://login.hotmail.com/")));
    QCOMPARE(frame.windowTitle(), QStringLiteral("Ferrulo User Guide - Ferrulo"));
    // The blocked address was passed neither to the view nor to the outside browser.
    QVERIFY(browser.opened.isEmpty());
}

void HelpCommandsTest::fileCommandsGoToTheViewOnlyWhileItIsActive()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    // The window is shown and active because whether the view counts as active follows keyboard
    // focus.
    frame.resize(1100, 750);
    frame.show();
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    CIEDemoView* view = frame.documentationView();
    int chooserCalls = 0;
    // The stub counts calls and returns an empty name, so the view's Open never loads a file.
    view->SetFileChooser([&chooserCalls](QWidget*, const QString&) {
        ++chooserCalls;
        return QString();
    });
    QAction* open = frame.commands()->action(ID_FILE_OPEN);
    QAction* stop = frame.commands()->action(ID_APP_MENU_OPEN);

    // Not the active view: Ctrl+O is the window's own file dialog, and "Open..." of the application menu is off.
    QVERIFY(!view->IsActiveView());
    QVERIFY(!stop->isEnabled());
    bool windowDialogShown = false;
    // Rejects the window's own file dialog, so the trigger below returns with the dialog already
    // closed.
    OnNextModalDialog(&frame, [&windowDialogShown](QDialog* dialog) {
        windowDialogShown = true;
        dialog->reject();
    });
    open->trigger();
    QVERIFY(windowDialogShown);
    QCOMPARE(chooserCalls, 0);
    // The window is made active again after the modal dialog before the click below goes into the
    // viewport.
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));

    // A click into the view makes it the active view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(view->IsActiveView());
    QVERIFY(stop->isEnabled());
    open->trigger();
    QCOMPARE(chooserCalls, 1);
    // Ctrl+P prints the page through Qt's print dialog, and the preview is Qt's too.
    QString printDialogClass;
    OnNextModalDialog(&frame, [&printDialogClass](QDialog* dialog) {
        printDialogClass = QString::fromLatin1(dialog->metaObject()->className());
        dialog->reject();
    });
    frame.commands()->action(ID_FILE_PRINT)->trigger();
    QCOMPARE(printDialogClass, QStringLiteral("QPrintDialog"));
    OnNextModalDialog(&frame, [&printDialogClass](QDialog* dialog) {
        printDialogClass = QString::fromLatin1(dialog->metaObject()->className());
        dialog->reject();
    });
    // Print preview goes through the view's OnCommand, which returns true when the view handled
    // the command.
    QVERIFY(view->OnCommand(ID_FILE_PRINT_PREVIEW));
    QCOMPARE(printDialogClass, QStringLiteral("QPrintPreviewDialog"));
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));

    // The other view of the splitter takes it back.
    frame.membersView()->setFocus(Qt::MouseFocusReason);
    // QTRY_VERIFY is needed because the change of active view is processed through the event loop.
    QTRY_VERIFY(!view->IsActiveView());
    QVERIFY(!stop->isEnabled());
    // ... and then Ctrl+P has nothing to print.
    printDialogClass.clear();
    OnNextModalDialog(&frame, [&printDialogClass](QDialog* dialog) {
        printDialogClass = QString::fromLatin1(dialog->metaObject()->className());
        dialog->reject();
    });
    frame.commands()->action(ID_FILE_PRINT)->trigger();
    // Waits so that any print dialog would have had time to appear before the test asserts that
    // none did.
    QTest::qWait(100);
    QVERIFY(printDialogClass.isEmpty());
}

void HelpCommandsTest::f1KeyOpensHelp()
{
    const QString guide = folder.filePath(QStringLiteral("index.html"));
    QFile file(guide);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An empty file is enough, because the guide only has to exist to be opened.
    file.close();
    CFerrulo_App::instance()->helpFilePath = guide;

    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.show();
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    // Wherever the focus is in the window, the documentation view included.
    frame.documentationView()->setFocus(Qt::OtherFocusReason);
    // The key is sent to whichever widget holds focus, here the documentation view, so F1 has to
    // work at window level.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(browser.opened, QList<QUrl>{QUrl::fromLocalFile(guide)});
}

void HelpCommandsTest::snapshotFitOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QSize>("fit");
    QTest::addColumn<bool>("fails");

    QTest::newRow("none") << QStringList{"ferrulo", "--snapshot", "s.png"} << QSize() << false;
    // "--fit" takes a WIDTHxHEIGHT size; a word, a size judged too small, or "--fit" without
    // "--snapshot" each leave an error.
    QTest::newRow("tour size") << QStringList{"ferrulo", "--snapshot", "s.png", "--fit", "763x382"} << QSize(763, 382)
                               << false;
    QTest::newRow("not a size") << QStringList{"ferrulo", "--snapshot", "s.png", "--fit", "big"} << QSize() << true;
    QTest::newRow("too small") << QStringList{"ferrulo", "--snapshot", "s.png", "--fit", "8x8"} << QSize() << true;
    QTest::newRow("without snapshot") << QStringList{"ferrulo", "--fit", "763x382"} << QSize() << true;
}

void HelpCommandsTest::snapshotFitOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(QSize, fit);
    QFETCH(bool, fails);
    const StartupOptions options = ParseStartupOptions(arguments);
    // A non-empty error string marks a failed parse; snapshotFit is compared only when parsing
    // succeeded.
    QCOMPARE(!options.error.isEmpty(), fails);
    if (!fails)
        QCOMPARE(options.snapshotFit, fit);
}

void HelpCommandsTest::tourSnapshotsAreRealPicturesOfTheProgram()
{
    // The way scripts/make-tour-pictures.sh makes them: the program renders itself offscreen.
    const QString program = QStringLiteral(FERRULO_BUILD_DIR "/ui/ferrulo");
    const QString picture = folder.filePath(QStringLiteral("tour.png"));
    const QString tour = folder.filePath(QStringLiteral("dialog.png"));
    QProcess run;
    // The first run renders the main window at 1280x640 and scales it down to 763x382; each run
    // gets 60 seconds and must exit with 0.
    run.start(program, {"--snapshot", picture, "--size", "1280x640", "--fit", "763x382"});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    // The second run renders only the product-tour dialog, at its own size.
    run.start(program, {"--snapshot", tour, "--dialog", "product-tour"});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);

    const QImage fitted(picture);
    QCOMPARE(fitted.size(), QSize(763, 382));
    // Not an empty canvas: the ribbon's and the panes' colours differ.
    QVERIFY(fitted.pixel(30, 30) != fitted.pixel(380, 300));
    const QImage dialog(tour);
    QCOMPARE(dialog.size(), QSize(785, 517));
}

int main(int argc, char** argv)
{
    // RunGuiTest creates the application class first, so instance() and its helpFilePath exist for
    // every test.
    return RunGuiTest<CFerrulo_App, HelpCommandsTest>(argc, argv);
}

#include "HelpCommandsTest.moc"
