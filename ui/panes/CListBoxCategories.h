#pragma once

#include "controls/CSystemImageList.h"
#include "models/ResultListModel.h"

#include <QColor>
#include <QListView>
#include <QStyledItemDelegate>

#include <cstdint>
#include <optional>
#include <string>

class CategoryTable;
struct CategoryDuplicates;
struct FileCategory;
struct ScanIndex;

namespace _category_list_box
{

using ListItemData = ResultListRow::Record;
using ListRole = ResultListModel::Role;

// Paints the tall rows: icon column, a title, two grey lines, the badge and the focus frame.
class CategoryItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CategoryItemDelegate(class CListBoxCategories* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a row's parts go: the title and the two grey lines (each as drawn, cut with an ellipsis where its
    // room ends), and the badge's text box and frame (empty without a badge).
    struct RowLayout {
        QRect lineRects[3];
        QString shownLines[3];
        QFont lineFonts[3];
        QRect strip;
        QRect badgeBox;
        QRect badgeFrame;
        QString badgeText;
    };
    RowLayout LayOutRow(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    CListBoxCategories* list;
};

// The list of tall rows with an icon and three lines of text, used as the category list (category mode) and
// as the duplicates pane's group list (compact mode). A selection made with the mouse or the keyboard is
// reported through SelectionReported; selections made by the program are not.
class CListBoxCategories : public QListView
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 52;

    explicit CListBoxCategories(QWidget* parent = nullptr);
    ~CListBoxCategories() override;

    // The index the list fills from; the category list needs it before SetupList fills the categories.
    void SetIndex(ScanIndex& index) { rows->SetIndex(index); }

    bool SetupList(const QColor& selectionBackground, const QColor& selectionText, bool fillCategories,
                   bool compact);
    void SetCategoryMode(bool on) { categoryMode = on; }
    bool IsCategoryMode() const { return categoryMode; }
    bool IsCompact() const { return compactMode; }
    void SetCompact(bool on);
    void SetFontSizeReduction(int reduction);
    int FontSizeReduction() const { return fontSizeReduction; }
    void SetSelectionColours(const QColor& background, const QColor& text);
    QColor SelectionBackground() const { return selectionBackground; }
    QColor SelectionText() const { return selectionText; }
    QSize IconSize() const;

    int AddItem(int key, const QString& title, const QString& iconExtension, const QString& line2,
                const QString& line3);
    int SetItemKey(int row, int key);
    int SetItemSelection(int row, int checked, int total, int groupOriginalChecked, int categoryOriginalsChecked);
    // A category row's lines and badge anew from its entry, as the figures stand after a deletion; -1 for no row.
    int UpdateCategoryItem(int row, const FileCategory& entry, int checked);
    // A group row's line 2 and badge anew, keeping its name and key; -1 for no row.
    int UpdateFileItem(int row, const QString& textA, int checked, int total, int groupOriginalChecked,
                       int categoryOriginalsChecked);
    void ResetSelections();
    // Refills the list with the categories that have duplicates, or the one row "No Duplicate Files Found!".
    void ShowCategoryTotals(const CategoryTable& table);
    // Drops every row's record; callers empty the list right after.
    void FreeItemData();
    void RemoveAllRows();
    void RemoveRow(int row);
    // The groups of a category from the index, in one reset; what was found, for the summary lines.
    std::optional<CategoryDuplicates> ShowCategoryGroups(int category);

    int count() const;
    // -1 when no row is selected.
    int CurrentSelection() const;
    // Selects a row without reporting it, as the program's own selections are not reports; -1 clears.
    void SetCurrentSelection(int row);
    // The key of a row: -1 when it has no record (or does not exist).
    int ItemKey(int row) const;
    const ListItemData* ItemData(int row) const;
    QString ItemText(int row) const;
    // The exact bytes of a group row's file name; empty for other rows.
    std::string ItemFileName(int row) const;

    ResultListModel* listModel() const { return rows; }

signals:
    // A selection made by the user: the row newly selected.
    void SelectionReported(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    friend class CategoryItemDelegate;
    void RowSelectedByUser(int row);
    // After the rows or the selection changed under the user, no later report is taken for a repeat.
    void ForgetLastReport();

    CSystemImageList systemImageList;
    ResultListModel* rows;
    int fontSizeReduction = 0;
    bool categoryMode = false;
    bool compactMode = false;
    // Cursor position (x low 16 bits, y high 16 bits) and row of the last report passed on; -1 when none.
    qint64 lastNotificationPosition = 0;
    int lastNotificationRow = -1;
    int userInputDepth = 0;
    QColor selectionBackground{156, 156, 156};
    QColor selectionText{255, 255, 255};
};

} // namespace _category_list_box

using _category_list_box::CListBoxCategories;
