/*
 * Presents one duplicate group's members as a two-level tree: the top-level rows are the non-empty
 * row groups, in Original then Duplicates order, and each child row is a MemberRow. An index's
 * internal id gives its level: 0 for a top-level row, or the RowGroup value plus one for a member
 * row, so parent() and Member() find the row group without stored pointers. Check marks are not
 * held in the rows. They are read from and written to the ScanIndex by the group's name and the
 * member's position. WriteCheck keeps the group and category counters in step, and
 * MemberCheckChanged repaints the row. SetRows and Clear reset the whole model.
 */
#include "models/MemberListModel.h"

#include "models/DisplayText.h"
#include "report/Format.h"
#include "scan/CategoryTable.h"
#include "scan/GroupIndex.h"

#include <algorithm>
#include <utility>

namespace
{

// Internal id of top-level rows; member rows use the RowGroup value plus one, so a member row's id
// is never 0.
constexpr quintptr TopLevel = 0;

// In the order of the Column enum, one heading for each column below ColumnCount.
const char* const Headings[MemberListModel::ColumnCount] = {
    "#", "File Name", "Path", "Size", "Modified", "Accessed", "Created", "State", "Description", "Content"};

} // namespace

MemberListModel::MemberListModel(QObject* parent) : QAbstractItemModel(parent) {}

// Worked out again on every call, so a top-level row number depends on which vectors hold rows:
// with no original rows, Duplicates is row 0.
std::vector<MemberListModel::RowGroup> MemberListModel::PresentGroups() const
{
    std::vector<RowGroup> groups;
    if (!originals.empty())
        groups.push_back(RowGroup::Original);
    if (!duplicates.empty())
        groups.push_back(RowGroup::Duplicates);
    return groups;
}

const std::vector<MemberListModel::MemberRow>& MemberListModel::RowsOf(RowGroup group) const
{
    return group == RowGroup::Original ? originals : duplicates;
}

std::vector<MemberListModel::MemberRow>& MemberListModel::RowsOf(RowGroup group)
{
    return group == RowGroup::Original ? originals : duplicates;
}

QModelIndex MemberListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0)
        return {};
    if (!parent.isValid()) {
        if (row >= static_cast<int>(PresentGroups().size()))
            return {};
        return createIndex(row, column, TopLevel);
    }
    // Member rows have no children, so a parent that is not top level gives no index.
    if (parent.internalId() != TopLevel)
        return {};
    const RowGroup group = PresentGroups()[static_cast<std::size_t>(parent.row())];
    if (row >= static_cast<int>(RowsOf(group).size()))
        return {};
    // Example: a duplicate at row 3 gets internal id 2 (Duplicates is 1), whatever the top-level
    // row number of its group is.
    return createIndex(row, column, static_cast<quintptr>(group) + 1);
}

QModelIndex MemberListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == TopLevel)
        return {};
    // Id 1 means Original and id 2 means Duplicates; the loop then finds that group's current
    // top-level row number.
    const auto group = static_cast<RowGroup>(child.internalId() - 1);
    const std::vector<RowGroup> groups = PresentGroups();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i] == group)
            return createIndex(static_cast<int>(i), 0, TopLevel);
    }
    return {};
}

int MemberListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(PresentGroups().size());
    // Only column 0 of a top-level row has children.
    if (parent.internalId() != TopLevel || parent.column() != 0)
        return 0;
    const std::vector<RowGroup> groups = PresentGroups();
    if (parent.row() >= static_cast<int>(groups.size()))
        return 0;
    return static_cast<int>(RowsOf(groups[static_cast<std::size_t>(parent.row())]).size());
}

int MemberListModel::columnCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return ColumnCount;
}

const MemberListModel::MemberRow* MemberListModel::Member(const QModelIndex& index) const
{
    // Indexes of another model are refused, because their internal ids mean nothing here.
    if (!index.isValid() || index.internalId() == TopLevel || index.model() != this)
        return nullptr;
    const std::vector<MemberRow>& rows = RowsOf(static_cast<RowGroup>(index.internalId() - 1));
    return index.row() < static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(index.row())] : nullptr;
}

// Read through the index each time, so a mark written elsewhere shows on the next repaint. Without
// an index, or when the group or position is gone, the box reads unchecked.
bool MemberListModel::MemberChecked(const MemberRow& row) const
{
    if (index_ == nullptr)
        return false;
    const DuplicateGroup* group = index_->groups.Find(name);
    if (group == nullptr || row.position < 0 || static_cast<std::size_t>(row.position) >= group->members.size())
        return false;
    return group->members[static_cast<std::size_t>(row.position)].IsChecked();
}

