/*
 * Deletes duplicate files from disk through a platform::FileRemover while keeping the ScanIndex,
 * the deleted-files log and a DeletionRunSummary in step. Run chooses one of three modes: the
 * checked members of the selected group, the checked members of every group, or every duplicate.
 * CountForDeletion offers the same three modes as counts only. Each deleting pass opens a RunScope
 * and sends every candidate through TryDeleteMember. That function first confirms the group's
 * original once per group through CheckOriginal, then re-probes the candidate, compares it with
 * what the scan saw and with the original's device and inode, optionally asks the content-verdict
 * cache, and only then removes it. Outcomes update group and category counters, the released
 * positions and the progress callback, which can cancel the run.
 */
#include "deletion/DeletionEngine.h"

#include "deletion/CheckMarks.h"
#include "report/CategorySummary.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace
{

// Log line prefixes; WriteLine appends the path and an optional suffix to each.
constexpr std::string_view SkippingOriginalPrefix = "Skipping original file deletion: ";
constexpr std::string_view CouldNotDeletePrefix = "Could not delete file: ";
constexpr std::string_view SameAsOriginalPrefix = "Skipping file that is the original itself: ";
constexpr std::string_view OriginalMissingPrefix = "Original file is missing, keeping its duplicates: ";
constexpr std::string_view NotIdenticalPrefix = "Skipping file that differs from its original: ";
constexpr std::string_view UnreadablePrefix = "Skipping file that could not be read: ";

// Clamps a 64-bit count into 0 to int32 maximum, so a negative value reads 0 and a huge one
// saturates.
std::int32_t ClampCount(std::int64_t count)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, std::numeric_limits<std::int32_t>::max()));
}

// A status query that fails because the file (or a folder on its way) is no longer there: the file is gone,
// which a deletion does not count as a failure.
bool IsGone(std::error_code error)
{
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// Removes one duplicate and its measured size from the group's category, with both totals floored
// at 0. A group whose category is out of range changes no category.
void LowerCategoryTotals(CategoryTable& table, const DuplicateGroup& group, std::uint64_t size)
{
    if (group.category < 0 || group.category >= CategoryTableSize)
        return;
    FileCategory& category = table[group.category];
    if (category.duplicateCount > 0)
        --category.duplicateCount;
    // Subtracting the smaller value keeps the unsigned total from wrapping: a total of 100 with a
    // size of 150 becomes 0.
    category.duplicateSize -= std::min(category.duplicateSize, size);
}

// `size` is what the removal measured, 0 for a file that was already gone: members keep no sizes of their own.
void MarkDeletedInGroup(DuplicateGroup& group, std::size_t position, std::uint64_t size)
{
    group.members[position].SetDeleted(true);
    ++group.deletedCount;
    group.deletedSize += size;
    // With every duplicate gone, what is left is the original alone, whatever the missing files weighed.
    if (static_cast<std::int64_t>(group.deletedCount) >= static_cast<std::int64_t>(group.members.size()) - 1)
        group.deletedSize = group.totalSize - std::min(group.originalSize, group.totalSize);
}

// Keeps the vector ascending and free of repeats: inserting 3 into [1, 4] gives [1, 3, 4], and
// inserting 4 changes nothing.
void InsertSorted(std::vector<std::int32_t>& values, std::int32_t value)
{
    const auto at = std::lower_bound(values.begin(), values.end(), value);
    if (at == values.end() || *at != value)
        values.insert(at, value);
}

} // namespace

// A group counts as finished once all members, or all but one, are deleted. With 3 members, a
// deletedCount of 2 or 3 is finished.
bool IsGroupFinished(const DuplicateGroup& group)
{
    const auto memberCount = static_cast<std::int64_t>(group.members.size());
    return group.deletedCount >= memberCount || group.deletedCount == memberCount - 1;
}

DeletionEngine::DeletionEngine(ScanIndex& index, DeletedFilesLog* log, platform::FileRemover* remover)
    : index(index), log(log), remover(remover)
{
    // Without a remover from the caller, the engine owns a SystemFileRemover, so remover is never
    // null afterward. The log may stay null, in which case WriteLine writes nothing.
    if (this->remover == nullptr) {
        ownRemover = std::make_unique<platform::SystemFileRemover>();
        this->remover = ownRemover.get();
    }
}

