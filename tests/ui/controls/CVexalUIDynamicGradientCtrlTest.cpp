/*
 * Drives CVexalUIDynamicGradientCtrl's animation by calling its timer handlers directly, checking
 * which of the four banner timers runs after each step and at what interval. The cycle under test
 * runs from Start to the display timer, which hands over to the gradient timer. That timer narrows
 * the gradient and widens it back before the pause timer starts the fade timer. The fade takes the
 * text out, swaps to the next one and brings it in, after which the display timer runs again.
 * Separate tests pin down BandColour's interpolation, BandSpan's tiling of the control's width,
 * and the rendered image.
 */
#include "controls/CVexalUIDynamicGradientCtrl.h"

#include <QTest>

#include <cmath>

using BannerTimer = CVexalUIDynamicGradientCtrl::BannerTimer;

namespace
{

// Index 0 holds the title text, which the wrap-around rows expect to return to.
const QStringList ThreeTexts{QStringLiteral("Welcome"), QStringLiteral("Second"), QStringLiteral("Third")};
} // namespace

class CVexalUIDynamicGradientCtrlTest : public QObject
{
    Q_OBJECT

private slots:
    void startShowsTheCurrentTextAndSetsTwoTimers();
    void gradientBreathesDownAndBackUp();
    void textFadesOutAndTheNextFadesIn_data();
    void textFadesOutAndTheNextFadesIn();
    void bandColours_data();
    void bandColours();
    void bandsTileTheControl_data();
    void bandsTileTheControl();
    void paintsGradientAndText();
};

void CVexalUIDynamicGradientCtrlTest::startShowsTheCurrentTextAndSetsTwoTimers()
{
    CVexalUIDynamicGradientCtrl banner;
    banner.texts = ThreeTexts;
    banner.textIndex = 1;
    banner.displayTime = 5000;
    banner.gradientWidth = 300.0;
    banner.growing = true;
    // Start overrides the preset width of 300 and the growing flag: the gradient resets to its
    // full 460 width with 512 bands and begins by shrinking.
    banner.Start();

    QCOMPARE(banner.currentText, QStringLiteral("Second"));
    QCOMPARE(banner.gradientWidth, 460.0);
    QCOMPARE(banner.fullGradientWidth, 460.0);
    QCOMPARE(banner.bandCount, 512.0);
    QVERIFY(!banner.growing);
    QVERIFY(banner.IsBannerTimerActive(BannerTimer::Display));
    QCOMPARE(banner.BannerTimerInterval(BannerTimer::Display), 5000);
    QVERIFY(banner.IsBannerTimerActive(BannerTimer::Pause));
    // The pause timer uses 2000 ms when pause is not set, while Gradient and Fade stay idle.
    QCOMPARE(banner.BannerTimerInterval(BannerTimer::Pause), 2000);
    QVERIFY(!banner.IsBannerTimerActive(BannerTimer::Gradient));
    QVERIFY(!banner.IsBannerTimerActive(BannerTimer::Fade));
}

void CVexalUIDynamicGradientCtrlTest::gradientBreathesDownAndBackUp()
{
    CVexalUIDynamicGradientCtrl banner;
    banner.texts = ThreeTexts;
    banner.pause = 1500;
    banner.Start();
    // Handlers are called directly, so no real time passes.
    banner.OnDisplayTimer();
    QVERIFY(!banner.IsBannerTimerActive(BannerTimer::Display));
    QVERIFY(banner.IsBannerTimerActive(BannerTimer::Gradient));
    QCOMPARE(banner.BannerTimerInterval(BannerTimer::Gradient), 100);

    // Shrinks in steps of 5.5 until below half of 460, then grows until beyond 460.
    int steps = 0;
    int flips = 0;
    double narrowest = banner.gradientWidth;
    bool wasGrowing = banner.growing;
    // The step cap keeps the loop finite should the gradient timer never stop.
    while (banner.IsBannerTimerActive(BannerTimer::Gradient) && steps < 1000) {
        const double before = banner.gradientWidth;
        banner.OnGradientTimer();
        ++steps;
        QCOMPARE(std::abs(banner.gradientWidth - before), 5.5);
        narrowest = std::min(narrowest, banner.gradientWidth);
        if (banner.growing != wasGrowing) {
            ++flips;
            wasGrowing = banner.growing;
        }
    }
    // 460 minus 42 steps of 5.5 is 229, the first value below 230, so the direction flips; 229
    // plus 43 steps of 5.5 is 465.5, the first value above 460, which ends the gradient phase.
    QCOMPARE(narrowest, 229.0);
    QCOMPARE(flips, 1);
    QCOMPARE(steps, 42 + 43);
    QCOMPARE(banner.gradientWidth, 465.5);
    QVERIFY(!banner.IsBannerTimerActive(BannerTimer::Display));
    // After the breathing, the pause timer runs with the configured 1500 ms.
    QVERIFY(banner.IsBannerTimerActive(BannerTimer::Pause));
    QCOMPARE(banner.BannerTimerInterval(BannerTimer::Pause), 1500);

    banner.OnPauseTimer();
    QVERIFY(!banner.IsBannerTimerActive(BannerTimer::Pause));
    QVERIFY(banner.IsBannerTimerActive(BannerTimer::Fade));
    QCOMPARE(banner.BannerTimerInterval(BannerTimer::Fade), 100);
}

