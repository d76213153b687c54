#pragma once

// A scanned fixture for deletion tests: real files in a temporary tree, an index built over them as a scan
// would (the first file added to a group is its oldest, so it is the original), and panes that show a run's
// summary as the window does and record what they were told.

#include "tests/core/platform/TempTree.h"
#include "ScannedFolderAt.h"

#include "deletion/CheckMarks.h"
#include "deletion/DeletionEngine.h"
#include "platform/FileRemover.h"
#include "report/CategorySummary.h"
#include "scan/GroupIndex.h"
#include "scan/RootScanner.h"

#include "tests/core/scan/RecordingSink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace deletion_test
{

inline platform::CalendarTime CreatedAt(int order)
{
    // Whole minutes apart, well inside any calendar.
    return platform::ToUtcCalendar(platform::FileTimeFromUnix(1'600'000'000 + order * 60, 0));
}

// Every regular file and link under `root`, by full path, with its size (lstat).
inline std::map<std::string, std::uint64_t> FilesUnder(const std::string& root)
{
    std::map<std::string, std::uint64_t> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        struct stat buffer {
        };
        if (::lstat(it->path().c_str(), &buffer) == 0 && !S_ISDIR(buffer.st_mode))
            files[it->path().string()] = static_cast<std::uint64_t>(buffer.st_size);
    }
    return files;
}

inline bool Exists(const std::string& path)
{
    struct stat buffer {
    };
    return ::lstat(path.c_str(), &buffer) == 0;
}

class RecordingLog : public DeletedFilesLog
{
public:
    void InsertDeletedLine(const std::string& line) override { entries.push_front(line); }
    bool Has(const std::string& line) const { return std::find(entries.begin(), entries.end(), line) != entries.end(); }
    // Newest first, as the pane shows them.
    std::vector<std::string> Lines() const { return {entries.begin(), entries.end()}; }
    std::size_t Count() const { return entries.size(); }

private:
    std::deque<std::string> entries;
};

// Behaves like the members view: lists present members, marks the original's position, removes checked rows
// through the shared check bookkeeping.
class FakeMembersView
{
public:
    explicit FakeMembersView(ScanIndex& index) : index(index) {}

    void ShowGroupMembers(std::string_view groupName)
    {
        ++listings;
        name = std::string(groupName);
        rows.clear();
        DuplicateGroup* group = index.groups.Find(name);
        if (group == nullptr)
            return;
        rows = ListedPositions(index, *group);
        for (const std::size_t j : rows) {
            if (group->members[j].FolderId() == group->originalFolderId) {
                group->originalIndex = static_cast<std::int32_t>(j);
                break;
            }
        }
    }
    // The engine has unchecked them already.
    void RemoveReleasedRows(const std::vector<std::size_t>& positions)
    {
        ++removeCheckedCalls;
        std::erase_if(rows, [&](std::size_t position) {
            return std::find(positions.begin(), positions.end(), position) != positions.end();
        });
    }
    void ClearMembers()
    {
        ++clears;
        rows.clear();
        name.clear();
    }
    void ShowScanTotals(std::int32_t originals, std::int32_t duplicates, std::uint64_t size)
    {
        totals = {originals, duplicates, static_cast<std::int64_t>(size)};
    }

    ScanIndex& index;
    std::string name;
    std::vector<std::size_t> rows;
    int listings = 0, removeCheckedCalls = 0, clears = 0;
    std::vector<std::int64_t> totals;
};

class FakeGroupList
{
public:
    int RowCount() const { return static_cast<int>(rows.size()); }
    std::string RowName(int row) const { return rows[static_cast<std::size_t>(row)]; }
    void RemoveRow(int row)
    {
        rows.erase(rows.begin() + row);
        if (selected == row)
            selected = -1;
        else if (selected > row)
            --selected;
    }
    void RemoveSelectedRow()
    {
        if (selected >= 0)
            RemoveRow(selected);
    }
    void ResetSelections() { ++resets; }
    void Repaint() { ++repaints; }

    std::optional<std::string_view> SelectedText() const
    {
        if (selected < 0)
            return std::nullopt;
        return rows[static_cast<std::size_t>(selected)];
    }

    std::vector<std::string> rows; // the group names, as the real list keeps them beside the row text
    int selected = -1;
    int resets = 0, repaints = 0;
};

class FakeFrame
{
public:
    explicit FakeFrame(ScanIndex& index) : index(index) {}
    void PruneCategoryList()
    {
        ++prunes;
        prunedKeep.clear();
        for (int c = 0; c < UsedCategoryCount; ++c) {
            if (CategoryHasUndeletedDuplicates(index.groups, c))
                prunedKeep.insert(c);
        }
    }
    // The category badges start from nothing; the engine has set the counters in the index.
    void ClearCheckCounters() { ++clearChecks; }
    void ZeroScanTotals() { ++zeroTotals; }

    ScanIndex& index;
    std::set<int> prunedKeep;
    int prunes = 0, clearChecks = 0, zeroTotals = 0;
};

// The tree, the index over it and the panes.
class ScannedTree
{
public:
    ScannedTree() : view(index), frame(index)
    {
        ClearIndex(index);
        AssignCategoryNames(index.categories);
    }

    const std::string& Root() const { return tree.Path(); }

    // Writes the file (folders are made as needed) and adds it to the index. Files of one name are added oldest
    // first, so the first becomes the original.
    void AddFile(const std::string& relativeFolder, const std::string& name, const std::string& content = "data")
    {
        std::filesystem::create_directories(tree.Path() + relativeFolder);
        const std::string folderKey = FolderKey(relativeFolder);
        testing_tree::Folder folder(::open(folderKey.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        folder.WriteFile(name, content);
        IndexFile(folderKey, name, content.size());
    }

    // Adds an index entry for a file that is already there (or deliberately is not), as a scan from Root()
    // would: the folders' identities, the file's fingerprint, and whether it is a link.
    // `rootKey` is the root the scan reached the folder from (RootKey() by default).
    void IndexFile(const std::string& folderKey, const std::string& name, std::uint64_t size,
                   const std::string& rootKey = {})
    {
        const std::string root = rootKey.empty() ? RootKey() : rootKey;
        const std::int32_t folderId = index.folders.RegisterFolder(
            folderKey, IdentityOf(folderKey), index.folders.RegisterRoot(root, IdentityOf(root)));
        const int category = ClassifyExtension(index.categories, ExtensionOf(name));
        ++index.categories[category].fileCount;
        ScannedFile file;
        file.name = name;
        file.nameHash = GroupIndex::NameHash(name);
        file.folderId = folderId;
        file.category = category;
        file.size = size;
        file.created = platform::InstantFromFileTime(platform::CalendarToFileTime(CreatedAt(order++)));
        ReadMember(folderKey, name, file.isLink, file.fingerprint);
        AddFileToIndex(index, file);
    }

    // What a scan would record now for an indexed member: after the test made it a link, say.
    void Rescan(const std::string& relativeFolder, const std::string& name)
    {
        DuplicateGroup& group = Group(name);
        const std::int32_t folderId = index.folders.RegisterFolder(FolderKey(relativeFolder));
        for (GroupMember& member : group.members) {
            if (member.FolderId() != folderId)
                continue;
            bool isLink = false;
            ReadMember(FolderKey(relativeFolder), name, isLink, member.fingerprint);
            member.SetLink(isLink);
        }
    }

    // What the walk records of a file: whether it is a link, and the fingerprint of what it leads to. Read
    // through the folder, so paths longer than PATH_MAX work too.
    static void ReadMember(const std::string& folderKey, const std::string& name, bool& isLink,
                           std::uint32_t& fingerprint)
    {
        std::error_code error;
        const int fd = platform::OpenFolderForCalls(folderKey, error);
        if (fd < 0)
            return;
        platform::FileStatus status;
        if (!platform::QueryFileStatus(fd, name.c_str(), platform::FollowLinks::No, status))
            isLink = status.type == platform::FileType::Symlink;
        if (!platform::QueryFileStatus(fd, name.c_str(), platform::FollowLinks::Yes, status))
            fingerprint = platform::FileFingerprint(status);
        ::close(fd);
    }

    static FolderIdentity IdentityOf(const std::string& path) { return FolderIdentityOf(path); }
    std::string RootKey() const { return FolderKey(""); }

    std::string FolderKey(const std::string& relativeFolder) const
    {
        std::string key = tree.Path() + relativeFolder;
        if (key.back() != '/')
            key.push_back('/');
        return key;
    }
    std::string PathOf(const std::string& relativeFolder, const std::string& name) const
    {
        return FolderKey(relativeFolder) + name;
    }

    // Throws the index away and scans `rootKey` (Root() by default) for real, as a scan worker would.
    void ScanForReal(const std::string& rootKey = {})
    {
        ClearIndex(index);
        AssignCategoryNames(index.categories);
        auto sink = std::make_shared<RecordingSink>();
        ScanRoot root;
        root.path = rootKey.empty() ? RootKey() : rootKey;
        root.rowId = 1;
        root.sink = sink;
        root.SetState(ScanState::Running);
        RunRootScan(index, root);
        ASSERT_EQ(root.GetState(), ScanState::Finished);
        FinishScan();
    }

    // What a finished scan does before anything is shown.
    void FinishScan() { RecountCategoryDuplicates(index.groups, index.categories); }

    // Fills the group list with the groups of `category`, as the duplicates pane does, and selects `name`'s row.
    void ShowCategory(int category, const std::string& selectedName = {})
    {
        const auto collected = CollectCategoryDuplicates(index.groups, index.categories, category);
        groupList.rows.clear();
        groupList.selected = -1;
        for (const DuplicateGroup* group : collected->rows) {
            if (group->key == selectedName)
                groupList.selected = static_cast<int>(groupList.rows.size());
            groupList.rows.emplace_back(group->key);
        }
        if (!selectedName.empty())
            view.ShowGroupMembers(selectedName);
    }

    std::string SelectedName() const
    {
        const auto selected = groupList.SelectedText();
        return selected ? std::string(*selected) : std::string();
    }

    void Check(const std::string& name, const std::string& relativeFolder)
    {
        DuplicateGroup* group = index.groups.Find(name);
        ASSERT_NE(group, nullptr) << name;
        const std::int32_t folderId = index.folders.RegisterFolder(FolderKey(relativeFolder));
        for (std::size_t j = 0; j < group->members.size(); ++j) {
            if (group->members[j].FolderId() == folderId) {
                CheckMember(index, name, j);
                return;
            }
        }
        FAIL() << "no member " << relativeFolder << name;
    }

    // Runs the engine and shows its summary in the panes.
    DeletionRunSummary Delete(DeletionEngine& engine, DeletionMode mode, std::string_view selectedGroup)
    {
        DeletionRunSummary summary = engine.Run(mode, selectedGroup);
        Show(summary);
        return summary;
    }

    // What the window does with a run's summary.
    void Show(const DeletionRunSummary& summary)
    {
        if (summary.status != DeletionRunStatus::Ran)
            return;
        switch (summary.members) {
        case SelectedMembersChange::None:
            break;
        case SelectedMembersChange::RemoveReleasedRows:
            view.RemoveReleasedRows(summary.releasedPositions);
            break;
        case SelectedMembersChange::ListAgain:
            view.ShowGroupMembers(summary.selectedGroup);
            break;
        case SelectedMembersChange::Clear:
            view.ClearMembers();
            break;
        }
        if (summary.selectedGroupGone)
            groupList.RemoveSelectedRow();
        if (summary.groupRowsRefresh)
            RemoveFinishedRows();
        groupList.Repaint();
        frame.PruneCategoryList();
        if (summary.checkCountersReset)
            frame.ClearCheckCounters();
        if (summary.noDuplicatesLeft) {
            frame.ZeroScanTotals();
            view.ShowScanTotals(0, 0, 0);
        }
    }

    // Drops the rows of finished groups; the groups stay in the index with their deleted marks.
    void RemoveFinishedRows()
    {
        for (int row = groupList.RowCount() - 1; row >= 0; --row) {
            const std::string name = groupList.RowName(row);
            const DuplicateGroup* group = name.empty() ? nullptr : index.groups.Find(name);
            if (group != nullptr && IsGroupFinished(*group))
                groupList.RemoveRow(row);
        }
        groupList.ResetSelections();
    }

    DuplicateGroup& Group(const std::string& name) { return *index.groups.Find(name); }

    testing_tree::TempTree tree;
    ScanIndex index;
    RecordingLog log;
    FakeMembersView view;
    FakeGroupList groupList;
    FakeFrame frame;
    int order = 0;
};

} // namespace deletion_test
