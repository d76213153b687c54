/*
 * Exercises the product tour dialog through its accessors and slots, run by the shared GUI test
 * runner. init empties the settings store and installs a write observer that appends each setting
 * write to `writes`, and cleanup removes that observer, so every test starts with no stored
 * settings and an empty record. Most tests turn ShowProductTour on before building the dialog,
 * because with the setting absent it reads as 0 and the dialog ends by itself. Two tests go
 * through the main frame instead, using its command set or its startup sequence. They catch the
 * modal tour with OnNextModalDialog and reject it so the blocking call returns.
 */
#include "dialogs/CProductTourDlg.h"
#include "tests/ui/DialogHelpers.h"
#include "settings/Settings.h"
#include "frame/CMainFrame.h"
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"

#include "tests/ui/GuiTestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Opens the per-user native store under fixed organization and application names, clears it and
// syncs, so the removal is written out before the dialog under test reads its settings.
void ClearStore()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
                    QStringLiteral("Ferrulo v2.17"));
    store.clear();
    store.sync();
}

// Expected title for each page index 0 to 3, used by pagesWrapBothWays to check the title label
// after the clicks. Pages 0 and 1 share one title, so a title check alone cannot tell those two
// pages apart; the page number and the text are checked as well.
const char* const PageTitles[] = {"What is Ferrulo?", "What is Ferrulo?", "Selection Steps!",
                                  "Deleting Duplicate Files"};

} // namespace

// Each private slot is one test case; the slots named with _data feed rows to the slot of the same
// name without the suffix.
class CProductTourDlgTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogHasItsCaptionTextsAndPictures();
    void pagesWrapBothWays_data();
    void pagesWrapBothWays();
    void boxWritesTheSettingAtOnce();
    void switchedOffTourClosesAtOnce();
    void commandShowsTourOnlyWhileSettingIsOn();
    void startupShowsTourAfterTheFrameIsCreated();
    void tooltipsCarryTheDescriptionLine();
    void resizingStretchesPictureAndKeepsButtonsAtTheBottom();
    void placementComesBackAtNextOpening();
    void missingPictureLeavesScreenshotEmpty();
    void f1AsksForTheGuide();

private:
    // Every (name, value) pair handed to the setting write observer, in call order. init clears it
    // and boxWritesTheSettingAtOnce compares it with the writes one click should cause.
    QList<QPair<QString, int>> writes;
};

void CProductTourDlgTest::init()
{
    ClearStore();
    writes.clear();
    // The lambda captures this and records each WriteSetting call. cleanup replaces it with an
    // empty function, so writes made after the test stop reaching this list.
    SetSettingWriteObserver([this](const QString& name, int value) { writes.append({name, value}); });
}

void CProductTourDlgTest::cleanup()
{
    // An empty observer ends the recording begun in init.
    SetSettingWriteObserver({});
}

void CProductTourDlgTest::dialogHasItsCaptionTextsAndPictures()
{
    // With the setting at 1 the dialog stays open; absent or 0, it would end by itself.
    WriteSetting(QStringLiteral("ShowProductTour"), 1);
    CProductTourDlg tour;
    QCOMPARE(tour.windowTitle(), QStringLiteral("Tessaly Product Tour"));
    QCOMPARE(tour.startupBox()->text(), QStringLiteral("Show this dialog at StartUp"));
    QCOMPARE(tour.previousButton()->text(), QStringLiteral("Previous"));
    QCOMPARE(tour.nextButton()->text(), QStringLiteral("Next"));
    QCOMPARE(tour.closeButton()->text(), QStringLiteral("Close"));
    // Close is the default button, so Enter closes the tour.
    QVERIFY(tour.closeButton()->isDefault());
    QCOMPARE(tour.titleLabel()->font().weight(), QFont::Black);
    QCOMPARE(tour.titleLabel()->font().pixelSize(), 15);
    QCOMPARE(
        tour.textLabel()->text(),
        QStringLiteral("An efficient software that allows users to locate, pick and chose and delete all duplicate "
                       "files not needed any more.You may find and clean the duplicates in four easy steps. "
                       "First step, simply select the Logical Disk Drives and Additional Folder to Scan for "
                       "Duplicates."));
    // Every page's screenshot is compiled in at the size the tour was designed for.
    for (int page = 0; page < CProductTourDlg::PageCount; ++page) {
        // Each OnNext moves one page forward from page 0, so the current page equals the loop
        // index and every page's picture is checked in turn.
        QCOMPARE(tour.currentPage(), page);
        QVERIFY2(!tour.currentPicture().isNull(), qPrintable(QStringLiteral("page %1").arg(page)));
        QCOMPARE(tour.currentPicture().size(), QSize(763, 382));
        tour.OnNext();
    }
}