void CVexalUIDynamicGradientCtrlTest::textFadesOutAndTheNextFadesIn_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("startIndex");
    QTest::addColumn<int>("nextIndex");
    QTest::addColumn<QString>("nextText");

    QTest::newRow("middle to next") << ThreeTexts << 1 << 2 << "Third";
    QTest::newRow("last wraps to the title") << ThreeTexts << 2 << 0 << "Welcome";
    // With one text the index wraps onto itself, with none the text becomes empty, and an index
    // past the end restarts at 0.
    QTest::newRow("one text comes back") << QStringList{"Only"} << 0 << 0 << "Only";
    QTest::newRow("no texts") << QStringList() << 0 << 0 << "";
    QTest::newRow("index beyond the texts") << ThreeTexts << 7 << 0 << "Welcome";
}

void CVexalUIDynamicGradientCtrlTest::textFadesOutAndTheNextFadesIn()
{
    QFETCH(QStringList, texts);
    QFETCH(int, startIndex);
    QFETCH(int, nextIndex);
    QFETCH(QString, nextText);

    CVexalUIDynamicGradientCtrl banner;
    banner.texts = texts;
    banner.textIndex = startIndex;
    banner.displayTime = 4000;
    banner.Start();
    // Jumping straight to the pause handler starts the fade without running the gradient phase.
    banner.OnPauseTimer();
    QVERIFY(banner.IsBannerTimerActive(BannerTimer::Fade));

    // Out: 255 down to 0 in steps of 15, then one more step swaps the text.
    QList<int> alphas;
    int steps = 0;
    while (!banner.fadingIn && steps < 100) {
        banner.OnFadeTimer();
        ++steps;
        alphas << banner.alpha;
    }
    QCOMPARE(steps, 18);
    QCOMPARE(alphas.at(0), 240);
    QCOMPARE(alphas.at(16), 0);
    // 255 divided by 15 gives 17 steps to reach zero, recorded at index 16; the 18th step keeps
    // alpha at 0 and switches to the next text and to fading in.
    QCOMPARE(alphas.at(17), 0);
    QCOMPARE(banner.textIndex, nextIndex);
    QCOMPARE(banner.currentText, nextText);
    QVERIFY(banner.IsBannerTimerActive(BannerTimer::Fade));

    // In: 15 up to 240, then 255 ends the fade and the text stands for the display time.
    steps = 0;
    while (banner.IsBannerTimerActive(BannerTimer::Fade) && steps < 100) {
        banner.OnFadeTimer();
        ++steps;
        QVERIFY(banner.alpha >= 0 && banner.alpha <= 255);
    }
    // Fading in from 0 by 15 takes 17 steps, the last reaching 255, which stops the fade timer and
    // restarts the display timer with displayTime.
    QCOMPARE(steps, 17);
    QCOMPARE(banner.alpha, 255);
    QVERIFY(!banner.fadingIn);
    QVERIFY(banner.IsBannerTimerActive(BannerTimer::Display));
    QCOMPARE(banner.BannerTimerInterval(BannerTimer::Display), 4000);
    QVERIFY(!banner.IsBannerTimerActive(BannerTimer::Pause));
    QVERIFY(!banner.IsBannerTimerActive(BannerTimer::Gradient));
    QCOMPARE(banner.textIndex, nextIndex);
}

