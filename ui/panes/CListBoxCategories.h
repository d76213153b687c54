#pragma once

#include "controls/CSystemImageList.h"

#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QStyledItemDelegate>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CategoryTable;
struct FileCategory;

namespace _category_list_box
{

// The record behind a row: its key and the numbers of its badge.
struct ListItemData {
    std::int32_t flags = 0;
    std::int32_t key = 0; // category index; -1 for a row that stands for no category; 0 in group rows
    std::int64_t reserved = 0;
    std::int32_t checked = 0; // the badge shows while this is above 0
    std::int32_t total = 0;
    std::int32_t groupOriginalChecked = 0;      // compact rows: the group's original is checked (red badge)
    std::int32_t categoryOriginalsChecked = 0;  // category rows: an original of the category is checked (red badge)
    std::int32_t image = 0;
    std::int32_t reserved2 = 0;
};

// One row: its text (title, line 2, line 3 and the weight marker, joined by line feeds), its record, and for
// group rows the file name as the exact bytes of the index, so that a name that does not decode still finds
// its group.
struct ListRow {
    std::string fileName;
    ListItemData record;
    bool hasRecord = true;

    // The text, fields joined by line feeds. A group row keeps its name's bytes and its second line and makes its
    // text when first asked: after a scan of a million files a category lists tens of thousands of groups, and
    // only the rows on screen are ever shown.
    const QString& Text() const
    {
        MakePendingText();
        return text;
    }
    void SetText(QString value)
    {
        text = std::move(value);
        textPending = false;
    }
    // A file name or an extension whose type chooses the icon.
    const QString& IconSource() const
    {
        MakePendingText();
        return iconSource;
    }
    void SetIconSource(QString value) { iconSource = std::move(value); }
    // Title from fileName's bytes, then "secondLine" on line 2 and an empty line 3, made on first use.
    void SetPendingFileText(QString secondLine)
    {
        pendingLine2 = std::move(secondLine);
        textPending = true;
    }

    // The row's record, made empty first when the row had none.
    ListItemData& Record()
    {
        if (!hasRecord) {
            record = ListItemData{};
            hasRecord = true;
        }
        return record;
    }

private:
    void MakePendingText() const;

    mutable QString text;
    mutable QString iconSource;
    mutable QString pendingLine2;
    mutable bool textPending = false;
};

enum class ListRole {
    RowText = Qt::UserRole + 1, // the stored text, fields joined by line feeds
    Key,                        // the record's key; invalid when the row has no record
    FileName,                   // QByteArray: the exact bytes of a group row's file name
    Checked,
    Total,
    GroupOriginalChecked,
    CategoryOriginalsChecked,
};

// The rows of one list. Icons are chosen when a row is shown, by name alone, so filling 100,000 rows asks the
// icon theme nothing.
class CategoryListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit CategoryListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int AppendRow(ListRow row);
    // New rows as a whole, in one reset.
    void ReplaceRows(std::vector<ListRow> rows);
    void RemoveRow(int row);
    void RemoveAllRows();
    void RowChanged(int row);
    void AllRowsChanged();

    const ListRow* Row(int row) const;
    ListRow* Row(int row);

private:
    std::vector<ListRow> rows;
};

// Paints the tall rows: icon column, a title, two grey lines, the badge and the focus frame.
class CategoryItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CategoryItemDelegate(class CListBoxCategories* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The badge's text for a record: " Selected: %d", or " Selected: %d/%d" in compact mode.
    static QString BadgeText(const ListItemData& record, bool compact);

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

    // The twelve categories, each with its name only; writes their names and icon extensions into the table.
    void FillCategories(CategoryTable& table);
    int AddCategoryItem(CategoryTable& table, int categoryIndex, const QString& title, const QString& iconExtension,
                        const QString& line2, const QString& line3);
    int AddItem(int key, const QString& title, const QString& iconExtension, const QString& line2,
                const QString& line3);
    int AddFileItem(std::string_view fileName, const QString& textA, const QString& textB, const QString& textC,
                    int checked, int total, int groupOriginalChecked, int categoryOriginalsChecked);
    int AddItemWithData(const QString& text, const QString& iconSource, int checked, int total,
                        int groupOriginalChecked, int categoryOriginalsChecked);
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
    // Group rows made in one go (a category with 100,000 groups fills in one reset).
    void ReplaceRows(std::vector<ListRow> rows);
    static ListRow MakeFileRow(std::string_view fileName, const QString& textA, const QString& textB,
                               const QString& textC, int checked, int total, int groupOriginalChecked,
                               int categoryOriginalsChecked);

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

    CategoryListModel* listModel() const { return rows; }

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
    CategoryListModel* rows;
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
