/*
 * Paints colour bands between a start and an end colour, across the width or down the height, with
 * one text of a list centred over them. Four timers take turns. The display timer starts the
 * gradient timer, which narrows the gradient to half its width, widens it again and hands over to
 * the pause timer. The pause starts the fade timer, which fades the text out, moves to the next
 * text, fades it back in and restarts the display timer.
 */
#include "controls/CVexalUIDynamicGradientCtrl.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

CVexalUIDynamicGradientCtrl::CVexalUIDynamicGradientCtrl(QWidget* parent)
    : QWidget(parent), displayTimer(new QTimer(this)), gradientTimer(new QTimer(this)), fadeTimer(new QTimer(this)),
      pauseTimer(new QTimer(this))
{
    // The bands cover every pixel, so there is nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(displayTimer, &QTimer::timeout, this, &CVexalUIDynamicGradientCtrl::OnDisplayTimer);
    connect(gradientTimer, &QTimer::timeout, this, &CVexalUIDynamicGradientCtrl::OnGradientTimer);
    connect(fadeTimer, &QTimer::timeout, this, &CVexalUIDynamicGradientCtrl::OnFadeTimer);
    connect(pauseTimer, &QTimer::timeout, this, &CVexalUIDynamicGradientCtrl::OnPauseTimer);
}

QTimer* CVexalUIDynamicGradientCtrl::TimerOf(BannerTimer timer) const
{
    switch (timer) {
    case BannerTimer::Display:
        return displayTimer;
    case BannerTimer::Gradient:
        return gradientTimer;
    case BannerTimer::Fade:
        return fadeTimer;
    case BannerTimer::Pause:
        return pauseTimer;
    }
    return displayTimer;
}

void CVexalUIDynamicGradientCtrl::StartBannerTimer(BannerTimer timer, int interval)
{
    TimerOf(timer)->start(interval);
}

void CVexalUIDynamicGradientCtrl::StopBannerTimer(BannerTimer timer)
{
    TimerOf(timer)->stop();
}

bool CVexalUIDynamicGradientCtrl::IsBannerTimerActive(BannerTimer timer) const
{
    return TimerOf(timer)->isActive();
}

int CVexalUIDynamicGradientCtrl::BannerTimerInterval(BannerTimer timer) const
{
    return TimerOf(timer)->interval();
}

void CVexalUIDynamicGradientCtrl::Start()
{
    // Both the display and the pause timers are armed here, so the gradient and fade cycles each
    // start when their own interval runs out.
    StartBannerTimer(BannerTimer::Display, displayTime);
    show();
    RestartAnimation();
    StartBannerTimer(BannerTimer::Pause, pause);
}

void CVexalUIDynamicGradientCtrl::RestartAnimation()
{
    // With growing false, the next gradient steps narrow the gradient first.
    growing = false;
    if (textIndex >= 0 && textIndex < texts.size())
        currentText = texts.at(textIndex);
    bandCount = DefaultBandCount;
    gradientWidth = DefaultGradientWidth;
    fullGradientWidth = DefaultGradientWidth;
}

void CVexalUIDynamicGradientCtrl::OnDisplayTimer()
{
    StopBannerTimer(BannerTimer::Display);
    StopBannerTimer(BannerTimer::Gradient);
    RestartAnimation();
    StartBannerTimer(BannerTimer::Gradient, StepInterval);
}

void CVexalUIDynamicGradientCtrl::OnGradientTimer()
{
    gradientWidth += growing ? WidthStep : -WidthStep;
    // Once widening overshoots the full width, the gradient stops and the pause timer takes over;
    // RestartAnimation later resets the width.
    if (gradientWidth > fullGradientWidth) {
        StopBannerTimer(BannerTimer::Display);
        StopBannerTimer(BannerTimer::Gradient);
        StartBannerTimer(BannerTimer::Pause, pause);
    }
    // Dropping below half the full width turns narrowing into widening.
    if (gradientWidth < fullGradientWidth / 2)
        growing = !growing;
    update();
}

void CVexalUIDynamicGradientCtrl::OnPauseTimer()
{
    StopBannerTimer(BannerTimer::Pause);
    StopBannerTimer(BannerTimer::Fade);
    StartBannerTimer(BannerTimer::Fade, StepInterval);
}

