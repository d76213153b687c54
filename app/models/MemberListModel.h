#pragma once

#include "platform/FileTime.h"
#include "scan/ContentCheck.h"

#include <QAbstractItemModel>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct DuplicateGroup;
struct ScanIndex;

// The members of one group as two row groups, "Original" (the original's row, when it is listed) above
// "Duplicates". Each member row keeps what its status read gave; its check box reads the member's check mark
// in the index, looked up by the group's name, so the rows never hold a pointer into the index. The row icon
// comes from the view side through the decoration source (this model needs no GUI library).
class MemberListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column {
        Number,
        FileName,
        Path,
        Size,
        Modified,
        Accessed,
        Created,
        State,
        Description,
        Content,
        ColumnCount
    };
    enum class RowGroup { Original = 0, Duplicates = 1 };
    enum class Role { MemberPosition = Qt::UserRole + 1, FullPath };

    struct MemberRow {
        std::int32_t position = 0;
        std::int32_t folderId = 0;
        // The folder key as the listing found it: the rows stay right while a new scan refills the registry.
        std::string folder;
        bool exists = false;
        std::uint64_t size = 0;
        platform::FileTime created = 0, accessed = 0, modified = 0;
        QString reason; // the system's reason when the file could not be read
        bool isLink = false;  // the scan met a symbolic link here
        bool changed = false; // what is at the path now is not the file the scan saw
        // What the last content check found for this duplicate, while it still holds (never set on the original).
        ContentState content = ContentState::Unchecked;
    };

    // Makes what Qt::DecorationRole returns for a file name (every row bears the group's name).
    using DecorationSource = std::function<QVariant(const QString& fileName)>;

    explicit MemberListModel(QObject* parent = nullptr);

    // The index whose check marks the check boxes read; until one is given every box reads unchecked.
    void SetIndex(ScanIndex& scanIndex) { index_ = &scanIndex; }
    void SetDecorationSource(DecorationSource source) { decorationSource = std::move(source); }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetRows(const std::string& groupName, std::vector<MemberRow> originalRows,
                 std::vector<MemberRow> duplicateRows);
    void Clear();
    // Removes the member row at that index; false when it is no member row.
    bool RemoveMemberRow(const QModelIndex& index);
    void MemberCheckChanged(std::int32_t position);
    // Writes a member's check mark and the counters of its group and category into the index, repainting its row
    // when that group is the one listed. A member already in that state counts once. False when there is no such
    // group or position, or nothing of the group is checked to uncheck.
    bool WriteCheck(const std::string& groupName, std::int32_t position, bool checked);
    // Asks `contentOf` again for every duplicate row (the original's path, the member's path) and repaints the
    // Content column where it changed.
    void RefreshContent(const std::function<ContentState(const std::string&, const std::string&)>& contentOf);

    const std::string& groupName() const { return name; }
    const MemberRow* Member(const QModelIndex& index) const;
    // Every member row, the original's first.
    QList<QModelIndex> MemberIndexes() const;
    int memberRowCount() const { return static_cast<int>(originals.size() + duplicates.size()); }
    QModelIndex RowGroupIndex(RowGroup group) const;

    // Called after the user changed a check box and the mark was written: position and the new state.
    std::function<void(std::int32_t, bool)> checkChanged;

private:
    // Top-level rows present, in order: only groups that hold a row are shown.
    std::vector<RowGroup> PresentGroups() const;
    const std::vector<MemberRow>& RowsOf(RowGroup group) const;
    std::vector<MemberRow>& RowsOf(RowGroup group);
    bool MemberChecked(const MemberRow& row) const;

    ScanIndex* index_ = nullptr;
    DecorationSource decorationSource;
    std::string name;
    std::vector<MemberRow> originals;
    std::vector<MemberRow> duplicates;
    QVariant rowIcon;
    QString displayName;
};
