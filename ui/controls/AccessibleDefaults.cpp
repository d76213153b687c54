#include "controls/AccessibleDefaults.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSplitterHandle>
#include <QTextDocumentFragment>
#include <QVariant>
#include <QWidget>

namespace
{

// Marks a description that was made from the tooltip, so that a later tooltip may replace it.
constexpr const char* MadeFromToolTip = "descriptionFromToolTip";

QString ScrollBarName(Qt::Orientation orientation)
{
    return orientation == Qt::Vertical ? QCoreApplication::translate("AccessibleDefaults", "Vertical scroll bar")
                                       : QCoreApplication::translate("AccessibleDefaults", "Horizontal scroll bar");
}

} // namespace

void AccessibleDefaults::Install()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr ||
        application->findChild<AccessibleDefaults*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    application->installEventFilter(new AccessibleDefaults(application));
}

QString AccessibleDefaults::PlainText(const QString& toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    return QTextDocumentFragment::fromHtml(toolTip).toPlainText().simplified();
}

bool AccessibleDefaults::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    if (event->type() == QEvent::ToolTipChange)
        Describe(static_cast<QWidget*>(watched));
    else if (event->type() == QEvent::Polish)
        Name(static_cast<QWidget*>(watched));
    return false;
}

void AccessibleDefaults::Describe(QWidget* widget)
{
    const bool ours = widget->property(MadeFromToolTip).toBool();
    if (!ours && !widget->accessibleDescription().isEmpty())
        return;
    const QString toolTip = widget->toolTip();
    if (!Qt::mightBeRichText(toolTip)) {
        // A plain tooltip is a fine description as it is; drop the one made from an earlier rich tooltip.
        if (ours) {
            widget->setAccessibleDescription(QString());
            widget->setProperty(MadeFromToolTip, false);
        }
        return;
    }
    widget->setAccessibleDescription(PlainText(toolTip));
    widget->setProperty(MadeFromToolTip, true);
}

void AccessibleDefaults::Name(QWidget* widget)
{
    // A combo box's list lives in a pop-up window that is polished only when it first opens, and the bus
    // shows it from the start: it is named with its combo box.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->view()->accessibleName().isEmpty())
        combo->view()->setAccessibleName(QCoreApplication::translate("AccessibleDefaults", "Choices"));
    if (!widget->accessibleName().isEmpty())
        return;
    if (qobject_cast<QSizeGrip*>(widget) != nullptr) {
        widget->setAccessibleName(QCoreApplication::translate("AccessibleDefaults", "Size grip"));
    } else if (auto* bar = qobject_cast<QScrollBar*>(widget)) {
        widget->setAccessibleName(ScrollBarName(bar->orientation()));
    } else if (qobject_cast<QSplitterHandle*>(widget) != nullptr) {
        widget->setAccessibleName(QCoreApplication::translate("AccessibleDefaults", "Splitter handle"));
    } else if (widget->objectName() == QLatin1String("qt_toolbar_ext_button")) {
        widget->setAccessibleName(QCoreApplication::translate("AccessibleDefaults", "More tools"));
    } else if (qobject_cast<QAbstractScrollArea*>(widget->parentWidget()) != nullptr) {
        // A scroll area keeps each scroll bar in a container widget of its own; name it for its bar.
        const bool vertical = widget->objectName() == QLatin1String("qt_scrollarea_vcontainer");
        if (vertical || widget->objectName() == QLatin1String("qt_scrollarea_hcontainer"))
            widget->setAccessibleName(ScrollBarName(vertical ? Qt::Vertical : Qt::Horizontal));
    }
}
