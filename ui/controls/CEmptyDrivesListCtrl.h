#pragma once

#include "controls/CEmptyListCtrl.h"

// The striped list of logical drives. Besides the row stripes, the "% Available" column is tinted by how much
// of the drive is still available, so that nearly full drives stand out.
class CEmptyDrivesListCtrl : public CEmptyListCtrl
{
    Q_OBJECT

public:
    // The column tinted by percentage.
    static constexpr int PercentageColumn = 5;
    // The whole available percentage of a row is kept as the item data of its first column.
    static constexpr int PercentageRole = Qt::UserRole;

    // Even rows light blue, odd rows the palette's 3D highlight colour.
    explicit CEmptyDrivesListCtrl(QWidget* parent = nullptr);

    // The tint for a whole available percentage; rowColour when the drive has plenty of room.
    static QColor PercentageColour(int percentage, const QColor& rowColour);

    QColor CellBackgroundColour(const QModelIndex& index) const override;
};
