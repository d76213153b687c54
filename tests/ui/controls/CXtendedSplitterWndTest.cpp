/*
 * Checks the custom splitter and its handle by sending made-up mouse events to a vertical two-pane
 * splitter. SplitterFixture builds the splitter with a 300/194 split. SendMouse maps splitter
 * coordinates onto the handle at the moment each event is sent, because in live mode the handle
 * moves during the drag. The tests cover the handle's 6-pixel flat fill, live drag following the
 * style hint until a theme change, drags past either edge in live and band modes, and a band drag
 * dropped when a move arrives without the button.
 */
#include "controls/CXtendedSplitterWnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QTest>
#include <QTextBrowser>

namespace
{

// The point is in the splitter's coordinates, mapped to the bar where it is at the moment of sending.
void SendMouse(QWidget* bar, QEvent::Type type, QPoint inSplitter, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // mapFromParent uses the bar's current position, so after a live move the same splitter point
    // gives a different local point; mapping per event keeps press, move and release aimed at one
    // splitter position.
    const QPoint local = bar->mapFromParent(inSplitter);
    // The global position comes from the same local point, so both positions the handle may read
    // agree.
    QMouseEvent event(type, QPointF(local), QPointF(bar->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(bar, &event);
}

// Two panes above each other, as in the main window.
struct SplitterFixture {
    CXtendedSplitterWnd splitter{Qt::Vertical};
    // addWidget reparents both panes, so the splitter deletes them when the fixture's splitter is
    // destroyed.
    QTextBrowser* upper = new QTextBrowser;
    QTextBrowser* lower = new QTextBrowser;

    SplitterFixture()
    {
        splitter.addWidget(upper);
        splitter.addWidget(lower);
        splitter.resize(400, 500);
        // 300 + 194 + the 6-pixel handle is 500, the splitter's height, so the requested sizes fit
        // exactly.
        splitter.setSizes({300, 194});
        splitter.show();
    }

    // QSplitter never shows handle(0); handle(1) is the bar between the two panes, and the cast
    // relies on the splitter creating CXtendedSplitterHandle bars.
    CXtendedSplitterHandle* bar() const { return static_cast<CXtendedSplitterHandle*>(splitter.handle(1)); }
};

} // namespace

class CXtendedSplitterWndTest : public QObject
{
    Q_OBJECT

private slots:
    void barsAreFlatAndSixPixels();
    void liveDragFollowsTheStyleUntilSettingsChange();
    void dragStaysInside_data();
    void dragStaysInside();
    void lostButtonDropsTheDrag();
};

void CXtendedSplitterWndTest::barsAreFlatAndSixPixels()
{
    SplitterFixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.splitter));
    QCOMPARE(fixture.splitter.handleWidth(), 6);
    QCOMPARE(fixture.bar()->height(), 6);
    QVERIFY(!fixture.splitter.childrenCollapsible());

    QPalette palette = fixture.splitter.palette();
    palette.setColor(QPalette::Button, QColor(12, 200, 34));
    fixture.splitter.setPalette(palette);
    // The bar is 400 wide and 6 high, so the three sampled points are its top-left corner, a
    // middle point and its bottom-right corner; all must be the palette's Button colour.
    const QImage image = fixture.bar()->grab().toImage();
    for (const QPoint point : {QPoint(0, 0), QPoint(200, 3), QPoint(image.width() - 1, image.height() - 1)})
        QCOMPARE(image.pixelColor(point), QColor(12, 200, 34));
}

void CXtendedSplitterWndTest::liveDragFollowsTheStyleUntilSettingsChange()
{
    CXtendedSplitterWnd splitter;
    // The expected default is read from whatever style is active, so the check holds on any
    // platform style.
    const bool styleWantsLive = splitter.style()->styleHint(QStyle::SH_Splitter_OpaqueResize, nullptr, &splitter);
    QCOMPARE(splitter.liveDrag(), styleWantsLive);

    // An explicit true must not survive the ThemeChange event below; the check is for false.
    splitter.SetLiveDrag(true);
    QEvent themeChange(QEvent::ThemeChange);
    QApplication::sendEvent(&splitter, &themeChange);
    QVERIFY(!splitter.liveDrag());
}

