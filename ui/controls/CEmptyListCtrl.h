#pragma once

#include <QColor>
#include <QTreeView>

// A report-style list that stripes its rows in two colours and paints the empty area below the last row in the
// odd-row colour, so that a short list does not end in a block of plain window colour. Grid lines separate the
// cells, also in the empty area. Meant for flat models; the parity of a row is its row number in its parent.
class CEmptyListCtrl : public QTreeView
{
    Q_OBJECT

public:
    explicit CEmptyListCtrl(QWidget* parent = nullptr);
    CEmptyListCtrl(const QColor& evenRowColour, const QColor& oddRowColour, QWidget* parent = nullptr);

    void SetRowColours(const QColor& evenRowColour, const QColor& oddRowColour);
    QColor EvenRowColour() const { return evenRowColour; }
    QColor OddRowColour() const { return oddRowColour; }

    void SetGridLines(bool on);
    bool HasGridLines() const { return gridLines; }

    // The alternating colour of the row that holds index.
    QColor RowColour(const QModelIndex& index) const;
    // The background a cell gets before its icon and text are drawn.
    virtual QColor CellBackgroundColour(const QModelIndex& index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QModelIndex LastVisibleIndex() const;
    QColor GridLineColour() const;

    QColor evenRowColour;
    QColor oddRowColour;
    bool gridLines = true;
};
