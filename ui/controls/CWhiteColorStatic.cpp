#include "controls/CWhiteColorStatic.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace
{

// The label as screen readers see it: a static text whose value and text are the shown text. With a caption it
// is named "caption: value", worked out when asked so it is never behind the label; QLabel::setText() reports
// the change because such a label keeps no fixed accessible name.
class CaptionedValueAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit CaptionedValueAccessible(CWhiteColorStatic* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Name: {
            const QString caption = Label()->accessibleCaption();
            if (caption.isEmpty()) // a label as any other: its own name, or else its text
                return Label()->accessibleName().isEmpty() ? Shown() : Label()->accessibleName();
            return Shown().isEmpty() ? caption : caption + QStringLiteral(": ") + Shown();
        }
        case QAccessible::Value:
            return Shown();
        default:
            return QAccessibleWidget::text(type);
        }
    }

    // Read-only text: no selection, no caret.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        return Shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return {};
    }

private:
    CWhiteColorStatic* Label() const { return static_cast<CWhiteColorStatic*>(widget()); }
    QString Shown() const { return Label()->text(); }
};

QAccessibleInterface* CaptionedValueFactory(const QString&, QObject* object)
{
    auto* label = qobject_cast<CWhiteColorStatic*>(object);
    return label == nullptr ? nullptr : new CaptionedValueAccessible(label);
}

} // namespace

CWhiteColorStatic::CWhiteColorStatic(QWidget* parent) : CWhiteColorStatic(QString(), parent) {}

CWhiteColorStatic::CWhiteColorStatic(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(CaptionedValueFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // QLabel's constructor may have had Qt make a plain label's interface already; it would be kept.
    if (QAccessible::isActive()) {
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this);
        if (made != nullptr && dynamic_cast<CaptionedValueAccessible*>(made) == nullptr)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    setAutoFillBackground(true);
    QPalette colours = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Window, QColor(255, 255, 255));
        colours.setColor(group, QPalette::WindowText, QColor(0, 0, 0));
    }
    colours.setColor(QPalette::Disabled, QPalette::Window, QColor(255, 255, 255));
    setPalette(colours);
}

void CWhiteColorStatic::SetAccessibleCaption(const QString& newCaption)
{
    caption = newCaption;
    // A fixed name would hide the value, and keep QLabel from reporting its changes.
    setAccessibleName(QString());
}

void CWhiteColorStatic::setElideMode(Qt::TextElideMode mode)
{
    elideMode = mode;
    update();
}

QString CWhiteColorStatic::shownText() const
{
    if (elideMode == Qt::ElideNone || wordWrap() || text().contains(QLatin1Char('\n')))
        return text();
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
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shown, foregroundRole());
}
