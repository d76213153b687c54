/*
 * Builds the path pairs the content check compares, and looks up the verdict already found for one
 * member. Both functions get paths from MemberPath over the scan index and pair the group's
 * original with another member. ContentCheckTasksFor collects those pairs for many groups up
 * front. KnownContentState asks the verdict cache about the same (original, member) pair.
 */
#include "report/ContentCheckTasks.h"

#include "scan/GroupIndex.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace
{

bool OriginalListed(const DuplicateGroup& group)
{
    // The original is found by its folder id, not by its position among the members.
    return std::any_of(group.members.begin(), group.members.end(),
                       [&group](GroupMember member) { return member.FolderId() == group.originalFolderId; });
}

} // namespace

std::vector<ContentCheckTask> ContentCheckTasksFor(const ScanIndex& index,
                                                   const std::vector<const DuplicateGroup*>& groups)
{
    std::vector<ContentCheckTask> tasks;
    for (const DuplicateGroup* group : groups) {
        if (group == nullptr || !group->HasDuplicates() || !OriginalListed(*group))
            continue;
        std::optional<std::string> originalPath =
            MemberPath(index, *group, GroupMember::ForFolder(group->originalFolderId));
        if (!originalPath)
            continue;
        ContentCheckTask task;
        task.originalPath = std::move(*originalPath);
        for (const GroupMember member : group->members) {
            // Every member in the original's folder is left out, along with deleted members and
            // folder ids below 1.
            if (member.IsDeleted() || member.FolderId() < 1 || member.FolderId() == group->originalFolderId)
                continue;
            // A member whose path cannot be built is dropped without a failure.
            if (std::optional<std::string> path = MemberPath(index, *group, member))
                task.duplicates.push_back(std::move(*path));
        }
        // A group whose other members were all skipped adds no task.
        if (!task.duplicates.empty())
            tasks.push_back(std::move(task));
    }
    return tasks;
}

ContentState KnownContentState(const ScanIndex& index, const ContentVerdictCache& cache, const DuplicateGroup& group,
                               std::size_t position)
{
    // An empty cache or an out-of-range position answers at once, without building paths.
    if (cache.size() == 0 || position >= group.members.size())
        return ContentState::Unchecked;
    const GroupMember member = group.members[position];
    if (member.FolderId() == group.originalFolderId)
        return ContentState::Unchecked;
    const std::optional<std::string> originalPath =
        MemberPath(index, group, GroupMember::ForFolder(group.originalFolderId));
    const std::optional<std::string> path = MemberPath(index, group, member);
    if (!originalPath || !path)
        return ContentState::Unchecked;
    // The key is the same pair of paths ContentCheckTasksFor produces.
    return cache.StateFor(*originalPath, *path);
}
