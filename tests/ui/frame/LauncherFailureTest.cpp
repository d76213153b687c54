/*
 * Checks that the routes by which the frame, its documentation view and its member list hand an
 * address or file to the desktop report a failure in a box from which the user can copy the
 * target. init installs a fake opener through DesktopLauncher::SetOpener that records each
 * requested URL in asked and answers with opens, so no real program starts. cleanup removes that
 * opener and closes leftover boxes, so the next test starts with none. Each test triggers one
 * route, then checks the recorded URL and, through VerifyTellsAbout, that exactly one failure box
 * names it in selectable text.
 */
#include "tests/core/platform/TempTree.h"
#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "session/ResultsSession.h"
#include "scan/GroupIndex.h"
#include "frame/CFerrulo_App.h"
#include "panes/CIEDemoView.h"
#include "frame/CMainFrame.h"
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"
#include "chrome/DesktopLauncher.h"
#include "controllers/DirectScan.h"
#include "desktop/MakerLinks.h"
#include "controls/CEmptyListCtrl.h"

#include "tests/ui/GuiTestMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using testing_tree::Folder;
using testing_tree::TempTree;

namespace
{

// Collects the visible top-level message boxes whose object name marks them as launcher failure
// boxes; hidden boxes and boxes with other names are skipped, so a box closed earlier does not
// count.
QList<QMessageBox*> FailureBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget);
            box != nullptr && box->isVisible() && box->objectName() == QStringLiteral("launcherFailure"))
            boxes << box;
    }
    return boxes;
}

// Closes each failure box, then processes events so the closes take effect before the next count
// of boxes.
void CloseFailureBoxes()
{
    for (QMessageBox* box : FailureBoxes())
        box->close();
    QApplication::processEvents();
}

// The box names the target in its text, which the user can select with the mouse and the keyboard to copy it.
void VerifyTellsAbout(const QString& target)
{
    // QTRY_COMPARE polls with the event loop running, because the box may be raised after the
    // trigger returns, as with the member double click; requiring exactly one also catches a route
    // that shows two boxes.
    QTRY_COMPARE(FailureBoxes().size(), 1);
    QMessageBox* box = FailureBoxes().first();
    // On failure the box text is printed, to show what was named instead.
    QVERIFY2(box->text().contains(target), qPrintable(box->text()));
    QVERIFY(box->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(box->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    // The box's own flags are not enough: some child label that actually displays the target must
    // also accept mouse selection, so the children are searched for one.
    bool shownSelectable = false;
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text().contains(target) && label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse))
            shownSelectable = true;
    }
    QVERIFY(shownSelectable);
}

} // namespace

// Every way the program hands something to the desktop's programs: when the program is missing or fails, the user
// gets a box with the address or path to copy.
class LauncherFailureTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and again for each data row, so asked and opens
    // are reset for every row.
    void init();
    void cleanup();

    void commandsTellWhenNoProgramOpensTheAddress_data();
    void commandsTellWhenNoProgramOpensTheAddress();
    void guideFileThatCannotBeOpenedIsNamed();
    void linkInTheDocumentationViewIsNamed();
    void memberDoubleClickNamesTheFolder();
    void aWorkingLauncherShowsNoBox();
    void shownTargetOfAFileIsItsPath();

private:
    // Every URL the fake opener was asked to open, in order; a count other than one means a route
    // asked twice or not at all.
    QList<QUrl> asked;
    // The fake opener's answer; false makes each request fail, so a failure box is expected.
    bool opens = false;
};

void LauncherFailureTest::init()
{
    asked.clear();
    opens = false;
    // The lambda captures this, so cleanup must replace the opener before the test object goes
    // away.
    DesktopLauncher::SetOpener([this](const QUrl& url) {
        asked << url;
        return opens;
    });
}

void LauncherFailureTest::cleanup()
{
    DesktopLauncher::SetOpener({});
    CloseFailureBoxes();
}

void LauncherFailureTest::commandsTellWhenNoProgramOpensTheAddress_data()
{
    // Each row pairs a command id with the text its request must contain; the checks use
    // containment, so the requested URL may carry more than the target.
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("target");
    QTest::newRow("Online Docs") << ID_BUTTON_SHOW_ONLINE_HELP_FILE << MakerLinks::OnlineDocumentation();
    QTest::newRow("home page") << ID_BUTTON_ONLINE_WEBSITE_HOME << MakerLinks::HomePage();
    QTest::newRow("contact page") << ID_BUTTON_ONLINE_CONTACT_PAGE << MakerLinks::ContactPage();
    QTest::newRow("support page") << ID_BUTTON_ONLINE_SUPPORT_PAGE << MakerLinks::SupportPage();
    QTest::newRow("mail") << ID_BUTTON_EMAIL_CONTACT_NOW << MakerLinks::ContactMailAddress();
    // The expected address is taken from CommandSet for the same id that is triggered, so this row
    // follows whatever address the command set maps to that product.
    QTest::newRow("product page") << ID_BUTTON_PRODUCT_VEXAL_UI
                                  << CommandSet::ProductPageAddress(ID_BUTTON_PRODUCT_VEXAL_UI);
}

