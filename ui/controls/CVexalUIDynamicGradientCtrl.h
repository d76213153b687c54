#pragma once

#include <QColor>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <utility>

// The animated banner: colour bands that run from the start colour to the end colour over a "breathing" width,
// and texts that fade out and in one after the other. The owner sets the public members directly and calls
// update() after each change, then calls Start(). Each animation step is a public slot, so that it can be
// driven without waiting for the clock.
class CVexalUIDynamicGradientCtrl : public QWidget
{
    Q_OBJECT

public:
    // The four timers of the animation, numbered as the owner's code knows them.
    enum class BannerTimer {
        Display = 7024,  // a text has stood long enough: the gradient starts to breathe
        Gradient = 7034, // one breathing step
        Fade = 7044,     // one fading step
        Pause = 7054,    // the pause after breathing has ended: the text starts to fade
    };

    static constexpr int StepInterval = 100;
    static constexpr double DefaultBandCount = 512.0;
    static constexpr double DefaultGradientWidth = 460.0;
    static constexpr double WidthStep = 5.5;
    static constexpr int AlphaStep = 15;

    explicit CVexalUIDynamicGradientCtrl(QWidget* parent = nullptr);

    // What the owner does to set the banner going: the display timer, RestartAnimation, the pause timer.
    void Start();
    void RestartAnimation();

    void StartBannerTimer(BannerTimer timer, int interval);
    void StopBannerTimer(BannerTimer timer);
    bool IsBannerTimerActive(BannerTimer timer) const;
    int BannerTimerInterval(BannerTimer timer) const;

    // The colour of band i of the current gradient, as painted.
    QColor BandColour(int band) const;
    // The pixels [first, last) of the band along the gradient's direction, for a control extent pixels long.
    static std::pair<int, int> BandSpan(int band, double bandCount, int extent);

    bool titleItalic = false;
    bool subtitleItalic = false;
    bool titleUnderline = false;
    bool subtitleUnderline = false;
    bool animated = true;
    bool vertical = false;
    int alpha = 255;
    int textIndex = 0;
    QStringList texts;
    double bandCount = DefaultBandCount;
    double gradientWidth = DefaultGradientWidth;
    double fullGradientWidth = DefaultGradientWidth;
    int titleHeight = 28;
    int subtitleHeight = 24;
    int displayTime = 2000;
    int pause = 2000;
    QString currentText;
    QString titleFace = QStringLiteral("SegoeUI");
    QString subtitleFace = QStringLiteral("SegoeUI");
    bool growing = false;
    QColor startColour = QColor(78, 170, 211);
    QColor endColour = QColor(255, 255, 255);
    QColor titleColour = QColor(255, 255, 255);
    QColor subtitleColour = QColor(0, 0, 0);
    bool fadingIn = false;

public slots:
    void OnDisplayTimer();
    void OnGradientTimer();
    void OnPauseTimer();
    void OnFadeTimer();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* TimerOf(BannerTimer timer) const;
    void ShowNextText();

    QTimer* displayTimer;
    QTimer* gradientTimer;
    QTimer* fadeTimer;
    QTimer* pauseTimer;
};