void CVexalUIDynamicGradientCtrl::ShowNextText()
{
    // Wraps to the first text after the last; with an empty list, textIndex becomes 0 and no text
    // is drawn.
    textIndex = textIndex + 1 < texts.size() ? textIndex + 1 : 0;
    currentText.clear();
    if (textIndex < texts.size())
        currentText = texts.at(textIndex);
}

void CVexalUIDynamicGradientCtrl::OnFadeTimer()
{
    alpha += fadingIn ? AlphaStep : -AlphaStep;
    // Reaching 0 swaps in the next text and turns the fade around. Passing 250 snaps alpha to 255,
    // stops every timer, restarts the display timer and turns the fade around for the next cycle.
    if (alpha < 0) {
        alpha = 0;
        ShowNextText();
        fadingIn = !fadingIn;
    } else if (alpha > 250) {
        alpha = 255;
        StopBannerTimer(BannerTimer::Display);
        StopBannerTimer(BannerTimer::Gradient);
        StopBannerTimer(BannerTimer::Fade);
        StopBannerTimer(BannerTimer::Pause);
        StartBannerTimer(BannerTimer::Display, displayTime);
        fadingIn = !fadingIn;
    }
    update();
}

std::pair<int, int> CVexalUIDynamicGradientCtrl::BandSpan(int band, double bandCount, int extent)
{
    // Band edges are truncated multiples of the band size, so neighbours share an edge with no
    // gap: 100 pixels in 8 bands of 12.5 give 0 to 12, 12 to 25 and 25 to 37.
    const double bandSize = extent / bandCount;
    return {static_cast<int>(band * bandSize), static_cast<int>((band + 1) * bandSize)};
}

QColor CVexalUIDynamicGradientCtrl::BandColour(int band) const
{
    // A control that is not animated paints the full gradient whatever the current width.
    const double width = animated ? gradientWidth : fullGradientWidth;
    const auto channel = [](int from, int to, double step, double steps) {
        return std::clamp(static_cast<int>(from + (to - from) * step / steps), 0, 255);
    };
    // Inside the gradient each channel runs linearly from start to end: with red going from 0 to
    // 200 over a width of 4, band 1 gets 50.
    if (band < width) {
        return QColor(channel(startColour.red(), endColour.red(), band, width),
                      channel(startColour.green(), endColour.green(), band, width),
                      channel(startColour.blue(), endColour.blue(), band, width));
    }
    if (vertical)
        return endColour;
    // Past the gradient the colour drifts slowly back toward the start colour.
    const double firstAfterGradient = width > 0 ? std::ceil(width) : 0.0;
    const double drift = band - firstAfterGradient;
    return QColor(channel(endColour.red(), startColour.red(), drift, bandCount),
                  channel(endColour.green(), startColour.green(), drift, bandCount),
                  channel(endColour.blue(), startColour.blue(), drift, bandCount));
}

void CVexalUIDynamicGradientCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    // Fewer than one band leaves nothing to divide, so the area is flooded with the start colour.
    if (bandCount < 1.0) {
        painter.fillRect(area, startColour);
    } else {
        const int extent = vertical ? area.height() : area.width();
        for (int band = 0; band < bandCount; ++band) {
            const auto [first, last] = BandSpan(band, bandCount, extent);
            if (last <= first)
                continue;
            const QRect bandRect = vertical ? QRect(area.left(), area.top() + first, area.width(), last - first)
                                            : QRect(area.left() + first, area.top(), last - first, area.height());
            painter.fillRect(bandRect, BandColour(band));
        }
    }

    if (currentText.isEmpty())
        return;
    // The first text of the list is the title and gets the title font and colour; every other text
    // uses the subtitle settings.
    const bool title = textIndex == 0;
    QFont textFont(title ? titleFace : subtitleFace);
    textFont.setPixelSize(std::max(1, title ? titleHeight : subtitleHeight));
    textFont.setItalic(title ? titleItalic : subtitleItalic);
    textFont.setUnderline(title ? titleUnderline : subtitleUnderline);
    textFont.setStyleStrategy(QFont::PreferAntialias);
    painter.setFont(textFont);
    painter.setPen(title ? titleColour : subtitleColour);
    // The fade reaches the text only, through the painter's opacity; the bands stay solid.
    painter.setOpacity(std::clamp(alpha, 0, 255) / 255.0);
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, currentText);
}
