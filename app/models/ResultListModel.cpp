/*
 * Backs the results list, a flat list of ResultListRow items that shows either the category totals
 * or the groups of one category. A row's text holds a title, two detail lines and a weight marker,
 * split by newlines. Its record holds a key and the counts drawn as the selection badge. data()
 * derives the display, badge, warning and icon values from these. ShowCategoryTotals and
 * ShowCategoryGroups rebuild the list from the ScanIndex with one reset, while the Set and Update
 * methods patch single rows and emit dataChanged for them. Compact mode changes the badge to
 * checked/total and the warning to the group's own original.
 */
#include "models/ResultListModel.h"

#include "models/DisplayText.h"
#include "report/CategorySummary.h"
#include "report/Format.h"
#include "scan/CategoryTable.h"
#include "scan/GroupIndex.h"

#include <QStringBuilder>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <utility>

namespace
{

struct CategoryName {
    const char* name;
    const char* iconExtension;
};

// One entry for each used category, in category index order; the extension picks the icon of a
// file of that type.
constexpr CategoryName CategoryNames[UsedCategoryCount] = {
    {"Archives", ".zip"},     {"Applications", ".exe"},     {"Graphics", ".jpg"},      {"Music", ".mp3"},
    {"Movies", ".avi"},       {"Programming", ".cpp"},      {"Office Documents", ".docx"},
    {"Old Documents", ".rtf"}, {"Registry", ".reg"},        {"Web", ".html"},           {"Databases", ".mdb"},
    {"Other", ".xxx"},
};

// Title, line 2, line 3 and the weight marker; an empty line is kept as one blank so the marker stays fourth.
QString WeightedRowText(const QString& title, const QString& line2, const QString& line3)
{
    // Example: "Music" with both lines empty gives "Music\n \n \n1". RowFields skips empty parts,
    // so without the blanks the marker would move up to field 2.
    const QString blank = QStringLiteral(" ");
    return title + QLatin1Char('\n') + (line2.isEmpty() ? blank : line2) + QLatin1Char('\n')
           + (line3.isEmpty() ? blank : line3) + QLatin1String("\n1");
}

// Lines 2 and 3 of a category row: its duplicates and their bytes.
std::pair<QString, QString> CategoryLines(const FileCategory& entry)
{
    // A negative duplicate count shows as 0.
    return {QStringLiteral("Duplicates: ")
                + QString::fromStdString(FormatNumber(static_cast<std::uint64_t>(std::max(entry.duplicateCount, 0)))),
            QStringLiteral("Duplicates Size: ") + QString::fromStdString(FormatSize(entry.duplicateSize))};
}

// An extension alone (".zip") would name a hidden file without one; the type is that of a file bearing it.
QString IconKeyOf(const ResultListRow& row)
{
    const QString& source = row.IconSource();
    // Example: ".zip" becomes "file.zip", and a name such as "a.txt" passes unchanged.
    return source.startsWith(QLatin1Char('.')) ? QStringLiteral("file") + source : source;
}

} // namespace

ResultListModel::ResultListModel(QObject* parent) : QAbstractListModel(parent) {}

void ResultListModel::SetCompact(bool on)
{
    if (compact == on)
        return;
    compact = on;
    // Only the badge and the warning depend on compact mode, so only those roles are reported, for
    // every row.
    if (!rows.empty())
        emit dataChanged(index(0), index(static_cast<int>(rows.size()) - 1),
                         {static_cast<int>(Role::BadgeText), static_cast<int>(Role::Warning)});
}

int ResultListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const
{
    const ResultListRow* row = Row(index.row());
    if (row == nullptr || index.column() != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        // Screen readers and copying get the visible lines, without the weight marker.
        const QStringList fields = RowFields(row->Text());
        QStringList lines;
        // Only the first three fields can be shown, since the fourth is the marker. Blank fields,
        // such as the " " placeholders, are dropped.
        for (int i = 0; i < 3; ++i) {
            if (!fields[i].trimmed().isEmpty())
                lines << fields[i];
        }
        // The badge is only drawn, so a screen reader hears it as part of the row.
        if (role == Qt::AccessibleTextRole && row->hasRecord && row->record.checked > 0)
            lines << BadgeText(row->record, false).trimmed();
        return lines.join(QLatin1String(", "));
    }
    case Qt::DecorationRole:
        return decorationSource ? decorationSource(IconKeyOf(*row)) : QVariant();
    case static_cast<int>(Role::RowText):
        return row->Text();
    case static_cast<int>(Role::Key):
        // A row without a record gives no key, and RowOfKey skips it too.
        return row->hasRecord ? QVariant(row->record.key) : QVariant();
    case static_cast<int>(Role::FileName):
        return QByteArray(row->fileName.data(), static_cast<qsizetype>(row->fileName.size()));
    case static_cast<int>(Role::Checked):
        return row->record.checked;
    case static_cast<int>(Role::Total):
        return row->record.total;
    case static_cast<int>(Role::GroupOriginalChecked):
        return row->record.groupOriginalChecked;
    case static_cast<int>(Role::CategoryOriginalsChecked):
        return row->record.categoryOriginalsChecked;
    case static_cast<int>(Role::BadgeText):
        return row->hasRecord && row->record.checked > 0 ? BadgeText(row->record, compact) : QString();
    case static_cast<int>(Role::IconKey):
        return IconKeyOf(*row);
    case static_cast<int>(Role::Warning):
        // In compact mode the warning shows when the group's own original is checked; otherwise it
        // shows when any original in the category is checked.
        return row->hasRecord
               && (compact ? row->record.groupOriginalChecked > 0 : row->record.categoryOriginalsChecked > 0);
    default:
        return {};
    }
}

void ResultListModel::FillCategories()
{
    // Without an index the rows are still appended, but the category table is left as it is.
    for (int i = 0; i < UsedCategoryCount; ++i) {
        const QString title = QString::fromLatin1(CategoryNames[i].name);
        const QString iconExtension = QString::fromLatin1(CategoryNames[i].iconExtension);
        if (index_ != nullptr) {
            FileCategory& entry = index_->categories[i];
            entry.name = CategoryNames[i].name;
            entry.iconExtension = CategoryNames[i].iconExtension;
            entry.index = i;
            entry.checkedCount = 0;
        }
        // Each row is appended with its own insertion and keyed by its category index.
        AppendKeyedRow(i, title, iconExtension, QString(), QString());
    }
}

bool ResultListModel::ShowCategoryTotals(const CategoryTable& table)
{
    std::vector<ResultListRow> fresh;
    std::int64_t sum = 0;
    const auto keyed = [&fresh](int key, const QString& title, const QString& iconExtension, const QString& line2,
                                const QString& line3) {
        ResultListRow row;
        row.SetText(WeightedRowText(title, line2, line3));
        row.SetIconSource(iconExtension);
        row.record.key = key;
        fresh.push_back(std::move(row));
    };
    // Categories without duplicates get no row, so a row's number need not match its category; the
    // key holds the category index.
    for (int i = 0; i < CategoryTableSize; ++i) {
        const FileCategory& entry = table[i];
        if (entry.duplicateCount == 0)
            continue;
        sum += entry.duplicateCount;
        const auto [line2, line3] = CategoryLines(entry);
        keyed(entry.index, QString::fromStdString(entry.name), QString::fromStdString(entry.iconExtension), line2,
              line3);
    }
    // When nothing was found, a single row keyed -1 says so, and the call returns false.
    if (sum < 1)
        keyed(-1, QStringLiteral("No Duplicate Files Found!"), QStringLiteral(".tmp"), QString(), QString());
    // One reset replaces the whole list, instead of one insertion for each row.
    ReplaceRows(std::move(fresh));
    return sum >= 1;
}

bool ResultListModel::ShowCategoryTotals()
{
    return index_ != nullptr && ShowCategoryTotals(index_->categories);
}

