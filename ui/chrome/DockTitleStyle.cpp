/*
 * Draws its own close and float glyphs for dock caption buttons and widens their margin, passing
 * every other metric and icon to a Fusion base style. The glyphs are painted again on each
 * standardIcon request, at 16 and 32 pixels, so they stay sharp on scaled screens.
 */
#include "chrome/DockTitleStyle.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>

namespace
{

QIcon Glyph(bool close)
{
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Coordinates are laid out on a 16-unit grid and scaled: at 32 pixels unit is 2, so the
        // pen is 4 pixels wide and the cross runs from (8, 8) to (24, 24).
        const qreal unit = size / 16.0;
        painter.setPen(QPen(QColor(32, 32, 32), 2 * unit, Qt::SolidLine, Qt::SquareCap));
        if (close) {
            painter.drawLine(QPointF(4 * unit, 4 * unit), QPointF(12 * unit, 12 * unit));
            painter.drawLine(QPointF(12 * unit, 4 * unit), QPointF(4 * unit, 12 * unit));
        } else {
            // Two overlapping windows: the pane comes out of its place.
            painter.drawRect(QRectF(5 * unit, 3 * unit, 8 * unit, 7 * unit));
            // The front window is filled before its outline is drawn, so it hides the part of the
            // back window's outline that it overlaps.
            painter.fillRect(QRectF(2 * unit, 6 * unit, 8 * unit, 7 * unit), Qt::white);
            painter.drawRect(QRectF(2 * unit, 6 * unit, 8 * unit, 7 * unit));
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

DockTitleStyle::DockTitleStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int DockTitleStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_DockWidgetTitleBarButtonMargin)
        return 4;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QIcon DockTitleStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    if (icon == SP_TitleBarCloseButton || icon == SP_DockWidgetCloseButton)
        return Glyph(true);
    if (icon == SP_TitleBarNormalButton)
        return Glyph(false);
    return QProxyStyle::standardIcon(icon, option, widget);
}