QVariant MemberListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == TopLevel) {
        // A top-level row shows only its row group's title, in column 0.
        if (index.column() != 0 || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        const RowGroup group = PresentGroups()[static_cast<std::size_t>(index.row())];
        return group == RowGroup::Original ? tr("Original") : tr("Duplicates");
    }
    const MemberRow* row = Member(index);
    if (row == nullptr)
        return {};
    const bool original = index.internalId() - 1 == static_cast<quintptr>(RowGroup::Original);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case Number:
            return QString::number(row->position);
        case FileName:
            return displayName;
        case Path:
            return DisplayFileName(row->folder);
        case Size:
            // Rows whose file could not be read show "N/A" in the size and time columns.
            return row->exists ? QString::fromStdString(FormatNumber(row->size)) : QStringLiteral("N/A");
        case Modified:
            return row->exists ? QString::fromStdString(FormatFileTime(row->modified)) : QStringLiteral("N/A");
        case Accessed:
            return row->exists ? QString::fromStdString(FormatFileTime(row->accessed)) : QStringLiteral("N/A");
        case Created:
            return row->exists ? QString::fromStdString(FormatFileTime(row->created)) : QStringLiteral("N/A");
        case State:
            return row->exists ? QStringLiteral("File exists") : QStringLiteral("Unable to locate file!");
        case Description:
            // A missing file shows the system's reason, ahead of the Original, changed and link
            // labels.
            if (!row->exists)
                return row->reason;
            if (original)
                return QStringLiteral("Original");
            // A deletion refuses such a file: scanning again shows what it is now.
            if (row->changed)
                return QStringLiteral("Changed since the scan");
            return row->isLink ? QStringLiteral("Link") : QStringLiteral("Duplicate");
        case Content:
            // The original's Content cell stays empty, since the duplicates' content is compared
            // with it.
            return original ? QString() : QString::fromLatin1(ContentStateText(row->content));
        default:
            return {};
        }
    case Qt::DecorationRole:
        return index.column() == Number ? rowIcon : QVariant();
    case Qt::CheckStateRole:
        if (index.column() != Number)
            return {};
        return MemberChecked(*row) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        switch (index.column()) {
        case Size:
        case Modified:
        case Accessed:
        case Created:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        case State:
            return QVariant(Qt::AlignHCenter | Qt::AlignVCenter);
        default:
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        }
    // These roles give the view the member's position and its full path as raw bytes, apart from
    // the display text.
    case static_cast<int>(Role::MemberPosition):
        return row->position;
    case static_cast<int>(Role::FullPath): {
        if (row->folder.empty())
            return {};
        std::string path = row->folder;
        // The folder key may or may not end in a slash: folder "/" with name "a" gives "/a", and
        // folder "/home" gives "/home/a".
        if (path.empty() || path.back() != '/')
            path += '/';
        path += name;
        return QByteArray(path.data(), static_cast<qsizetype>(path.size()));
    }
    default:
        return {};
    }
}

bool MemberListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const MemberRow* row = Member(index);
    if (row == nullptr || role != Qt::CheckStateRole || index.column() != Number)
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    // Setting a box to the state it already has writes nothing and returns false, so checkChanged
    // fires only on a real toggle.
    if (checked == MemberChecked(*row))
        return false;
    const std::int32_t position = row->position;
    // The name is the listed group's, so WriteCheck also repaints the row; the callback runs only
    // after the index holds the new mark.
    WriteCheck(name, position, checked);
    if (checkChanged)
        checkChanged(position, checked);
    return true;
}