// Each row replays a string of clicks from left to right on a fresh dialog. In every row that
// contains an N, the table expects Previous enabled, and in the others disabled, whatever page is
// reached.
void CProductTourDlgTest::pagesWrapBothWays_data()
{
    QTest::addColumn<QString>("clicks"); // N: Next, P: Previous
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("previousEnabled");

    QTest::newRow("fresh") << "" << 0 << false;
    QTest::newRow("next") << "N" << 1 << true;
    // Four Nexts come back to page 0, so there are four pages and Next wraps from 3 to 0.
    QTest::newRow("next four times wraps to the first page") << "NNNN" << 0 << true;
    // Previous on page 0 wraps to the last page, 3, yet the button stays disabled because Next was
    // never pressed.
    QTest::newRow("previous on the first page wraps to the last") << "P" << 3 << false;
    QTest::newRow("next then previous") << "NP" << 0 << true;
    // Worked trace: P wraps 0 to 3, and the second P goes to 2.
    QTest::newRow("previous twice") << "PP" << 2 << false;
}

void CProductTourDlgTest::pagesWrapBothWays()
{
    QFETCH(QString, clicks);
    QFETCH(int, page);
    QFETCH(bool, previousEnabled);

    // Without the setting at 1 the dialog would close itself before any click.
    WriteSetting(QStringLiteral("ShowProductTour"), 1);
    CProductTourDlg tour;
    // Shown, so the click on the Next button goes to a visible control.
    tour.show();
    for (const QChar click : clicks) {
        // "Previous" starts disabled, so a press on it is made the way any other control could send it.
        if (click == u'N')
            QTest::mouseClick(tour.nextButton(), Qt::LeftButton);
        else
            tour.OnPrevious();
    }
    QCOMPARE(tour.currentPage(), page);
    QCOMPARE(tour.previousButton()->isEnabled(), previousEnabled);
    // The index into PageTitles is the expected page, so the title must follow the page reached by
    // the clicks.
    QCOMPARE(tour.titleLabel()->text(), QString::fromLatin1(PageTitles[page]));
    // The text is compared with the dialog's own page table, so only the title is spelled out in
    // this file.
    QCOMPARE(tour.textLabel()->text(), QString::fromUtf8(CProductTourDlg::Pages()[page].text));
}

void CProductTourDlgTest::boxWritesTheSettingAtOnce()
{
    WriteSetting(QStringLiteral("ShowProductTour"), 1);
    // Drops the record of the write just above, so only writes made by the dialog are counted.
    writes.clear();
    CProductTourDlg tour;
    tour.show();
    // The box reflects the stored value of 1 when the dialog opens.
    QVERIFY(tour.startupBox()->isChecked());
    QTest::mouseClick(tour.startupBox(), Qt::LeftButton);
    // One click that unchecks the box writes 0 at once, while the dialog is still open, and writes
    // nothing else.
    QCOMPARE(writes, (QList<QPair<QString, int>>{{QStringLiteral("ShowProductTour"), 0}}));
    // The default of 1 would be returned if nothing were stored, so reading 0 proves the write
    // reached the store.
    QCOMPARE(ReadSetting(QStringLiteral("ShowProductTour"), 1), 0);
    QTest::mouseClick(tour.startupBox(), Qt::LeftButton);
    // Here the default is 0, so reading 1 proves that the second click wrote 1.
    QCOMPARE(ReadSetting(QStringLiteral("ShowProductTour"), 0), 1);
    // Two clicks give exactly two writes, one per toggle.
    QCOMPARE(writes.size(), 2);
}

void CProductTourDlgTest::switchedOffTourClosesAtOnce()
{
    // Absent, the setting reads 0: the dialog ends by itself without the user.
    CProductTourDlg tour;
    // The box shows the absent setting as unchecked.
    QVERIFY(!tour.startupBox()->isChecked());
    // exec returns Rejected although no code in the test closes the dialog; a dialog that waited
    // for the user would block the test here.
    QCOMPARE(tour.exec(), int(QDialog::Rejected));
    QVERIFY(!tour.isVisible());
}

