/*
 * Compares each task's duplicates with its original in slices. Progress is published under a mutex
 * so that another thread can poll Progress while Run works. Afterwards Counts tallies the
 * verdicts, and MoveInto hands the checked ones to a ContentVerdictCache and frees the batch.
 */
#include "scan/ContentCheckBatch.h"

#include <algorithm>
#include <utility>

namespace
{

// A group of 50,000 copies is compared in slices, so progress moves and Cancel is seen between them, and no
// slice keeps more than a few hundred paths' worth of verdicts in flight.
constexpr std::size_t FilesPerSlice = 256;

} // namespace

ContentCheckBatch::ContentCheckBatch(std::vector<ContentCheckTask> taskList) : tasks(std::move(taskList))
{
    // Only duplicates are counted here; the originals are not included in filesTotal.
    for (const ContentCheckTask& task : tasks)
        filesTotal += task.duplicates.size();
    progress.filesTotal = filesTotal;
}

void ContentCheckBatch::Run()
{
    std::size_t filesBefore = 0;
    std::uint64_t bytesBefore = 0;
    std::vector<std::string> slice;
    for (ContentCheckTask& task : tasks) {
        // Sized up front so that each slice's verdicts land at their own positions.
        task.verdicts.assign(task.duplicates.size(), ContentVerdict());
        // With 600 duplicates the slices are 0–256, 256–512 and 512–600.
        for (std::size_t start = 0; start < task.duplicates.size(); start += FilesPerSlice) {
            // Checked only between slices; within a slice, CompareWithOriginal receives the cancel
            // flag itself.
            if (Cancelled())
                return;
            const std::size_t end = std::min(start + FilesPerSlice, task.duplicates.size());
            slice.assign(task.duplicates.begin() + static_cast<std::ptrdiff_t>(start),
                         task.duplicates.begin() + static_cast<std::ptrdiff_t>(end));
            {
                const std::lock_guard<std::mutex> guard(progressLock);
                progress.currentPath = slice.front();
            }
            std::uint64_t sliceBytes = 0;
            std::vector<ContentVerdict> found =
                CompareWithOriginal(task.originalPath, slice, &cancel, [&](const ContentCheckProgress& report) {
                    sliceBytes = report.bytesRead;
                    const std::lock_guard<std::mutex> guard(progressLock);
                    progress.filesDone = filesBefore + std::min(report.filesDone, slice.size());
                    progress.bytesRead = bytesBefore + report.bytesRead;
                    progress.currentPath = report.currentPath;
                });
            // The verdicts follow the slice's order, so they are moved back to the positions from
            // start onward.
            std::move(found.begin(), found.end(), task.verdicts.begin() + static_cast<std::ptrdiff_t>(start));
            filesBefore += slice.size();
            bytesBefore += sliceBytes;
            // Once the slice is done the totals are set exactly, replacing whatever the last
            // callback reported.
            const std::lock_guard<std::mutex> guard(progressLock);
            progress.filesDone = filesBefore;
            progress.bytesRead = bytesBefore;
        }
    }
}

ContentCheckBatchProgress ContentCheckBatch::Progress() const
{
    const std::lock_guard<std::mutex> guard(progressLock);
    return progress;
}

ContentCheckCounts ContentCheckBatch::Counts() const
{
    ContentCheckCounts counts;
    for (const ContentCheckTask& task : tasks) {
        for (std::size_t i = 0; i < task.duplicates.size(); ++i) {
            // A duplicate with no verdict entry counts as unchecked.
            const ContentState state = i < task.verdicts.size() ? task.verdicts[i].state : ContentState::Unchecked;
            switch (state) {
            case ContentState::Identical:
                ++counts.identical;
                break;
            case ContentState::Differs:
                ++counts.differs;
                break;
            case ContentState::Unreadable:
                ++counts.unreadable;
                break;
            case ContentState::SameFile:
                ++counts.sameFile;
                break;
            case ContentState::Unchecked:
                ++counts.unchecked;
                break;
            }
        }
    }
    return counts;
}

void ContentCheckBatch::MoveInto(ContentVerdictCache& cache)
{
    for (ContentCheckTask& task : tasks) {
        for (std::size_t i = 0; i < task.verdicts.size(); ++i) {
            // Unchecked verdicts are not cached.
            if (task.verdicts[i].state != ContentState::Unchecked)
                cache.Store(task.originalPath, task.duplicates[i], std::move(task.verdicts[i]));
        }
        // Swapping with empty vectors releases the memory; afterwards Counts finds no tasks to
        // count.
        std::vector<std::string>().swap(task.duplicates);
        std::vector<ContentVerdict>().swap(task.verdicts);
    }
    std::vector<ContentCheckTask>().swap(tasks);
}
