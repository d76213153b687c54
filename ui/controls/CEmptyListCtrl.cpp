/*
 * Paints striped rows and grid lines itself. drawRow lays the row stripe and any differing cell
 * colours under the base item drawing, then adds that row's grid. paintEvent first floods the
 * exposed area in the odd-row colour, then extends the grid below the last visible row. Subclasses
 * vary single cells by overriding CellBackgroundColour, which drawRow asks once per visible
 * column. Changing the colours or the grid lines repaints the viewport at once.
 */
#include "controls/CEmptyListCtrl.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

CEmptyListCtrl::CEmptyListCtrl(QWidget* parent) : CEmptyListCtrl(QColor(241, 244, 254), QColor(255, 255, 255), parent)
{
}

CEmptyListCtrl::CEmptyListCtrl(const QColor& evenRowColour, const QColor& oddRowColour, QWidget* parent)
    : QTreeView(parent), evenRowColour(evenRowColour), oddRowColour(oddRowColour)
{
    // A list in report view: no tree decoration, whole rows selected, alike rows.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The stripes are painted here; the style's own alternation would paint over the per-cell colours.
    setAlternatingRowColors(false);
}

void CEmptyListCtrl::SetRowColours(const QColor& evenRowColour, const QColor& oddRowColour)
{
    this->evenRowColour = evenRowColour;
    this->oddRowColour = oddRowColour;
    viewport()->update();
}

void CEmptyListCtrl::SetGridLines(bool on)
{
    gridLines = on;
    viewport()->update();
}

QColor CEmptyListCtrl::RowColour(const QModelIndex& index) const
{
    // Row 0 counts as even, so a list starts with the even colour.
    return index.row() % 2 == 1 ? oddRowColour : evenRowColour;
}

QColor CEmptyListCtrl::CellBackgroundColour(const QModelIndex& index) const
{
    return RowColour(index);
}

QColor CEmptyListCtrl::GridLineColour() const
{
    return palette().color(QPalette::Button).darker(108);
}

QModelIndex CEmptyListCtrl::LastVisibleIndex() const
{
    const QAbstractItemModel* itemModel = model();
    if (itemModel == nullptr)
        return {};
    QModelIndex parent = rootIndex();
    QModelIndex last;
    // Walks down from the root to the last unhidden row, stepping into it while it is expanded, so
    // the result is the bottom row on screen. An empty or fully hidden level ends the walk with
    // the row above it, or with an invalid index at the root.
    for (;;) {
        int rows = itemModel->rowCount(parent);
        while (rows > 0 && isRowHidden(rows - 1, parent))
            --rows;
        if (rows == 0)
            return last;
        last = itemModel->index(rows - 1, 0, parent);
        if (!isExpanded(last))
            return last;
        parent = last;
    }
}

void CEmptyListCtrl::paintEvent(QPaintEvent* event)
{
    {
        // Whatever no row covers shows the odd-row colour rather than the window colour.
        QPainter painter(viewport());
        // The painter lives in its own scope so that it ends before the base class opens its own
        // painter on the viewport.
        painter.fillRect(event->rect(), oddRowColour);
    }
    QTreeView::paintEvent(event);
    if (!gridLines)
        return;

    // Continue the grid below the last row, as a list with grid lines does on an empty page.
    const QModelIndex last = LastVisibleIndex();
    int top = 0;
    // With no rows the spacing comes from the font: a font 13 pixels high gives rows 17 pixels
    // apart.
    int rowHeight = fontMetrics().height() + 4;
    if (last.isValid()) {
        const QRect lastRect = visualRect(last);
        top = lastRect.bottom() + 1;
        if (lastRect.height() > 0)
            rowHeight = lastRect.height();
    }
    const int bottom = viewport()->height();
    if (top >= bottom)
        return;
    QPainter painter(viewport());
    painter.setPen(GridLineColour());
    const int width = viewport()->width();
    // Each line sits on the last pixel of a would-be row: with top 60, rows of 20 and a viewport
    // 130 high, lines fall at 79, 99 and 119.
    for (int y = top + rowHeight - 1; y < bottom; y += rowHeight)
        painter.drawLine(0, y, width - 1, y);
    const QHeaderView* columns = header();
    for (int section = 0; section < columns->count(); ++section) {
        if (columns->isSectionHidden(section))
            continue;
        const int x = columnViewportPosition(section) + columnWidth(section) - 1;
        painter.drawLine(x, top, x, bottom - 1);
    }
}

void CEmptyListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The stripe spans the whole viewport width, so the space right of the last column matches the
    // row rather than the flood colour.
    const QRect rowRect(0, option.rect.y(), viewport()->width(), option.rect.height());
    const QColor rowColour = RowColour(index);
    painter->fillRect(rowRect, rowColour);
    const QHeaderView* columns = header();
    for (int section = 0; section < columns->count(); ++section) {
        if (columns->isSectionHidden(section))
            continue;
        const QColor cellColour = CellBackgroundColour(index.siblingAtColumn(section));
        // Only cells whose colour differs from the stripe are filled again, so plain rows cost one
        // fill.
        if (cellColour != rowColour)
            painter->fillRect(
                QRect(columnViewportPosition(section), rowRect.y(), columnWidth(section), rowRect.height()),
                cellColour);
    }

    QTreeView::drawRow(painter, option, index);

    if (!gridLines)
        return;
    painter->save();
    painter->setPen(GridLineColour());
    painter->drawLine(rowRect.left(), rowRect.bottom(), rowRect.right(), rowRect.bottom());
    for (int section = 0; section < columns->count(); ++section) {
        if (columns->isSectionHidden(section))
            continue;
        const int x = columnViewportPosition(section) + columnWidth(section) - 1;
        painter->drawLine(x, rowRect.top(), x, rowRect.bottom());
    }
    painter->restore();
}
