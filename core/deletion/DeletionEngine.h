#pragma once

#include "platform/FileRemover.h"
#include "scan/ContentCheck.h"
#include "scan/GroupIndex.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// 0: the checked members of the selected group; 1: the checked members of all groups; 2: every duplicate of
// every group. Other values count 0 and delete nothing.
enum class DeletionMode : std::int32_t { SelectedGroup = 0, AllChecked = 1, AllDuplicates = 2 };

enum class DeletionAction : std::uint8_t { CountOnly, Delete };

// The "Deleted" list of the output pane; each line becomes its first (top) entry.
class DeletedFilesLog
{
public:
    virtual ~DeletedFilesLog() = default;
    virtual void InsertDeletedLine(const std::string& line) = 0;
};

// The group members view as the deletion sees it.
class DeletionMembersView
{
public:
    virtual ~DeletionMembersView() = default;
    // Removes every row whose member is checked, unchecking it through UncheckMember (CheckMarks.h).
    virtual void RemoveCheckedRows(std::string_view groupName) = 0;
    // Lists the group again from the index and refreshes the selection badges.
    virtual void ShowGroupMembers(std::string_view groupName) = 0;
    virtual void ClearMembers() = 0;
    virtual void ShowScanTotals(std::int32_t originals, std::int32_t duplicates, std::uint64_t size) = 0;
};

// The group list of the duplicates pane: one row per group.
class DeletionGroupList
{
public:
    virtual ~DeletionGroupList() = default;
    virtual int RowCount() const = 0;
    // The name of the row's group, exactly the bytes of the index ("" for a row that shows no group). Never cut
    // out of the row's text: a name may hold a line feed.
    virtual std::string RowName(int row) const = 0;
    virtual void RemoveRow(int row) = 0;
    virtual void RemoveSelectedRow() = 0;
    // Zero badge numbers on every row, then repaint.
    virtual void ResetSelections() = 0;
    virtual void Repaint() = 0;
};

// The main frame's part in a deletion.
class DeletionFrame
{
public:
    virtual ~DeletionFrame() = default;
    // Removes the category rows for which CategoryHasUndeletedDuplicates is false; clears the members view when
    // the selected category row was among them.
    virtual void PruneCategoryList() = 0;
    // Zero badges on every category row and checkedCount 0 in every category.
    virtual void ClearCheckCounters() = 0;
    // Every duplicate was deleted: the frame's scan totals and the properties pane's follow (no duplicate is left;
    // the originals still are).
    virtual void ZeroScanTotals() = 0;
};

// What a deletion writes to. A null pointer stands for a pane whose window does not exist: that step is left out,
// the index and the counters are updated all the same. Without a frame no lines are written either.
struct DeletionPanes {
    DeletedFilesLog* log = nullptr;
    DeletionMembersView* membersView = nullptr;
    DeletionGroupList* groupList = nullptr;
    DeletionFrame* frame = nullptr;
};

struct DeletionProgress {
    std::size_t filesDone = 0; // files the run has tried to delete so far
    std::string_view currentPath;
};
// Called after each file; returning false stops the run after that file. The index, the counters and the panes
// are then tidied for what was done, as at a normal end.
using DeletionProgressCallback = std::function<bool(const DeletionProgress&)>;

// What the last deleting run did, for the command that started it.
struct DeletionRunSummary {
    std::size_t deleted = 0;  // files removed from the disk
    std::size_t failed = 0;   // files the system refused to remove
    std::size_t keptSafe = 0; // duplicates kept because they are the original or the original is missing
    std::size_t missing = 0;  // files already gone
    bool cancelled = false;
};

// Deletes duplicate files and keeps the index, the category counters and the panes in step. An original is never
// removed, nor any file that is the original itself under another name (same device and inode, links followed),
// nor a duplicate whose original can no longer be found as a regular file. Only the very file the scan saw is
// removed: its folder must still be the scanned folder (reached without links below the root) and the file must
// still have the fingerprint the scan took; a member the scan met as a link is removed as a link, never its
// target. Each removal's result is examined: a file that stays on the disk is never marked deleted. Interface
// thread only, while no scan worker runs.
class DeletionEngine
{
public:
    // Without a remover the engine removes files from the real disk.
    DeletionEngine(ScanIndex& index, DeletionPanes panes, platform::FileRemover* remover = nullptr);
    ~DeletionEngine();
    DeletionEngine(const DeletionEngine&) = delete;
    DeletionEngine& operator=(const DeletionEngine&) = delete;

