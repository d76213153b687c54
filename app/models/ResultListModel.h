#pragma once

#include "models/ResultListRow.h"

#include <QAbstractListModel>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class CategoryTable;
struct CategoryDuplicates;
struct FileCategory;
struct ScanIndex;

// The rows of a results list: the categories (category mode) or the groups of one category (compact mode). It
// fills itself from the index it is given; names stay the index's bytes and are decoded only when a row is shown.
// Icons are not its business: it names the file (or extension) whose type chooses a row's icon, and the view
// side turns that into the icon through the decoration source, so filling 100,000 rows asks the icon theme
// nothing and this model needs no GUI library.
class ResultListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Role {
        RowText = Qt::UserRole + 1, // the stored text, fields joined by line feeds
        Key,                        // the record's key; invalid when the row has no record
        FileName,                   // QByteArray: the exact bytes of a group row's file name
        Checked,
        Total,
        GroupOriginalChecked,
        CategoryOriginalsChecked,
        BadgeText, // " Selected: N" (" Selected: N/M" in compact mode); empty while nothing is checked
        IconKey,   // the file name whose type chooses the row's icon
        Warning,   // bool: the badge warns (red) because an original is checked
    };
    // Makes what Qt::DecorationRole returns from a row's icon key.
    using DecorationSource = std::function<QVariant(const QString& iconKey)>;

    explicit ResultListModel(QObject* parent = nullptr);

    void SetIndex(ScanIndex& scanIndex) { index_ = &scanIndex; }
    void SetDecorationSource(DecorationSource source) { decorationSource = std::move(source); }
    // Compact rows are group rows: their badge shows "checked/total" and warns for the group's own original.
    void SetCompact(bool on);
    bool IsCompact() const { return compact; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The twelve categories, each with its name only; writes their names and icon extensions into the index's
    // category table.
    void FillCategories();
    // The categories that have duplicates, or the one row "No Duplicate Files Found!", in one reset; false for
    // the latter.
    bool ShowCategoryTotals(const CategoryTable& table);
    bool ShowCategoryTotals();
    // The groups of a category as rows, in one reset, with their badges as the index holds them; what was
    // found, for the summary lines, or nothing when the category has no groups (the list is then empty).
    std::optional<CategoryDuplicates> ShowCategoryGroups(int category);

    int AppendRow(ResultListRow row);
    // A row of title, two more lines and the weight marker, with the icon of iconExtension.
    int AppendKeyedRow(int key, const QString& title, const QString& iconExtension, const QString& line2,
                       const QString& line3);
    // New rows as a whole, in one reset.
    void ReplaceRows(std::vector<ResultListRow> rows);
    void RemoveRow(int row);
    void RemoveAllRows();

    // Each returns -1 when there is no such row.
    int SetKey(int row, int key);
    int SetBadge(int row, int checked, int total, int groupOriginalChecked, int categoryOriginalsChecked);
    // A category row's lines and badge anew from its entry, as the figures stand after a deletion.
    int UpdateCategoryRow(int row, const FileCategory& entry, int checked);
    // A group row's line 2 and badge anew, keeping its name and key.
    int UpdateGroupRow(int row, const QString& line2, int checked, int total, int groupOriginalChecked,
                       int categoryOriginalsChecked);
    // Every badge back to nothing checked; keys stay.
    void ResetBadges();
    // Drops every row's record; callers empty the list right after.
    void DropRecords();

    const ResultListRow* Row(int row) const;
    // The first row whose key (category rows) or file name bytes (group rows) match; -1 when none does.
    int RowOfKey(int key) const;
    int RowOfGroup(std::string_view name) const;

    static ResultListRow MakeFileRow(std::string_view fileName, const QString& textA, const QString& textB,
                                     const QString& textC, int checked, int total, int groupOriginalChecked,
                                     int categoryOriginalsChecked);
    // The badge's text for a record: " Selected: %d", or " Selected: %d/%d" in compact mode.
    static QString BadgeText(const ResultListRow::Record& record, bool compact);
    // A row text's fields: a run of line feeds counts as one separator; the whole text is cut to 260 characters
    // and each field after the first to 255. Always at least four.
    static QStringList RowFields(const QString& text);

private:
    ResultListRow* MutableRow(int row);
    void RowChanged(int row);

    ScanIndex* index_ = nullptr;
    DecorationSource decorationSource;
    bool compact = false;
    std::vector<ResultListRow> rows;
};
