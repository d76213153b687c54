/*
 * A label that paints black text on white in the active and inactive states, and white behind
 * disabled text, and that can shorten text too long for one line. shownText decides what is drawn.
 * paintEvent hands painting to QLabel when nothing was shortened, and otherwise draws the
 * shortened text through the style. event shows the full text as a tooltip when it was shortened
 * and no tooltip of its own is set.
 */
#include "shell/controls/CWhiteColorStatic.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

CWhiteColorStatic::CWhiteColorStatic(QWidget* parent) : CWhiteColorStatic(QString(), parent) {}

CWhiteColorStatic::CWhiteColorStatic(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    // Only Active and Inactive get black text; the Disabled group gets just the white background
    // below, so disabled text keeps the style's own colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Window, QColor(255, 255, 255));
        colours.setColor(group, QPalette::WindowText, QColor(0, 0, 0));
    }
    colours.setColor(QPalette::Disabled, QPalette::Window, QColor(255, 255, 255));
    setPalette(colours);
}

void CWhiteColorStatic::setElideMode(Qt::TextElideMode mode)
{
    elideMode = mode;
    update();
}

QString CWhiteColorStatic::shownText() const
{
    // elidedText works on a single line, so the full text is kept when elision is off, the label
    // wraps, or the text has line breaks.
    if (elideMode == Qt::ElideNone || wordWrap() || text().contains(QLatin1Char('\n')))
        return text();
    // The width is clamped at zero because a collapsed contents rect can report a negative width.
    return fontMetrics().elidedText(text(), elideMode, std::max(contentsRect().width(), 0));
}

bool CWhiteColorStatic::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void CWhiteColorStatic::paintEvent(QPaintEvent* event)
{
    const QString shown = shownText();
    if (shown == text()) {
        // Fits: the label draws itself, selection included.
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // Alignment is mirrored for right-to-left layouts, as QLabel would do; text selection is not
    // drawn on this path.
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shown, foregroundRole());
}