DeletionEngine::~DeletionEngine() = default;

void DeletionEngine::SetSafety(bool onlyIdentical, ContentVerdictCache* cache)
{
    onlyIdenticalCopies = onlyIdentical;
    // A cache from the caller is preferred. Otherwise the engine creates its own cache once, and
    // only when identical copies are required; it keeps that cache across later calls. verdicts
    // may end up null only while onlyIdenticalCopies is false, and TryDeleteMember reads it only
    // when that flag is true.
    if (cache == nullptr && onlyIdentical && !ownVerdicts)
        ownVerdicts = std::make_unique<ContentVerdictCache>();
    verdicts = cache != nullptr ? cache : ownVerdicts.get();
}

void DeletionEngine::SetProgressCallback(DeletionProgressCallback callback)
{
    progress = std::move(callback);
}

DeletionEngine::RunScope::RunScope(DeletionEngine& engine) : engine(engine)
{
    // A folder checked in an earlier run (before a rescan, before the folder was swapped) proves nothing now.
    engine.remover->EndRun();
    engine.StartRun();
}

DeletionEngine::RunScope::~RunScope()
{
    // Ends the remover's run again and forgets the cached original, so a group pointer and
    // device/inode pair never carry into a later run or a rescanned index.
    engine.remover->EndRun();
    engine.original = OriginalState();
}

void DeletionEngine::StartRun()
{
    // Clears the summary, the cached original and the progress counter that ReportProgress numbers
    // files with.
    lastRun = DeletionRunSummary();
    original = OriginalState();
    filesDone = 0;
}

bool DeletionEngine::ScannedFolderOf(std::int32_t folderId, platform::ScannedFolder& folder) const
{
    const FolderEntry* entry = index.folders.FolderOf(folderId);
    if (entry == nullptr)
        return false;
    // The folder is reset first so that root fields from an earlier call do not linger when this
    // entry has no root.
    folder = platform::ScannedFolder();
    folder.key = entry->path;
    folder.folder = entry->identity;
    if (const ScannedRootEntry* root = index.folders.RootOf(entry->root)) {
        folder.rootPath = root->path;
        folder.root = root->identity;
    }
    return true;
}

void DeletionEngine::WriteLine(std::string_view prefix, std::string_view path, std::string_view suffix)
{
    if (log == nullptr)
        return;
    // Reuses the member buffer for each line; linesWritten counts only lines that actually reach a
    // log.
    line.assign(prefix);
    line.append(path);
    line.append(suffix);
    log->InsertDeletedLine(line);
    ++lastRun.linesWritten;
}

bool DeletionEngine::IsOriginal(const DuplicateGroup& group, GroupMember member) const
{
    // A member is the original when it lies in the original's folder; its position in the group
    // plays no part here.
    return member.FolderId() == group.originalFolderId;
}

const DeletionEngine::OriginalState& DeletionEngine::CheckOriginal(const DuplicateGroup& group)
{
    // The result is cached per group by address. The disk check and any "original missing" line
    // therefore happen once per group per run, however many members ask.
    if (original.group == &group)
        return original;
    original = OriginalState();
    original.group = &group;

    // The original is the member of the original's folder; without one, no kept copy can be vouched for. A link
    // is no kept copy either: its target may be the very duplicate about to go, or anything else.
    const bool listed = std::any_of(group.members.begin(), group.members.end(),
                                    [&](GroupMember member) { return IsOriginal(group, member); });
    platform::ScannedFolder folder;
    platform::FileStatus status;
    // Probe returns an error code, so the negation means the probe succeeded. The original must
    // also be listed, not a link, in a registered folder and a regular file when the probe does
    // not follow links. Its device and inode are then remembered for the comparison in
    // TryDeleteMember.
    if (listed && !group.originalIsLink && ScannedFolderOf(group.originalFolderId, folder) &&
        !remover->Probe(folder, group.key, platform::FollowLinks::No, status) &&
        status.type == platform::FileType::Regular) {
        original.present = true;
        original.device = status.device;
        original.inode = status.inode;
        return original;
    }
    std::string path;
    // The log names the original by its full path when its folder is registered, and otherwise by
    // the group key alone.
    if (index.folders.FolderPathOf(group.originalFolderId) != nullptr)
        path = *MemberPath(index.folders, group, GroupMember::ForFolder(group.originalFolderId));
    else
        path.assign(group.key);
    WriteLine(OriginalMissingPrefix, path);
    return original;
}