void CXtendedSplitterWndTest::dragStaysInside_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<int>("targetY"); // in splitter coordinates

    QTest::newRow("live, inside") << true << 150;
    // -300 and 2000 lie well outside the 500-pixel splitter, so both modes must clamp the bar.
    QTest::newRow("live, beyond the top") << true << -300;
    QTest::newRow("live, beyond the bottom") << true << 2000;
    QTest::newRow("band, inside") << false << 150;
    QTest::newRow("band, beyond the top") << false << -300;
    QTest::newRow("band, beyond the bottom") << false << 2000;
}

void CXtendedSplitterWndTest::dragStaysInside()
{
    QFETCH(bool, live);
    QFETCH(int, targetY);

    SplitterFixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.splitter));
    fixture.splitter.SetLiveDrag(live);
    CXtendedSplitterHandle* bar = fixture.bar();
    const QList<int> before = fixture.splitter.sizes();
    // Three pixels into the 6-pixel bar; the target adds the same 3, so an unclamped drag puts the
    // bar's top at targetY.
    const QPoint grab(200, bar->y() + 3);

    SendMouse(bar, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    const QPoint target(200, targetY + 3);
    SendMouse(bar, QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);

    if (live) {
        // In live mode the move itself changes the sizes and no band widget is created.
        QVERIFY(fixture.splitter.sizes() != before);
        QCOMPARE(bar->tracker(), nullptr);
    } else {
        // Until the button is released only the band moves, lying in the bar's top 4 pixels.
        QCOMPARE(fixture.splitter.sizes(), before);
        QVERIFY(bar->tracker() != nullptr);
        QVERIFY(bar->tracker()->isVisible());
        QCOMPARE(bar->tracker()->height(), 4);
        // The band is clamped to the splitter even when the pointer is far outside it.
        QVERIFY(bar->tracker()->geometry().top() >= 0);
        QVERIFY(bar->tracker()->geometry().bottom() < fixture.splitter.height());
    }

    SendMouse(bar, QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton);
    // Release ends the drag in both modes and leaves no band behind.
    QCOMPARE(bar->tracker(), nullptr);

    const QList<int> after = fixture.splitter.sizes();
    QCOMPARE(after.size(), 2);
    QVERIFY(after != before);
    QVERIFY2(after[0] >= fixture.upper->minimumSizeHint().height() && after[0] > 0,
             qPrintable(QString::number(after[0])));
    QVERIFY2(after[1] >= fixture.lower->minimumSizeHint().height() && after[1] > 0,
             qPrintable(QString::number(after[1])));
    // Panes plus handle fill the splitter: for targetY 150, 150 + 344 + 6 = 500.
    QCOMPARE(after[0] + after[1] + fixture.splitter.handleWidth(), fixture.splitter.height());
    QVERIFY(fixture.upper->isVisible());
    QVERIFY(fixture.lower->isVisible());
    // Only in-range targets land exactly; the clamped rows are checked only by the bounds above.
    if (targetY > 0 && targetY < fixture.splitter.height())
        QCOMPARE(after[0], targetY);
}

void CXtendedSplitterWndTest::lostButtonDropsTheDrag()
{
    SplitterFixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.splitter));
    fixture.splitter.SetLiveDrag(false);
    CXtendedSplitterHandle* bar = fixture.bar();
    const QList<int> before = fixture.splitter.sizes();

    SendMouse(bar, QEvent::MouseButtonPress, QPoint(200, bar->y() + 3), Qt::LeftButton, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseMove, QPoint(200, 100), Qt::NoButton, Qt::LeftButton);
    QVERIFY(bar->tracker() != nullptr);
    // The release never arrived; the next move comes without the button.
    SendMouse(bar, QEvent::MouseMove, QPoint(200, 120), Qt::NoButton, Qt::NoButton);
    // A move without the left button ends the band drag and removes the band.
    QCOMPARE(bar->tracker(), nullptr);
    SendMouse(bar, QEvent::MouseButtonRelease, QPoint(200, 120), Qt::LeftButton, Qt::NoButton);
    // The late release finds no drag, so the sizes stay as before the press.
    QCOMPARE(fixture.splitter.sizes(), before);
}

QTEST_MAIN(CXtendedSplitterWndTest)
#include "CXtendedSplitterWndTest.moc"