void LauncherFailureTest::commandsTellWhenNoProgramOpensTheAddress()
{
    QFETCH(int, command);
    QFETCH(QString, target);
    CMainFrame frame;
    // Stops the startup sequence before it can raise the tour or the scan sheet, which
    // MainFrameTest shows firing when it is left running.
    frame.CancelStartupSequence();
    frame.show();
    QAction* action = frame.commands()->action(command);
    QVERIFY(action != nullptr);
    action->trigger();
    // The count is checked without waiting, because trigger calls the opener before it returns.
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().toString().contains(target), qPrintable(asked.first().toString()));
    VerifyTellsAbout(target);
    // The box must be parented to the frame whose command failed.
    QCOMPARE(FailureBoxes().first()->parentWidget(), &frame);
}

void LauncherFailureTest::guideFileThatCannotBeOpenedIsNamed()
{
    // The guide's name holds a space, so the box must show the plain path rather than a
    // percent-encoded URL.
    QTemporaryDir folder;
    const QString guide = folder.filePath(QStringLiteral("guide index.html"));
    QFile file(guide);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
    file.close();
    CFerrulo_App* app = CFerrulo_App::instance();
    QVERIFY(app != nullptr);
    // The application's help path is global state; it is swapped for the temporary guide and
    // restored right after the trigger, before any check that could return early and leave later
    // tests pointing at a deleted file.
    const QString installed = app->helpFilePath;
    app->helpFilePath = guide;
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.show();
    frame.commands()->action(ID_HELP)->trigger();
    app->helpFilePath = installed;
    QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(guide)});
    VerifyTellsAbout(guide);
}

void LauncherFailureTest::linkInTheDocumentationViewIsNamed()
{
    // The documentation view goes through the same launcher, with no frame around it.
    CIEDemoView view;
    view.show();
    const QUrl link(QStringLiteral("https://www.kolvera.com/ferrulo/news/"));
    // Navigate returns false when the launcher refuses the link.
    QVERIFY(!view.Navigate(link));
    QCOMPARE(asked, QList<QUrl>{link});
    VerifyTellsAbout(link.toString());
}

void LauncherFailureTest::memberDoubleClickNamesTheFolder()
{
    // Two folders, each with a same.txt; the scan of this tree must report exactly one group.
    TempTree tree;
    Folder root = tree.Root();
    root.MakeFolder("first").WriteFile("same.txt", "1");
    root.MakeFolder("second").WriteFile("same.txt", "2");
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.resize(1280, 800);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(ScanFoldersDirectly(frame.session().index(), {tree.Path()}), 1);
    frame.RefillPanesAfterScan(0, 1);
    // Waits for the show-group timer to stop, so the lists are settled before a category is
    // picked.
    QTRY_VERIFY(!frame.showGroupTimer()->isActive());
    // Whichever category holds the group: the first one with a group in it.
    for (int row = 0; row < frame.categoryList()->count() && frame.duplicatesList()->count() == 0; ++row) {
        frame.categoryList()->SetCurrentSelection(row);
        frame.OnCategorySelected(row);
    }
    QCOMPARE(frame.duplicatesList()->count(), 1);
    frame.duplicatesList()->SetCurrentSelection(0);
    frame.OnGroupSelected(0);
    CEmptyListCtrl* list = frame.membersView()->memberList();
    // value() gives an invalid index when there are fewer than two member rows, which the next
    // check catches.
    const QModelIndex member = frame.membersView()->MemberRows().value(1);
    QVERIFY(member.isValid());
    const QRect cell = list->visualRect(member.siblingAtColumn(2));
    // The press a double click begins with, as the window system sends it, then the double click.
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The file manager is asked over the session bus first where there is one; its refusal comes later.
    QTRY_COMPARE(asked.size(), 1);
    // Strips one trailing slash so the prefix check works either way, e.g. "/tmp/t/" becomes
    // "/tmp/t"; the requested folder must lie inside the tree.
    const QString folder = QString::fromStdString(tree.Path()).remove(QRegularExpression(QStringLiteral("/$")));
    QVERIFY2(asked.first().toLocalFile().startsWith(folder), qPrintable(asked.first().toString()));
    // The box must name the local path of the requested URL, not its URL form.
    VerifyTellsAbout(asked.first().toLocalFile());
}

void LauncherFailureTest::aWorkingLauncherShowsNoBox()
{
    // The fake opener succeeds here, so no box may appear.
    opens = true;
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.show();
    frame.commands()->action(ID_BUTTON_ONLINE_WEBSITE_HOME)->trigger();
    QCOMPARE(asked, QList<QUrl>{QUrl(MakerLinks::HomePage())});
    // Processes events, so that a box posted for later would already be visible when the check
    // runs.
    QApplication::processEvents();
    QVERIFY(FailureBoxes().isEmpty());
}

void LauncherFailureTest::shownTargetOfAFileIsItsPath()
{
    // A local file is shown as its plain path, with spaces and non-ASCII letters kept rather than
    // percent-encoded; a web address is shown unchanged.
    QCOMPARE(DesktopLauncher::ShownTarget(QUrl::fromLocalFile(QStringLiteral("/home/ann/a b/ü.txt"))),
             QStringLiteral("/home/ann/a b/ü.txt"));
    QCOMPARE(DesktopLauncher::ShownTarget(QUrl(QStringLiteral("https://docs.kolvera.com/ferrulo/"))),
             QStringLiteral("https://docs.kolvera.com/ferrulo/"));
}

int main(int argc, char** argv)
{
    return RunGuiTest<CFerrulo_App, LauncherFailureTest>(argc, argv);
}

#include "LauncherFailureTest.moc"
