#pragma once

#include <QProxyStyle>

// Gives the panes' caption buttons (close, float) glyphs of 16 pixels drawn in a dark, heavy stroke and a wider
// margin, so that they are easy to see and to hit in every look; everything else is the application's style.
class DockTitleStyle : public QProxyStyle
{
    Q_OBJECT

public:
    DockTitleStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;
};