DeletionEngine::FileOutcome DeletionEngine::FailureOutcome(std::string_view path, std::error_code error, bool gone)
{
    // A file already gone needs no deleting and is no failure; anything else is reported with the reason.
    if (gone) {
        ++lastRun.missing;
        return FileOutcome::Missing;
    }
    ++lastRun.failed;
    WriteLine(CouldNotDeletePrefix, path, " (" + error.message() + ")");
    return FileOutcome::Failed;
}

DeletionEngine::FileOutcome DeletionEngine::FailureOutcome(std::string_view path, std::error_code error)
{
    return FailureOutcome(path, error, IsGone(error));
}

DeletionEngine::FileOutcome DeletionEngine::RemovalFailureOutcome(const platform::ScannedFolder& folder,
                                                                  std::string_view name, std::string_view path,
                                                                  std::error_code error)
{
    // What the removal says is not taken for "gone": a Trash that cannot be written may answer ENOENT too.
    platform::FileStatus status;
    const std::error_code probeError = remover->Probe(folder, name, platform::FollowLinks::No, status);
    // The file is treated as gone only when the new probe itself fails with a gone error. If the
    // probe finds the file, the removal is a failure.
    return FailureOutcome(path, error, probeError && IsGone(probeError));
}

std::error_code DeletionEngine::CheckScannedFile(const platform::ScannedFolder& folder, std::string_view name,
                                                 GroupMember member, const platform::FileStatus& entry,
                                                 platform::FileStatus& target)
{
    // A non-link member that is now a directory is refused. For a non-link member, the entry
    // itself is the target that is compared and sized.
    if (!member.IsLink() && entry.type == platform::FileType::Directory)
        return std::make_error_code(std::errc::is_a_directory);
    if (!member.IsLink())
        target = entry;
    // For a link member that is still a symlink, the link is followed. When following fails,
    // IsFileTheScanSaw is given no target and judges the entry alone.
    const bool followed = member.IsLink() && entry.type == platform::FileType::Symlink &&
                          !remover->Probe(folder, name, platform::FollowLinks::Yes, target);
    if (!IsFileTheScanSaw(member, entry, followed ? &target : nullptr))
        return platform::RemovalError::FileChanged;
    return {};
}

DeletionEngine::FileOutcome DeletionEngine::TryDeleteMember(const DuplicateGroup& group, GroupMember member,
                                                            std::string_view path, std::uint64_t& size)
{
    // size stays 0 for every outcome except Deleted, which is why callers can pass it on
    // unconditionally.
    size = 0;
    const OriginalState& kept = CheckOriginal(group);
    if (!kept.present) {
        ++lastRun.keptSafe;
        return FileOutcome::OriginalMissing;
    }

    platform::ScannedFolder folder;
    if (!ScannedFolderOf(member.FolderId(), folder))
        return FailureOutcome(path, std::make_error_code(std::errc::no_such_file_or_directory));
    platform::FileStatus entry;
    if (const std::error_code error = remover->Probe(folder, group.key, platform::FollowLinks::No, entry))
        return FailureOutcome(path, error);
    platform::FileStatus status;
    if (const std::error_code error = CheckScannedFile(folder, group.key, member, entry, status))
        return FailureOutcome(path, error);
    // Same device and inode means the candidate is the original reached by another name, such as a
    // hard link or a link target, so removing it would remove the kept copy.
    if (status.device == kept.device && status.inode == kept.inode) {
        ++lastRun.keptSafe;
        WriteLine(SameAsOriginalPrefix, path);
        return FileOutcome::SameAsOriginal;
    }
    if (onlyIdenticalCopies) {
        const std::string originalPath =
            *MemberPath(index.folders, group, GroupMember::ForFolder(group.originalFolderId));
        const ContentVerdict& verdict = verdicts->Check(originalPath, std::string(path));
        // Every verdict other than Identical keeps the file and returns NotIdentical, including
        // SameFile; only the log line differs by state.
        if (verdict.state != ContentState::Identical) {
            ++lastRun.keptSafe;
            if (verdict.state == ContentState::Unreadable)
                WriteLine(UnreadablePrefix, path, verdict.reason.empty() ? "" : " (" + verdict.reason + ")");
            else if (verdict.state == ContentState::SameFile)
                WriteLine(SameAsOriginalPrefix, path);
            else
                WriteLine(NotIdenticalPrefix, path);
            return FileOutcome::NotIdentical;
        }
    }
    // A failed removal is judged by a new probe, not by the removal's error code.
    if (const std::error_code error = remover->Remove(folder, group.key))
        return RemovalFailureOutcome(folder, group.key, path, error);
    ++lastRun.deleted;
    size = status.size;
    WriteLine(remover->RemovedLinePrefix(), path);
    return FileOutcome::Deleted;
}