Qt::ItemFlags MemberListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Top-level rows are enabled, but they cannot be selected or checked.
    if (index.internalId() == TopLevel)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == Number)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant MemberListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(Headings[section]);
    if (role == Qt::TextAlignmentRole) {
        // Size through Created are neighbours in Column, so one range test gives the same
        // right-aligned cells as data().
        if (section >= Size && section <= Created)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (section == State)
            return QVariant(Qt::AlignHCenter | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

void MemberListModel::SetRows(const std::string& groupName, std::vector<MemberRow> originalRows,
                              std::vector<MemberRow> duplicateRows)
{
    beginResetModel();
    name = groupName;
    displayName = DisplayFileName(groupName);
    // All rows bear the same name, so one look-up gives every row's icon.
    rowIcon = decorationSource ? decorationSource(displayName) : QVariant();
    originals = std::move(originalRows);
    duplicates = std::move(duplicateRows);
    endResetModel();
}

void MemberListModel::Clear()
{
    beginResetModel();
    name.clear();
    displayName.clear();
    // Swapping with empty vectors gives their memory back, not just their elements.
    std::vector<MemberRow>().swap(originals);
    std::vector<MemberRow>().swap(duplicates);
    endResetModel();
}

bool MemberListModel::RemoveMemberRow(const QModelIndex& index)
{
    if (Member(index) == nullptr)
        return false;
    const auto group = static_cast<RowGroup>(index.internalId() - 1);
    std::vector<MemberRow>& rows = RowsOf(group);
    // Removing the only row of a row group removes its top-level row instead, since PresentGroups
    // drops the group once its vector is empty.
    if (rows.size() == 1) {
        // The row group goes with its last row.
        const QModelIndex groupRow = index.parent();
        beginRemoveRows(QModelIndex(), groupRow.row(), groupRow.row());
        rows.clear();
        endRemoveRows();
        return true;
    }
    // Removing one of several rows keeps the group; later rows move up and keep their ascending
    // position order.
    beginRemoveRows(index.parent(), index.row(), index.row());
    rows.erase(rows.begin() + index.row());
    endRemoveRows();
    return true;
}

bool MemberListModel::WriteCheck(const std::string& groupName, std::int32_t position, bool checked)
{
    if (index_ == nullptr)
        return false;
    DuplicateGroup* group = index_->groups.Find(groupName);
    if (group == nullptr || position < 0 || static_cast<std::size_t>(position) >= group->members.size())
        return false;
    // Unchecking is refused before the mark is touched when the group's counter is not above zero.
    if (!checked && group->checkedCount <= 0)
        return false;
    GroupMember& member = group->members[static_cast<std::size_t>(position)];
    const bool wasChecked = member.IsChecked();
    const bool isOriginal = position == group->originalIndex;
    // A category outside the table leaves the category counters alone.
    const bool hasCategory = group->category >= 0 && group->category < CategoryTableSize;
    // The mark is always written, but the counters change only on a real transition, so writing
    // the same state twice counts once.
    member.SetChecked(checked);
    if (checked && !wasChecked) {
        // The counters follow the marks, and never count more checked members than the group has.
        if (static_cast<std::size_t>(group->checkedCount) < group->members.size()) {
            ++group->checkedCount;
            if (isOriginal)
                ++group->originalChecked;
        }
        if (hasCategory) {
            FileCategory& category = index_->categories[group->category];
            ++category.checkedCount;
            if (isOriginal)
                ++category.checkedOriginals;
        }
    } else if (!checked && wasChecked) {
        // The earlier test refused this call when the group's count was not above zero, so this
        // decrement cannot go below zero.
        --group->checkedCount;
        // The other decrements stop at zero, so these counters never go negative.
        if (group->originalChecked > 0 && isOriginal)
            --group->originalChecked;
        if (hasCategory) {
            FileCategory& category = index_->categories[group->category];
            if (category.checkedCount > 0)
                --category.checkedCount;
            if (category.checkedOriginals > 0 && isOriginal)
                --category.checkedOriginals;
        }
    }
    // Only the listed group has rows to repaint; a write for any other group updates the index
    // alone.
    if (groupName == name)
        MemberCheckChanged(position);
    return true;
}

void MemberListModel::MemberCheckChanged(std::int32_t position)
{
    // Rows stay in ascending position order, so a group of 50,000 rows finds one in a few steps.
    for (const RowGroup group : PresentGroups()) {
        const std::vector<MemberRow>& rows = RowsOf(group);
        // lower_bound needs the rows sorted by ascending position; a position found in neither
        // vector emits nothing.
        const auto found = std::lower_bound(rows.begin(), rows.end(), position,
                                            [](const MemberRow& row, std::int32_t at) { return row.position < at; });
        if (found != rows.end() && found->position == position) {
            const int i = static_cast<int>(found - rows.begin());
            // The range spans every column of that row, but only CheckStateRole is reported as
            // changed.
            emit dataChanged(createIndex(i, 0, static_cast<quintptr>(group) + 1),
                             createIndex(i, ColumnCount - 1, static_cast<quintptr>(group) + 1), {Qt::CheckStateRole});
            return;
        }
    }
}

void MemberListModel::RefreshContent(
    const std::function<ContentState(const std::string&, const std::string&)>& contentOf)
{
    // There must be an original to compare with and at least one duplicate; the original's path is
    // built from the first original row.
    if (originals.empty() || duplicates.empty() || !contentOf)
        return;
    std::string originalPath = originals.front().folder;
    if (originalPath.empty() || originalPath.back() != '/')
        originalPath += '/';
    originalPath += name;
    std::string path;
    // Internal id of the Duplicates rows, used to build each changed cell's index.
    constexpr auto group = static_cast<quintptr>(RowGroup::Duplicates) + 1;
    for (std::size_t i = 0; i < duplicates.size(); ++i) {
        MemberRow& row = duplicates[i];
        path = row.folder;
        if (path.empty() || path.back() != '/')
            path += '/';
        path += name;
        const ContentState state = contentOf(originalPath, path);
        // Only cells whose state changed are repainted, so a refresh that finds no change emits
        // nothing.
        if (state == row.content)
            continue;
        row.content = state;
        const QModelIndex cell = createIndex(static_cast<int>(i), Content, group);
        emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::AccessibleTextRole});
    }
}

QList<QModelIndex> MemberListModel::MemberIndexes() const
{
    QList<QModelIndex> indexes;
    for (const RowGroup group : PresentGroups()) {
        const std::vector<MemberRow>& rows = RowsOf(group);
        for (std::size_t i = 0; i < rows.size(); ++i)
            indexes << createIndex(static_cast<int>(i), 0, static_cast<quintptr>(group) + 1);
    }
    return indexes;
}

QModelIndex MemberListModel::RowGroupIndex(RowGroup group) const
{
    const std::vector<RowGroup> groups = PresentGroups();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i] == group)
            return createIndex(static_cast<int>(i), 0, TopLevel);
    }
    // An invalid index when that row group holds no rows.
    return {};
}
