#pragma once

#include "results/CListBoxCategories.h"
#include "shell/CSearchLocations_LogicalDrives.h"

#include <QLatin1String>
#include <QString>
#include <QTreeWidget>

#include <string>

// What the window tests ask of the scan dialog's folder list and of the result lists.

// Every row of the scan dialog's folder list has finished ("COMPLETED"), and there is at least one.
inline bool RowsEnded(const QTreeWidget* list)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->text(CSearchLocations_LogicalDrives::StatusColumn) != QLatin1String("COMPLETED"))
            return false;
    }
    return list->topLevelItemCount() > 0;
}

// The row of the category list whose key is `key`; -1 when none.
inline int RowWithKey(const _category_list_box::CListBoxCategories* list, int key)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->ItemKey(row) == key)
            return row;
    }
    return -1;
}

// The row of the group list that shows the group named by these bytes; -1 when none.
inline int RowOfGroup(const _category_list_box::CListBoxCategories* list, const std::string& name)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->ItemFileName(row) == name)
            return row;
    }
    return -1;
}