    void SetProgressCallback(DeletionProgressCallback callback);
    // With `onlyIdenticalCopies`, a duplicate is removed only when its content is proven identical to its
    // original's (earlier verdicts in `verdicts` are reused while both files are unchanged; new ones are added);
    // every other one is kept with the line "Skipping file that differs from its original: PATH".
    void SetSafety(bool onlyIdenticalCopies, ContentVerdictCache* verdicts);

    // `selectedName` is GetSelectedGroupName of the duplicates pane; "" when no group row is selected.
    std::int32_t CountForDeletion(DeletionMode mode, std::string_view selectedName);
    std::int32_t DeleteForMode(DeletionMode mode, std::string_view selectedName);
    // Mode 0. -1 when no group is selected, else 0.
    std::int32_t DeleteCheckedInSelectedGroup(std::string_view selectedName);
    // Mode 1 and its count: the members counted or processed.
    std::int32_t ProcessCheckedInAllGroups(DeletionAction action, std::string_view selectedName);
    // Mode 2 and its count: the number of duplicates not deleted when it starts.
    std::int32_t ProcessAllDuplicates(DeletionAction action);
    // Removes the rows of the group list whose groups have all their duplicates deleted; the groups stay in the
    // index with their deleted marks. Returns 0.
    std::int32_t RemoveFinishedGroups();

    const DeletionRunSummary& LastRun() const { return lastRun; }

private:
    enum class FileOutcome : std::uint8_t { Deleted, Missing, Failed, SameAsOriginal, OriginalMissing, NotIdentical };

    // Ends the remover's run (its open folders) when a deleting run returns, however it returns.
    class RunScope
    {
    public:
        explicit RunScope(DeletionEngine& engine);
        ~RunScope();
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;

    private:
        DeletionEngine& engine;
    };

    struct OriginalState {
        const DuplicateGroup* group = nullptr;
        bool present = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };

    void StartRun();
    // The member's folder as the scan recorded it; false when its folder id has no entry.
    bool ScannedFolderOf(std::int32_t folderId, platform::ScannedFolder& folder) const;
    void WriteLine(std::string_view prefix, std::string_view path, std::string_view suffix = {});
    bool IsOriginal(const DuplicateGroup& group, GroupMember member) const;
    const OriginalState& CheckOriginal(const DuplicateGroup& group);
    FileOutcome TryDeleteMember(const DuplicateGroup& group, GroupMember member, std::string_view path,
                                std::uint64_t& size);
    // The outcome of a failure: Missing when the file is gone, else Failed with a "Could not delete" line.
    FileOutcome FailureOutcome(std::string_view path, std::error_code error, bool gone);
    // The same for a status query that failed: gone when it says so.
    FileOutcome FailureOutcome(std::string_view path, std::error_code error);
    // The outcome of a removal that failed: Missing only when a fresh status query finds the entry gone, else
    // Failed with the removal's own reason.
    FileOutcome RemovalFailureOutcome(const platform::ScannedFolder& folder, std::string_view name,
                                      std::string_view path, std::error_code error);
    // Why the entry probed (links not followed) is not the file the scan saw, or {} when it is; `target` gets what
    // stands for it (a link's target).
    std::error_code CheckScannedFile(const platform::ScannedFolder& folder, std::string_view name, GroupMember member,
                                     const platform::FileStatus& entry, platform::FileStatus& target);
    // What a run would try to delete of the group: its checked duplicates still listed (a checked original is only
    // skipped).
    std::int64_t CheckedDuplicatesIn(const DuplicateGroup& group) const;
    // After each file: false when the run is to stop.
    bool ReportProgress(std::string_view path);
    void FinishSelectedGroup(std::string_view name, const std::vector<std::size_t>& released, bool keptAny);

    ScanIndex& index;
    DeletionPanes panes;
    std::unique_ptr<platform::FileRemover> ownRemover;
    platform::FileRemover* remover;
    DeletionProgressCallback progress;
    bool onlyIdenticalCopies = false;
    ContentVerdictCache* verdicts = nullptr;
    std::unique_ptr<ContentVerdictCache> ownVerdicts;
    DeletionRunSummary lastRun;
    OriginalState original;
    std::size_t filesDone = 0;
    std::string line;
};
