/*
 * A flat button drawn as underlined link text. Every click, whether by mouse, Space or Enter,
 * becomes a LinkActivated carrying the code set with SetKind; the button stays silent while that
 * code is outside 1 to 8.
 */
#include "controls/CPlimsaHyperCtrl.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace
{
constexpr int FocusMargin = 2;
}

CPlimsaHyperCtrl::CPlimsaHyperCtrl(QWidget* parent) : CPlimsaHyperCtrl(QString(), parent) {}

CPlimsaHyperCtrl::CPlimsaHyperCtrl(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &CPlimsaHyperCtrl::ReportActivation);
}

void CPlimsaHyperCtrl::ReportActivation()
{
    // kind starts at 0, so a link emits nothing until SetKind gives it a code.
    if (kind >= FirstCode && kind <= LastCode)
        emit LinkActivated(kind);
}

QSize CPlimsaHyperCtrl::sizeHint() const
{
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    // The margin on each side leaves room for the focus frame: text of 40 by 15 pixels asks for 44
    // by 19.
    return textSize + QSize(2 * FocusMargin, 2 * FocusMargin);
}

QSize CPlimsaHyperCtrl::minimumSizeHint() const
{
    return sizeHint();
}

// The keypad's Enter carries the keypad modifier, which is masked out so that it counts as
// unmodified.
void CPlimsaHyperCtrl::keyPressEvent(QKeyEvent* event)
{
    // Space is the button's own key; links answer Enter as well.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CPlimsaHyperCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont linkFont = font();
    linkFont.setUnderline(true);
    painter.setFont(linkFont);

    QColor colour = palette().color(QPalette::Link);
    // Disabled wins over pressed, and pressed over hover: a pressed link shows the visited colour
    // even under the mouse.
    if (!isEnabled())
        colour = palette().color(QPalette::Disabled, QPalette::WindowText);
    else if (isDown())
        colour = palette().color(QPalette::LinkVisited);
    else if (underMouse())
        colour = colour.darker(130);
    painter.setPen(colour);

    const QRect textRect = rect().adjusted(FocusMargin, FocusMargin, -FocusMargin, -FocusMargin);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, text());

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect();
        focus.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
