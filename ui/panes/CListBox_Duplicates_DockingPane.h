#pragma once

#include "panes/CListBoxCategories.h"

#include "report/CategorySummary.h"

#include <QWidget>

#include <optional>
#include <string>

struct ScanIndex;

// The body of the "Duplicate Files" pane: the group list of the selected category, one row per group with
// duplicates, inside a 1-pixel frame. It tells what it shows through signals; the window routes them to the
// status bar, the output pane, the members view and the properties pane.
class CListBox_Duplicates_DockingPane : public QWidget
{
    Q_OBJECT

public:
    // The index whose groups the pane lists; it outlives the pane.
    explicit CListBox_Duplicates_DockingPane(ScanIndex& index, QWidget* parent = nullptr);

    CListBoxCategories* groupList() const { return list; }

    // Fills the group list with the category's groups that have duplicates (key order), stores the category's
    // totals and reports its summary line (CategorySummaryShown). -1 for a negative index; 0 otherwise (an index
    // of 128 or more changes nothing).
    int ShowCategoryDuplicates(int categoryIndex);
    // The figures of the category the list was last filled with, as that fill counted them; nothing when the
    // last fill found no category.
    const std::optional<CategoryFigures>& ShownCategoryFigures() const { return shownFigures; }
    // Reports the selected row's group (GroupChosen) when it is in the index and belongs to the category. 0 when
    // a selected row was found, -1 otherwise.
    int ShowSelectedGroup(int categoryIndex);
    // The exact bytes of the selected row's file name; empty when no row is selected.
    std::string GetSelectedGroupName() const;

public slots:
    void OnLookChanged(const QColor& selectionText, const QColor& selectionBack);

signals:
    void ContextMenuRequested(const QPoint& screenPoint);
    // A category's groups were listed: the status bar's line (with the space to free) and the summary line.
    void CategorySummaryShown(const QString& statusLine, const QString& summaryLine);
    // The selected row's group is to be shown; its name as the exact bytes of the file name.
    void GroupChosen(const QByteArray& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ScanIndex& scanIndex;
    CListBoxCategories* list;
    std::optional<CategoryFigures> shownFigures;
};
