#pragma once

#include <QSplitter>
#include <QSplitterHandle>

class QWidget;

// The main window's client splitter: flat bars in the button-face colour, 6 pixels thick. While live drag
// is on the panes follow the mouse; otherwise a 4-pixel band follows it and the panes are resized on
// release. No pane can be dragged to nothing or out of the window.
class CXtendedSplitterWnd : public QSplitter
{
    Q_OBJECT
    Q_PROPERTY(bool liveDrag READ liveDrag WRITE SetLiveDrag)

public:
    static constexpr int BarSize = 6;
    static constexpr int TrackerThickness = 4;
    static constexpr const char* TrackerName = "splitterTracker";

    // Live drag starts as the style's wish to show contents while dragging.
    explicit CXtendedSplitterWnd(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    bool liveDrag() const { return opaqueResize(); }
    void SetLiveDrag(bool on) { setOpaqueResize(on); }

    // After the desktop settings change, dragging keeps to the tracking band for the rest of the session,
    // whatever the style asks for.
    void OnSettingChange();

protected:
    QSplitterHandle* createHandle() override;
    void childEvent(QChildEvent* event) override;
    bool event(QEvent* event) override;
};

// A flat bar that draws its own tracking band when the panes are not resized live.
class CXtendedSplitterHandle : public QSplitterHandle
{
    Q_OBJECT

public:
    CXtendedSplitterHandle(Qt::Orientation orientation, QSplitter* parent);

    // The band shown while dragging without live drag, or nullptr when none is shown.
    QWidget* tracker() const { return trackerBand; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int PositionFor(const QMouseEvent* event);
    void MoveTracker(int position);
    void StopTracking();

    QWidget* trackerBand = nullptr;
    int grabOffset = 0;
    int trackedPosition = -1;
    bool tracking = false;
};