void CProductTourDlgTest::commandShowsTourOnlyWhileSettingIsOn()
{
    CMainFrame frame;
    // Stops the frame's startup sequence, which would otherwise show the tour by itself, as
    // startupShowsTourAfterTheFrameIsCreated checks.
    frame.CancelStartupSequence();
    QAction* command = frame.commands()->action(ID_BUTTON_SHOW_PRODUCT_TOUR);

    // First start: nothing in the store, so the command shows nothing. A shown tour would hold the command in
    // its event loop until the watcher closed it.
    {
        // The watcher's context object lives only inside this block, apart from the one given to
        // the second hook.
        QObject watch;
        bool shown = false;
        OnNextModalDialog(&watch, [&shown](QDialog* dialog) {
            shown = true;
            dialog->reject();
        });
        // With the store empty, the command is expected to return without showing any modal
        // dialog.
        command->trigger();
        // Lets events run for 50 ms, so a tour shown by a queued call after trigger returns would
        // still be caught before the check.
        QTest::qWait(50);
        QVERIFY(!shown);
    }

    WriteSetting(QStringLiteral("ShowProductTour"), 1);
    QString shownTitle;
    int shownPage = -1;
    // The hook records the title and page of the tour it sees, then rejects whatever dialog
    // arrives so that trigger can return.
    OnNextModalDialog(this, [&shownTitle, &shownPage](QDialog* dialog) {
        if (auto* tour = qobject_cast<CProductTourDlg*>(dialog)) {
            shownTitle = tour->titleLabel()->text();
            shownPage = tour->currentPage();
        }
        dialog->reject();
    });
    command->trigger();
    // Read after trigger returns, so the tour was shown modally inside trigger, opening on page 0.
    QCOMPARE(shownPage, 0);
    QCOMPARE(shownTitle, QStringLiteral("What is Ferrulo?"));
}

void CProductTourDlgTest::startupShowsTourAfterTheFrameIsCreated()
{
    WriteSetting(QStringLiteral("ShowProductTour"), 1);
    // Turns off the other startup dialog, so it does not open in place of the tour.
    WriteSetting(QStringLiteral("ShowFoldersAndDrivesDlgOnStartup"), 0);
    // The clock starts before the frame is built, so elapsed time counts from the frame's
    // creation.
    QElapsedTimer sinceCreation;
    sinceCreation.start();
    CMainFrame frame;
    qint64 shownAfter = -1;
    // The hook is installed after the constructor returns, so a tour shown during construction
    // would not be caught and shownAfter would stay -1.
    OnNextModalDialog(&frame, [&shownAfter, &sinceCreation](QDialog* dialog) {
        if (qobject_cast<CProductTourDlg*>(dialog) != nullptr)
            shownAfter = sinceCreation.elapsed();
        dialog->reject();
    });
    // QTRY_VERIFY runs the event loop until the frame's delayed startup shows the tour.
    QTRY_VERIFY(shownAfter >= 0);
    // Expects the tour at least 190 ms after the frame was created, not at once.
    QVERIFY2(shownAfter >= 190, qPrintable(QString::number(shownAfter)));
}

void CProductTourDlgTest::tooltipsCarryTheDescriptionLine()
{
    WriteSetting(QStringLiteral("ShowProductTour"), 1);
    CProductTourDlg tour;
    const QList<QPair<QWidget*, QString>> tips{
        {tour.screenshotLabel(), "Screenshot showing the action steps required for the current command!"},
        {tour.nextButton(), "Show the next screenshot!"},
        {tour.previousButton(), "Show the previous screenshot!"},
        {tour.startupBox(), "Check the box to show this dialog at StartUp!"},
        {tour.closeButton(), "Close this dialog!"},
    };
    // Every control's tooltip must hold both its own description and the shared line about F1
    // help.
    for (const auto& [control, label] : tips) {
        const QString tip = control->toolTip();
        QVERIFY2(tip.contains(label), qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("Press F1 or access more information at https://docs.kolvera.com/")),
                 qPrintable(tip));
    }
}

