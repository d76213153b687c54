#include "controls/CXtendedSplitterWnd.h"

#include <QChildEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace
{

// Paints its area inverted, so the band shows on any background the way a tracking line does.
class TrackerBand : public QWidget
{
public:
    explicit TrackerBand(QWidget* parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Named before it joins the splitter, which tells it from a pane by the name.
        setObjectName(QLatin1String(CXtendedSplitterWnd::TrackerName));
        setParent(parent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.fillRect(rect(), Qt::black);
    }
};

} // namespace

CXtendedSplitterWnd::CXtendedSplitterWnd(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent)
{
    setHandleWidth(BarSize);
    setChildrenCollapsible(false);
    setOpaqueResize(style()->styleHint(QStyle::SH_Splitter_OpaqueResize, nullptr, this) != 0);
}

void CXtendedSplitterWnd::OnSettingChange()
{
    SetLiveDrag(false);
}

QSplitterHandle* CXtendedSplitterWnd::createHandle()
{
    return new CXtendedSplitterHandle(orientation(), this);
}

void CXtendedSplitterWnd::childEvent(QChildEvent* event)
{
    // The tracking band is drawn over the panes; it must not become a pane itself.
    if (event->child()->objectName() == QLatin1String(TrackerName)) {
        QWidget::childEvent(event);
        return;
    }
    QSplitter::childEvent(event);
}

bool CXtendedSplitterWnd::event(QEvent* event)
{
    if (event->type() == QEvent::ThemeChange)
        OnSettingChange();
    return QSplitter::event(event);
}

CXtendedSplitterHandle::CXtendedSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{
}

void CXtendedSplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
}

int CXtendedSplitterHandle::PositionFor(const QMouseEvent* event)
{
    // From the screen position: the bar itself moves under the mouse while the panes follow it.
    const QPoint inSplitter = splitter()->mapFromGlobal(event->globalPosition().toPoint());
    const int raw = (orientation() == Qt::Horizontal ? inSplitter.x() : inSplitter.y()) - grabOffset;
    return closestLegalPosition(raw);
}

void CXtendedSplitterHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    grabOffset = orientation() == Qt::Horizontal ? at.x() : at.y();
    tracking = true;
    trackedPosition = -1;
    // Also report moves without the button, so that a release lost to another window ends the drag.
    setMouseTracking(true);
    event->accept();
}

void CXtendedSplitterHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!tracking)
        return;
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere (another window took the mouse): drop the drag without applying it.
        StopTracking();
        return;
    }
    const int position = PositionFor(event);
    if (position == trackedPosition)
        return;
    trackedPosition = position;
    if (opaqueResize())
        moveSplitter(position);
    else
        MoveTracker(position);
}

void CXtendedSplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!tracking || event->button() != Qt::LeftButton)
        return;
    const int position = PositionFor(event);
    StopTracking();
    moveSplitter(position);
    splitter()->update();
}

void CXtendedSplitterHandle::MoveTracker(int position)
{
    if (trackerBand == nullptr)
        trackerBand = new TrackerBand(splitter());
    // The band lies along the bar: its right edge for a bar between columns, its top edge otherwise.
    const int barSize = splitter()->handleWidth();
    const int thickness = std::min(CXtendedSplitterWnd::TrackerThickness, barSize);
    QRect band;
    if (orientation() == Qt::Horizontal)
        band = QRect(position + barSize - thickness, 0, thickness, splitter()->height());
    else
        band = QRect(0, position, splitter()->width(), thickness);
    trackerBand->setGeometry(band);
    trackerBand->show();
    trackerBand->raise();
}

void CXtendedSplitterHandle::StopTracking()
{
    setMouseTracking(false);
    tracking = false;
    trackedPosition = -1;
    delete trackerBand;
    trackerBand = nullptr;
}