std::int64_t DeletionEngine::CheckedDuplicatesIn(const DuplicateGroup& group) const
{
    // Counts what a deletion of checked members could reach: checked, not deleted, not in the
    // original's folder, and in a registered folder.
    return std::count_if(group.members.begin(), group.members.end(), [&](GroupMember member) {
        return member.IsChecked() && !member.IsDeleted() && !IsOriginal(group, member) &&
               index.folders.FolderPathOf(member.FolderId()) != nullptr;
    });
}

bool DeletionEngine::ReportProgress(std::string_view path)
{
    // filesDone counts the file before the callback sees it. A callback that returns false cancels
    // the run; with no callback, nothing cancels.
    ++filesDone;
    if (progress && !progress(DeletionProgress{filesDone, path})) {
        lastRun.cancelled = true;
        return false;
    }
    return true;
}

void DeletionEngine::FinishSelectedGroup(const std::vector<std::size_t>& released, bool keptAny)
{
    // What was dealt with (deleted, found gone, or the original skipped) is unchecked; what stays on the disk
    // keeps its check.
    for (const std::size_t position : released)
        UncheckMember(index, lastRun.selectedGroup, position);
    if (keptAny) {
        lastRun.members = SelectedMembersChange::ListAgain;
    } else {
        lastRun.members = SelectedMembersChange::DropReleased;
        lastRun.releasedPositions = released;
    }
}

void DeletionEngine::MarkMemberDeleted(DuplicateGroup& group, std::size_t position, std::uint64_t size)
{
    // A group is added to finishedGroups only on the call that moves it into the finished state.
    // categoriesTouched gains its category once, in sorted order.
    const bool wasFinished = IsGroupFinished(group);
    MarkDeletedInGroup(group, position, size);
    if (!wasFinished && IsGroupFinished(group))
        lastRun.finishedGroups.emplace_back(group.key);
    InsertSorted(lastRun.categoriesTouched, group.category);
}

std::int32_t DeletionEngine::CountForDeletion(DeletionMode mode, std::string_view selectedName)
{
    // An empty selection counts 0 in every mode, AllDuplicates included.
    if (selectedName.empty())
        return 0;
    switch (mode) {
    case DeletionMode::SelectedGroup: {
        const DuplicateGroup* group = index.groups.Find(selectedName);
        return group == nullptr ? 0 : ClampCount(CheckedDuplicatesIn(*group));
    }
    case DeletionMode::AllChecked:
        return ProcessCheckedInAllGroups(DeletionAction::CountOnly, selectedName);
    case DeletionMode::AllDuplicates:
        return ProcessAllDuplicates(DeletionAction::CountOnly);
    }
    return 0;
}

