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

// Where the lines of a deleting run go, in the order they are written ("Deleting file: PATH", "Could not delete
// file: PATH (REASON)", ...). A sink rather than a list in the run summary: a run over many files shows its lines
// while it goes on, and a long run need not hold them all twice.
class DeletedFilesLog
{
public:
    virtual ~DeletedFilesLog() = default;
    virtual void InsertDeletedLine(const std::string& line) = 0;
};

struct DeletionProgress {
    std::size_t filesDone = 0; // files the run has tried to delete so far
    std::string_view currentPath;
};
// Called after each file; returning false stops the run after that file. The index and the counters are then
// tidied for what was done, as at a normal end.
using DeletionProgressCallback = std::function<bool(const DeletionProgress&)>;

enum class DeletionRunStatus : std::uint8_t {
    Ran,             // the run went through its files (some may have been kept or failed: see the counts)
    NoGroupSelected, // no selected group was given: nothing was looked at
};

// What the view listing the selected group's members has to do after a run.
enum class SelectedMembersChange : std::uint8_t {
    None,
    // Drop the rows of `releasedPositions` (the members dealt with; the engine has already unchecked them).
    RemoveReleasedRows,
    // Some checked members are still on the disk: list the group again so the rows show what is left.
    ListAgain,
    // The members list shows nothing any more.
    Clear,
};

// What a deleting run did, for whoever shows the results: the figures and the rows follow from it.
struct DeletionRunSummary {
    DeletionMode mode = DeletionMode::SelectedGroup;
    DeletionRunStatus status = DeletionRunStatus::Ran;
    // Mode 0: 0. Mode 1: the checked duplicates deleted (or found gone). Mode 2: the duplicates left at the start.
    std::int32_t processed = 0;

    std::size_t deleted = 0;  // files removed from the disk
    std::size_t failed = 0;   // files the system refused to remove
    std::size_t keptSafe = 0; // duplicates kept because they are the original or the original is missing
    std::size_t missing = 0;  // files already gone
    bool cancelled = false;
    std::size_t linesWritten = 0; // lines given to the log (none without one)

    // The group the run was given as selected, as the index names it.
    std::string selectedGroup;
    // The selected group is not in the index (any more): its row goes.
    bool selectedGroupGone = false;
    SelectedMembersChange members = SelectedMembersChange::None;
    std::vector<std::size_t> releasedPositions;

    // Groups whose last duplicate went in this run, in key order. Their rows leave the group list; the groups
    // stay in the index with their deleted marks.
    std::vector<std::string> finishedGroups;
    // Modes 1 and 2: every row of a finished group (IsGroupFinished, whenever it finished) leaves the group list,
    // and the group rows' badge numbers start from nothing.
    bool groupRowsRefresh = false;
    // Categories in which a member was marked deleted, ascending. Category rows without an undeleted duplicate
    // left go (CategoryHasUndeletedDuplicates).
    std::vector<std::int32_t> categoriesTouched;
    // Mode 1: every category's checkedCount was set anew (0, or what stays checked on the disk): the category
    // badges start from nothing.
    bool checkCountersReset = false;
    // Mode 2 went through without a failure, a kept file or a stop: no duplicate is left, only originals.
    bool noDuplicatesLeft = false;
};

// Whether a group's row belongs in the group list no more: all its duplicates are deleted.
bool IsGroupFinished(const DuplicateGroup& group);

// Deletes duplicate files, keeps the index and the category counters in step and says what it did in a run summary. An
// original is never removed, nor any file that is the original itself under another name (same device and inode, links
// followed), nor a duplicate whose original can no longer be found as a regular file. Only the very file the scan saw
// is removed: its folder must still be the scanned folder (reached without links below the root) and the file must
// still have the fingerprint the scan took; a member the scan met as a link is removed as a link, never its
// target. Each removal's result is examined: a file that stays on the disk is never marked deleted. Interface
// thread only, while no scan worker runs.
class DeletionEngine
{
public:
    // Without a remover the engine removes files from the real disk; without a log no lines are written.
    explicit DeletionEngine(ScanIndex& index, DeletedFilesLog* log = nullptr, platform::FileRemover* remover = nullptr);
    ~DeletionEngine();
    DeletionEngine(const DeletionEngine&) = delete;
    DeletionEngine& operator=(const DeletionEngine&) = delete;

    void SetProgressCallback(DeletionProgressCallback callback);
    // With `onlyIdenticalCopies`, a duplicate is removed only when its content is proven identical to its
    // original's (earlier verdicts in `verdicts` are reused while both files are unchanged; new ones are added);
    // every other one is kept with the line "Skipping file that differs from its original: PATH".
    void SetSafety(bool onlyIdenticalCopies, ContentVerdictCache* verdicts);

    // What a run of `mode` would try to delete, for the confirmation. `selectedGroup` is the key of the selected
    // group, "" when none is selected (then 0 for every mode).
    std::int32_t CountForDeletion(DeletionMode mode, std::string_view selectedGroup);
    // Deletes as `mode` says. Without a selected group nothing is done (status NoGroupSelected); a mode out of
    // range does nothing either.
    DeletionRunSummary Run(DeletionMode mode, std::string_view selectedGroup);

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
    void FinishSelectedGroup(const std::vector<std::size_t>& released, bool keptAny);
    // Marks the member deleted and keeps the group's figures and the run's touched categories in step.
    void MarkMemberDeleted(DuplicateGroup& group, std::size_t position, std::uint64_t size);
    void DeleteCheckedInSelectedGroup(std::string_view selectedGroup);
    std::int32_t ProcessCheckedInAllGroups(DeletionAction action, std::string_view selectedGroup);
    std::int32_t ProcessAllDuplicates(DeletionAction action);

    ScanIndex& index;
    DeletedFilesLog* log;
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