void CVexalUIDynamicGradientCtrlTest::bandColours_data()
{
    QTest::addColumn<bool>("animated");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<double>("gradientWidth");
    QTest::addColumn<int>("band");
    QTest::addColumn<QColor>("expected");

    // Start (0,100,200) to end (200,100,0).
    QTest::newRow("first band is the start colour") << true << false << 400.0 << 0 << QColor(0, 100, 200);
    QTest::newRow("halfway") << true << false << 400.0 << 200 << QColor(100, 100, 100);
    // Band 1 of 400 lies half a step in, giving 0.5 red and 199.5 blue, both truncated.
    QTest::newRow("truncated toward the start") << true << false << 400.0 << 1 << QColor(0, 100, 199);
    QTest::newRow("first band past the gradient is the end colour")
        << true << false << 400.0 << 400 << QColor(200, 100, 0);
    // Past the gradient the colour moves back toward the start: 64 bands beyond 400 give 25 back
    // from each end component.
    QTest::newRow("then drifts back toward the start") << true << false << 400.0 << 464 << QColor(175, 100, 25);
    // 229 plus 5.5 is 234.5, so band 235 is the first past the gradient.
    QTest::newRow("fractional width") << true << false << 229.0 + 5.5 << 235 << QColor(200, 100, 0);
    QTest::newRow("vertical stays at the end colour") << true << true << 400.0 << 464 << QColor(200, 100, 0);
    // When not animated, gradientWidth is ignored and fullGradientWidth 460 applies, which makes
    // band 230 the midpoint.
    QTest::newRow("not animated uses the full width") << false << false << 100.0 << 230 << QColor(100, 100, 100);
}

void CVexalUIDynamicGradientCtrlTest::bandColours()
{
    QFETCH(bool, animated);
    QFETCH(bool, vertical);
    QFETCH(double, gradientWidth);
    QFETCH(int, band);
    QFETCH(QColor, expected);

    CVexalUIDynamicGradientCtrl banner;
    banner.startColour = QColor(0, 100, 200);
    banner.endColour = QColor(200, 100, 0);
    banner.animated = animated;
    banner.vertical = vertical;
    banner.gradientWidth = gradientWidth;
    banner.fullGradientWidth = 460.0;
    QCOMPARE(banner.BandColour(band), expected);
}

void CVexalUIDynamicGradientCtrlTest::bandsTileTheControl_data()
{
    QTest::addColumn<int>("extent");
    QTest::newRow("narrower than the band count") << 300;
    QTest::newRow("as wide as the band count") << 512;
    QTest::newRow("wider") << 1283;
    QTest::newRow("nothing") << 0;
}

void CVexalUIDynamicGradientCtrlTest::bandsTileTheControl()
{
    QFETCH(int, extent);
    int next = 0;
    for (int band = 0; band < 512; ++band) {
        // Each span begins where the previous one ended and may be empty, so the 512 spans cover 0
        // to extent with no gap or overlap, even when extent is 0 or below 512.
        const auto [first, last] = CVexalUIDynamicGradientCtrl::BandSpan(band, 512.0, extent);
        QCOMPARE(first, next);
        QVERIFY(last >= first);
        next = last;
    }
    QCOMPARE(next, extent);
}

void CVexalUIDynamicGradientCtrlTest::paintsGradientAndText()
{
    CVexalUIDynamicGradientCtrl banner;
    banner.startColour = QColor(255, 255, 255);
    banner.endColour = QColor(179, 212, 255);
    banner.titleColour = QColor(99, 99, 99);
    // Width 512 equals the band count, so BandColour(x) is the expected colour at pixel column x.
    banner.resize(512, 40);
    banner.RestartAnimation();

    // Without texts only the gradient is drawn.
    QImage image = banner.grab().toImage();
    QCOMPARE(image.pixelColor(0, 20), QColor(255, 255, 255));
    // After RestartAnimation the gradient spans the full 460 width, so column 460 shows the end
    // colour.
    QCOMPARE(image.pixelColor(460, 20), QColor(179, 212, 255));
    QCOMPARE(image.pixelColor(230, 20), banner.BandColour(230));

    banner.texts = QStringList{QStringLiteral("Welcome to Ferrulo")};
    banner.RestartAnimation();
    image = banner.grab().toImage();
    int textPixels = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != banner.BandColour(x))
                ++textPixels;
    // Any pixel that differs from its column's band colour is counted as text; more than 50 shows
    // the text was drawn.
    QVERIFY(textPixels > 50);

    // Faded out completely, the text leaves the gradient untouched.
    banner.alpha = 0;
    image = banner.grab().toImage();
    for (int x = 0; x < image.width(); x += 3)
        QCOMPARE(image.pixelColor(x, 20), banner.BandColour(x));
}

QTEST_MAIN(CVexalUIDynamicGradientCtrlTest)
#include "CVexalUIDynamicGradientCtrlTest.moc"