std::optional<CategoryDuplicates> ResultListModel::ShowCategoryGroups(int category)
{
    // A bad category or a missing index empties the list, so rows of the previous category never
    // stay behind.
    if (index_ == nullptr || category < 0 || category >= CategoryTableSize) {
        RemoveAllRows();
        return std::nullopt;
    }
    std::optional<CategoryDuplicates> found =
        CollectCategoryDuplicates(index_->groups, index_->categories, category);
    if (!found) {
        RemoveAllRows();
        return found;
    }
    // Every group row carries the same category-wide count of checked originals.
    const std::int32_t categoryOriginals = index_->categories[category].checkedOriginals;
    std::vector<ResultListRow> fresh;
    fresh.reserve(found->rows.size());
    const std::vector<const DuplicateGroup*>& groups = found->rows;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // The groups and their names lie all over memory: fetching the groups 16 places ahead and their names 8
        // places ahead, from groups fetched by then, overlaps the waits for them.
        constexpr std::size_t GroupAhead = 16;
        constexpr std::size_t NameAhead = 8;
        if (i + GroupAhead < groups.size())
            PrefetchGroupRecord(groups[i + GroupAhead]);
        if (i + NameAhead < groups.size())
            __builtin_prefetch(groups[i + NameAhead]->key.data());
        const DuplicateGroup* group = groups[i];
        // What is left of the group: its files not deleted, its duplicates among them. The row is what MakeFileRow
        // makes of the name and "+N duplicates", built in place with its text left for when it is shown.
        const GroupFigures figures = ComputeGroupFigures(*group);
        ResultListRow& row = fresh.emplace_back();
        row.fileName.assign(group->key);
        row.SetPendingDuplicatesText(figures.duplicates);
        // checked is the group's count of marks. total is the members still there, capped at the
        // largest int32 value.
        row.record.checked = group->checkedCount;
        row.record.total =
            static_cast<int>(std::min<std::int64_t>(figures.members, std::numeric_limits<std::int32_t>::max()));
        row.record.groupOriginalChecked = group->originalChecked;
        row.record.categoryOriginalsChecked = categoryOriginals;
    }
    ReplaceRows(std::move(fresh));
    return found;
}

int ResultListModel::AppendRow(ResultListRow row)
{
    const int at = static_cast<int>(rows.size());
    beginInsertRows(QModelIndex(), at, at);
    rows.push_back(std::move(row));
    endInsertRows();
    // The new row's number.
    return at;
}

int ResultListModel::AppendKeyedRow(int key, const QString& title, const QString& iconExtension,
                                    const QString& line2, const QString& line3)
{
    ResultListRow row;
    row.SetText(WeightedRowText(title, line2, line3));
    row.SetIconSource(iconExtension);
    row.record.key = key;
    return AppendRow(std::move(row));
}

void ResultListModel::ReplaceRows(std::vector<ResultListRow> newRows)
{
    beginResetModel();
    rows = std::move(newRows);
    endResetModel();
}

void ResultListModel::RemoveRow(int row)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    rows.erase(rows.begin() + row);
    endRemoveRows();
}

void ResultListModel::RemoveAllRows()
{
    beginResetModel();
    // Give the memory back: a category of 100,000 groups should not keep its rows' worth after a switch.
    std::vector<ResultListRow>().swap(rows);
    endResetModel();
}

int ResultListModel::SetKey(int row, int key)
{
    ResultListRow* item = MutableRow(row);
    if (item == nullptr)
        return -1;
    item->MutableRecord().key = key;
    RowChanged(row);
    return 0;
}

int ResultListModel::SetBadge(int row, int checked, int total, int groupOriginalChecked, int categoryOriginalsChecked)
{
    ResultListRow* item = MutableRow(row);
    if (item == nullptr)
        return -1;
    ResultListRow::Record& record = item->MutableRecord();
    // flags and reserved are cleared on every badge write, along with the four counts.
    record.flags = 0;
    record.reserved = 0;
    record.checked = checked;
    record.total = total;
    record.groupOriginalChecked = groupOriginalChecked;
    record.categoryOriginalsChecked = categoryOriginalsChecked;
    RowChanged(row);
    return 0;
}

int ResultListModel::UpdateCategoryRow(int row, const FileCategory& entry, int checked)
{
    ResultListRow* item = MutableRow(row);
    if (item == nullptr)
        return -1;
    const auto [line2, line3] = CategoryLines(entry);
    item->SetText(WeightedRowText(QString::fromStdString(entry.name), line2, line3));
    item->MutableRecord().checked = checked;
    RowChanged(row);
    return 0;
}