void CProductTourDlgTest::resizingStretchesPictureAndKeepsButtonsAtTheBottom()
{
    WriteSetting(QStringLiteral("ShowProductTour"), 1);
    CProductTourDlg tour;
    // Starting size; the measurements below are taken from it.
    tour.resize(785, 517);
    tour.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tour));
    const int screenshotWidth = tour.screenshotLabel()->width();
    const int titleWidth = tour.titleLabel()->width();
    // Distances from the bottom and right edges are kept, because these are the values expected to
    // stay fixed when the dialog grows.
    const int textTop = tour.height() - tour.textLabel()->geometry().top();
    const int closeBottom = tour.height() - tour.closeButton()->geometry().bottom();
    const int nextLeft = tour.nextButton()->geometry().left();
    const int closeRight = tour.width() - tour.closeButton()->geometry().right();

    // Grows the dialog by 215 pixels in width and 183 in height.
    tour.resize(1000, 700);
    QTRY_COMPARE(tour.size(), QSize(1000, 700));
    // The screenshot and the title take all 215 extra pixels of width.
    QCOMPARE(tour.screenshotLabel()->width(), screenshotWidth + 215);
    QCOMPARE(tour.titleLabel()->width(), titleWidth + 215);
    // The text label and the Close button keep their distance to the bottom, the Next button keeps
    // its left edge, and Close keeps its distance to the right edge.
    QCOMPARE(tour.height() - tour.textLabel()->geometry().top(), textTop);
    QCOMPARE(tour.height() - tour.closeButton()->geometry().bottom(), closeBottom);
    QCOMPARE(tour.nextButton()->geometry().left(), nextLeft);
    QCOMPARE(tour.width() - tour.closeButton()->geometry().right(), closeRight);
    // The picture follows the larger room.
    QVERIFY(tour.screenshotLabel()->pixmap().width() > screenshotWidth - 10);
}

void CProductTourDlgTest::placementComesBackAtNextOpening()
{
    WriteSetting(QStringLiteral("ShowProductTour"), 1);
    {
        // The scope destroys the dialog after accept, so its placement is expected to be stored by
        // the time the next dialog is built.
        CProductTourDlg tour;
        tour.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tour));
        tour.resize(900, 600);
        QTRY_COMPARE(tour.size(), QSize(900, 600));
        tour.accept();
    }
    CProductTourDlg again;
    // The new dialog comes back at the saved size, but it opens on page 0 with Previous disabled,
    // like a fresh one.
    QCOMPARE(again.size(), QSize(900, 600));
    QCOMPARE(again.currentPage(), 0);
    QVERIFY(!again.previousButton()->isEnabled());
}

void CProductTourDlgTest::missingPictureLeavesScreenshotEmpty()
{
    WriteSetting(QStringLiteral("ShowProductTour"), 1);
    CProductTourDlg tour;
    tour.show();
    QVERIFY(!tour.screenshotLabel()->pixmap().isNull());
    // Removes only page 2's picture; the other pages keep theirs.
    tour.SetPagePicture(2, QPixmap());
    tour.OnNext();
    // Page 1 still has its picture.
    QVERIFY(!tour.screenshotLabel()->pixmap().isNull());
    tour.OnNext();
    QCOMPARE(tour.currentPage(), 2);
    // On page 2 the label is emptied rather than left showing page 1's picture, while the title
    // and text still change.
    QVERIFY(tour.screenshotLabel()->pixmap().isNull());
    QCOMPARE(tour.titleLabel()->text(), QStringLiteral("Selection Steps!"));
    QCOMPARE(tour.textLabel()->text(), QString::fromUtf8(CProductTourDlg::Pages()[2].text));
    tour.OnNext();
    // Page 3 shows its own picture again, so the empty picture does not stick.
    QVERIFY(!tour.screenshotLabel()->pixmap().isNull());
}

void CProductTourDlgTest::f1AsksForTheGuide()
{
    WriteSetting(QStringLiteral("ShowProductTour"), 1);
    CProductTourDlg tour;
    tour.show();
    // The window must be active for the key press to reach it as a user's would.
    tour.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&tour));
    QSignalSpy help(&tour, &CProductTourDlg::HelpRequested);
    // F1 pressed on a child button reaches the dialog, which emits HelpRequested exactly once.
    QTest::keyClick(tour.nextButton(), Qt::Key_F1);
    QCOMPARE(help.count(), 1);
}

int main(int argc, char** argv)
{
    // Runs the test class under a QApplication through the shared GUI test runner.
    return RunGuiTest<QApplication, CProductTourDlgTest>(argc, argv);
}

#include "CProductTourDlgTest.moc"