DeletionRunSummary DeletionEngine::Run(DeletionMode mode, std::string_view selectedGroup)
{
    // Without a selected group, nothing touches the disk; the summary only reports
    // NoGroupSelected.
    if (selectedGroup.empty()) {
        lastRun = DeletionRunSummary();
        lastRun.mode = mode;
        lastRun.status = DeletionRunStatus::NoGroupSelected;
        return lastRun;
    }
    switch (mode) {
    case DeletionMode::SelectedGroup:
        DeleteCheckedInSelectedGroup(selectedGroup);
        break;
    case DeletionMode::AllChecked:
        ProcessCheckedInAllGroups(DeletionAction::Delete, selectedGroup);
        break;
    case DeletionMode::AllDuplicates:
        ProcessAllDuplicates(DeletionAction::Delete);
        break;
    // A mode value outside the enum yields an empty summary, still stamped with the mode and name
    // below.
    default:
        lastRun = DeletionRunSummary();
        break;
    }
    lastRun.mode = mode;
    lastRun.selectedGroup.assign(selectedGroup);
    return lastRun;
}

void DeletionEngine::DeleteCheckedInSelectedGroup(std::string_view selectedName)
{
    RunScope run(*this);
    const std::string name(selectedName);
    lastRun.selectedGroup = name;
    DuplicateGroup* group = index.groups.Find(name);
    if (group == nullptr) {
        lastRun.selectedGroupGone = true;
        return;
    }
    std::vector<std::size_t> released;
    bool keptAny = false;
    std::string path;
    // Members whose path cannot be built are skipped: they are neither released nor counted as
    // kept.
    for (std::size_t j = 0; j < group->members.size(); ++j) {
        const GroupMember member = group->members[j];
        if (!member.IsChecked() || member.IsDeleted())
            continue;
        path.clear();
        if (!AppendMemberPath(path, index.folders, *group, member))
            continue;
        // Cancellation is checked only after a member proves deletable-looking, so keptAny is set
        // only when a checked, listed member is left unreached.
        if (lastRun.cancelled) {
            keptAny = true; // checked and not reached
            break;
        }
        // The original is never removed; it is logged and released so that its check comes off.
        if (IsOriginal(*group, member)) {
            WriteLine(SkippingOriginalPrefix, path);
            released.push_back(j);
            continue;
        }
        std::uint64_t size = 0;
        switch (TryDeleteMember(*group, member, path, size)) {
        case FileOutcome::Deleted:
            MarkMemberDeleted(*group, j, size);
            LowerCategoryTotals(index.categories, *group, size);
            released.push_back(j);
            break;
        case FileOutcome::Missing:
            // Gone is as good as deleted; a file that turns up at the path later was never scanned.
            MarkMemberDeleted(*group, j, 0);
            LowerCategoryTotals(index.categories, *group, 0);
            released.push_back(j);
            break;
        case FileOutcome::Failed:
        case FileOutcome::SameAsOriginal:
        case FileOutcome::OriginalMissing:
        case FileOutcome::NotIdentical:
            keptAny = true;
            break;
        }
        // The result is not checked here: a cancel is picked up at the next member, before it is
        // tried.
        ReportProgress(path);
    }
    FinishSelectedGroup(released, keptAny);
}