int ResultListModel::UpdateGroupRow(int row, const QString& line2, int checked, int total, int groupOriginalChecked,
                                    int categoryOriginalsChecked)
{
    ResultListRow* item = MutableRow(row);
    if (item == nullptr)
        return -1;
    // The row is rebuilt from its file name; with only line2 given, MakeFileRow leaves its text
    // pending.
    ResultListRow fresh = MakeFileRow(item->fileName, line2, QString(), QString(), checked, total,
                                      groupOriginalChecked, categoryOriginalsChecked);
    // The key and image of the old record are kept, or become 0 when the old row had no record.
    fresh.record.key = item->hasRecord ? item->record.key : 0;
    fresh.record.image = item->hasRecord ? item->record.image : 0;
    *item = std::move(fresh);
    RowChanged(row);
    return 0;
}

void ResultListModel::ResetBadges()
{
    for (ResultListRow& row : rows) {
        ResultListRow::Record& record = row.MutableRecord();
        record.flags = 0;
        record.reserved = 0;
        record.checked = 0;
        record.total = 0;
        record.groupOriginalChecked = 0;
        record.categoryOriginalsChecked = 0;
    }
    // Every row is reported, with no roles named.
    if (!rows.empty())
        emit dataChanged(index(0), index(static_cast<int>(rows.size()) - 1));
}

void ResultListModel::DropRecords()
{
    // Only the flag is cleared: the record's values stay, but the Key, BadgeText and Warning roles
    // then report nothing.
    for (ResultListRow& row : rows)
        row.hasRecord = false;
}

const ResultListRow* ResultListModel::Row(int row) const
{
    return row >= 0 && row < static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(row)] : nullptr;
}

ResultListRow* ResultListModel::MutableRow(int row)
{
    return row >= 0 && row < static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(row)] : nullptr;
}

int ResultListModel::RowOfKey(int key) const
{
    // A linear scan; -1 when no row with a record has that key.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].hasRecord && rows[i].record.key == key)
            return static_cast<int>(i);
    }
    return -1;
}

int ResultListModel::RowOfGroup(std::string_view name) const
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Compares the group's raw name bytes, not the display text; the first match wins, and -1
        // means none.
        if (rows[i].fileName == name)
            return static_cast<int>(i);
    }
    return -1;
}

void ResultListModel::RowChanged(int row)
{
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

ResultListRow ResultListModel::MakeFileRow(std::string_view fileName, const QString& textA, const QString& textB,
                                           const QString& textC, int checked, int total, int groupOriginalChecked,
                                           int categoryOriginalsChecked)
{
    ResultListRow row;
    row.fileName.assign(fileName);
    // With only textA the text is left for later. Otherwise the title is decoded now, and the text
    // becomes "title\ntextA textB\ntextC".
    if (textB.isEmpty() && textC.isEmpty()) {
        row.SetPendingFileText(textA);
    } else {
        const QString title = DisplayFileName(fileName);
        row.SetText(title % QLatin1Char('\n') % textA % QLatin1Char(' ') % textB % QLatin1Char('\n') % textC);
        // The decoded name is the icon source, so the icon follows the file's own name.
        row.SetIconSource(title);
    }
    row.record.checked = checked;
    row.record.total = total;
    row.record.groupOriginalChecked = groupOriginalChecked;
    row.record.categoryOriginalsChecked = categoryOriginalsChecked;
    return row;
}

QString ResultListModel::BadgeText(const ResultListRow::Record& record, bool compact)
{
    // Example: checked 3 of total 10 gives " Selected: 3/10" in compact mode and " Selected: 3"
    // otherwise.
    QString text = compact ? QStringLiteral(" Selected: %1/%2").arg(record.checked).arg(record.total)
                           : QStringLiteral(" Selected: %1").arg(record.checked);
    text.truncate(63);
    return text;
}

QStringList ResultListModel::RowFields(const QString& text)
{
    // Only the first 260 characters are split, each line after the title is cut to 255, and
    // missing fields are padded, so callers can always read fields 0 to 3.
    QStringList fields = text.left(260).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < fields.size(); ++i)
        fields[i].truncate(255);
    while (fields.size() < 4)
        fields << QString();
    return fields;
}
