/*
 * Tints the percentage cell of each drive row by thresholds on the value stored in column 0, and
 * leaves the other cells in the row stripe.
 */
#include "controls/CEmptyDrivesListCtrl.h"

CEmptyDrivesListCtrl::CEmptyDrivesListCtrl(QWidget* parent)
    : CEmptyListCtrl(QColor(241, 244, 254), QColor(255, 255, 255), parent)
{
    SetRowColours(QColor(241, 244, 254), palette().color(QPalette::Light));
}

QColor CEmptyDrivesListCtrl::PercentageColour(int percentage, const QColor& rowColour)
{
    // The bands are half-open: 34 gets the fourth tint, 35 the fifth, and 81 or more keeps the row
    // colour; a missing value reads as 0 and gets the first tint.
    if (percentage < 1)
        return QColor(241, 240, 239);
    if (percentage < 10)
        return QColor(254, 240, 245);
    if (percentage < 20)
        return QColor(255, 255, 229);
    if (percentage < 35)
        return QColor(216, 223, 245);
    if (percentage < 81)
        return QColor(230, 251, 236);
    return rowColour;
}

QColor CEmptyDrivesListCtrl::CellBackgroundColour(const QModelIndex& index) const
{
    const QColor rowColour = RowColour(index);
    if (index.column() != PercentageColumn)
        return rowColour;
    // A row without item data counts as 0 %.
    const int percentage = index.siblingAtColumn(0).data(PercentageRole).toInt();
    return PercentageColour(percentage, rowColour);
}