std::int32_t DeletionEngine::ProcessCheckedInAllGroups(DeletionAction action, std::string_view selectedName)
{
    const bool deleting = action == DeletionAction::Delete;
    std::int64_t count = 0;
    if (!deleting) {
        // A count needs no order: it spares the sort of every name into key order, which the panes no longer make.
        index.groups.ForEach([&](const DuplicateGroup& group) { count += CheckedDuplicatesIn(group); });
        return ClampCount(count);
    }
    RunScope run(*this);
    lastRun.selectedGroup.assign(selectedName);
    std::string path;
    bool keptAny = false;
    // Deletion walks groups in key order. Once cancelled, every later group returns at once.
    index.groups.ForEachInKeyOrder([&](DuplicateGroup& group) {
        if (lastRun.cancelled)
            return;
        const bool selected = group.key == selectedName;
        std::vector<std::size_t> released;
        bool keptHere = false;
        for (std::size_t j = 0; j < group.members.size(); ++j) {
            const GroupMember member = group.members[j];
            if (!member.IsChecked() || member.IsDeleted())
                continue;
            path.clear();
            if (!AppendMemberPath(path, index.folders, group, member))
                continue;
            if (lastRun.cancelled) {
                keptHere = true;
                break;
            }
            if (IsOriginal(group, member)) {
                WriteLine(SkippingOriginalPrefix, path);
                if (selected)
                    released.push_back(j);
                continue;
            }
            std::uint64_t size = 0;
            const FileOutcome outcome = TryDeleteMember(group, member, path, size);
            if (outcome == FileOutcome::Deleted || outcome == FileOutcome::Missing) {
                ++count;
                // The selected group's checks come down with its released members.
                if (!selected && group.checkedCount > 0)
                    --group.checkedCount;
                MarkMemberDeleted(group, j, size);
                LowerCategoryTotals(index.categories, group, size);
                if (selected)
                    released.push_back(j);
            } else {
                keptHere = true;
            }
            ReportProgress(path);
        }
        keptAny = keptAny || keptHere;
        // count is the run-wide total so far, so a deletion in an earlier group is enough to
        // finish the selected group.
        if (selected && (count > 0 || keptHere))
            FinishSelectedGroup(released, keptHere);
    });

    // A cancel counts as keeping files, so the checked files that were never reached are counted
    // again.
    keptAny = keptAny || lastRun.cancelled;
    lastRun.finishedGroupsLeave = true;
    lastRun.checkCountersReset = true;
    // Every category's checkedCount is zeroed first; the recount then restores only the checks
    // that survived.
    for (int i = 0; i < CategoryTableSize; ++i)
        index.categories[i].checkedCount = 0;
    // Files that stayed are still checked; their categories must go on counting them.
    if (keptAny)
        RecountCategoryCheckedCounts(index);
    lastRun.processed = ClampCount(count);
    return lastRun.processed;
}

std::int32_t DeletionEngine::ProcessAllDuplicates(DeletionAction action)
{
    // The duplicates left: one deleted before is not counted again, so the confirmation names what is there.
    std::int64_t count = 0;
    // The count is taken before any deletion in both actions. processed therefore reports the
    // duplicates that were there, not how many went.
    index.groups.ForEach([&count](const DuplicateGroup& group) { count += ComputeGroupFigures(group).duplicates; });
    if (action == DeletionAction::CountOnly)
        return ClampCount(count);

    RunScope run(*this);
    std::string path;
    index.groups.ForEachInKeyOrder([&](DuplicateGroup& group) {
        // A group of one file, or one whose duplicates are all deleted, holds nothing to delete, only its original.
        if (lastRun.cancelled || !ComputeGroupFigures(group).HasDuplicates())
            return;
        for (std::size_t j = 0; j < group.members.size(); ++j) {
            const GroupMember member = group.members[j];
            // A file that was deleted before is not looked for again: whatever bears its path now was never
            // seen by a scan.
            if (member.IsDeleted())
                continue;
            path.clear();
            if (!AppendMemberPath(path, index.folders, group, member))
                continue;
            if (IsOriginal(group, member)) {
                // A missing original is reported as such, once, by CheckOriginal.
                if (CheckOriginal(group).present)
                    WriteLine(SkippingOriginalPrefix, path);
                continue;
            }
            std::uint64_t size = 0;
            const FileOutcome outcome = TryDeleteMember(group, member, path, size);
            if (outcome == FileOutcome::Deleted || outcome == FileOutcome::Missing) {
                MarkMemberDeleted(group, j, size);
                // Category duplicate totals are set to 0 outright, not lowered by the removed
                // size.
                if (group.category >= 0 && group.category < CategoryTableSize) {
                    index.categories[group.category].duplicateCount = 0;
                    index.categories[group.category].duplicateSize = 0;
                }
            }
            // A cancel ends this group's lambda; later groups stop at the cancelled test at the
            // top.
            if (!ReportProgress(path))
                return;
        }
    });

    lastRun.finishedGroupsLeave = true;
    // Every group's listed members are cleared rather than listed again.
    lastRun.members = SelectedMembersChange::Clear;
    // The totals claim that no duplicate is left; after a failure or a stop some are.
    lastRun.noDuplicatesLeft = !lastRun.cancelled && lastRun.failed == 0 && lastRun.keptSafe == 0;
    lastRun.processed = ClampCount(count);
    return lastRun.processed;
}
