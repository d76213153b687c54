/*
 * Splits every task's duplicates into slices of at most FilesPerSlice paths, then lets the thread
 * that calls Run and its helper threads take slices one after another from a shared atomic
 * counter, comparing each slice with its task's original through CompareWithOriginal. Each verdict
 * lands in place in its task's verdicts vector, sized beforehand, so no two threads write the same
 * element. Running figures are merged into one progress record under progressLock, which Progress
 * copies out for another thread. Counts and MoveInto read the tasks and belong after Run has
 * returned; MoveInto also releases them.
 */
#include "scan/ContentCheckBatch.h"

#include "platform/Thread.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace
{

// A group of 50,000 copies is compared in slices, so progress moves and Cancel is seen between them, and no
// slice keeps more than a few hundred paths' worth of verdicts in flight.
constexpr std::size_t FilesPerSlice = 256;

} // namespace

// filesTotal is summed once here and never changed by Run, so FilesTotal can be read while Run
// works without taking the lock.
ContentCheckBatch::ContentCheckBatch(std::vector<ContentCheckTask> taskList) : tasks(std::move(taskList))
{
    for (const ContentCheckTask& task : tasks)
        filesTotal += task.duplicates.size();
    progress.filesTotal = filesTotal;
}

void ContentCheckBatch::Run()
{
    struct Slice {
        std::size_t task = 0;
        std::size_t start = 0;
        std::size_t end = 0;
    };
    std::vector<Slice> slices;
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        ContentCheckTask& task = tasks[t];
        // Every verdict starts as Unchecked, so files that a cancelled run never reaches keep that
        // state; 600 duplicates give the slices 0 to 256, 256 to 512 and 512 to 600.
        task.verdicts.assign(task.duplicates.size(), ContentVerdict());
        for (std::size_t start = 0; start < task.duplicates.size(); start += FilesPerSlice)
            slices.push_back({t, start, std::min(start + FilesPerSlice, task.duplicates.size())});
    }

    // Slices are handed out in order, so the groups are done roughly in the order they were given; each slice
    // writes only its own range of its task's verdicts, which were all made above.
    std::atomic<std::size_t> next{0};
    const auto work = [this, &slices, &next] {
        std::vector<std::string> paths;
        for (;;) {
            // Once cancelled, no thread starts a new slice; a slice already running stops between
            // blocks inside CompareWithOriginal.
            if (Cancelled())
                return;
            // A relaxed counter is enough because it only hands out distinct indexes; the slices
            // vector no longer changes once work starts.
            const std::size_t s = next.fetch_add(1, std::memory_order_relaxed);
            if (s >= slices.size())
                return;
            const Slice& slice = slices[s];
            ContentCheckTask& task = tasks[slice.task];
            paths.assign(task.duplicates.begin() + static_cast<std::ptrdiff_t>(slice.start),
                         task.duplicates.begin() + static_cast<std::ptrdiff_t>(slice.end));
            {
                const std::lock_guard<std::mutex> guard(progressLock);
                // A slice always has start below end, so its first path exists.
                progress.currentPath = paths.front();
            }
            // The comparison reports running figures for its slice; the batch adds what is new since the last.
            std::uint64_t bytesCounted = 0;
            std::size_t filesCounted = 0;
            std::vector<ContentVerdict> found =
                CompareWithOriginal(task.originalPath, paths, &cancel, [&](const ContentCheckProgress& report) {
                    // The clamp keeps files minus filesCounted from going below zero; reports of 1
                    // and then 3 files add 1 and then 2.
                    const std::size_t files = std::min(report.filesDone, paths.size());
                    const std::lock_guard<std::mutex> guard(progressLock);
                    // Only the growth since the last report is added: reports of 4 MB and then 10
                    // MB add 4 MB and then 6 MB.
                    progress.bytesRead += report.bytesRead - bytesCounted;
                    progress.filesDone += files - filesCounted;
                    progress.currentPath = report.currentPath;
                    bytesCounted = report.bytesRead;
                    filesCounted = files;
                });
            // The slice's verdicts go into its own range of the task's vector, starting at
            // slice.start.
            std::move(found.begin(), found.end(), task.verdicts.begin() + static_cast<std::ptrdiff_t>(slice.start));
            const std::lock_guard<std::mutex> guard(progressLock);
            // Files the reports did not cover are counted here, so after all slices filesDone
            // reaches filesTotal.
            progress.filesDone += paths.size() - filesCounted;
        }
    };

    // hardware_concurrency may report 0, hence the floor of one thread.
    unsigned threads = threadCount != 0 ? threadCount : std::max(1u, std::thread::hardware_concurrency());
    // No more threads than slices: 3 slices on 8 cores give 3 threads, two helpers and the caller.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(slices.size(), 1)));
    std::vector<platform::Thread> helpers;
    helpers.reserve(threads - 1);
    for (unsigned i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    // The calling thread works as well, and the joins below ensure every verdict is written before
    // Run returns.
    work();
    for (platform::Thread& helper : helpers)
        helper.join();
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
            // Before Run the verdicts are empty, so every duplicate counts as unchecked.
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
            // Unchecked verdicts are not stored, so the cache keeps nothing for files the run did
            // not reach.
            if (task.verdicts[i].state != ContentState::Unchecked)
                cache.Store(task.originalPath, task.duplicates[i], std::move(task.verdicts[i]));
        }
        // Swapping with an empty vector frees the capacity as well, which clear would keep.
        std::vector<std::string>().swap(task.duplicates);
        std::vector<ContentVerdict>().swap(task.verdicts);
    }
    std::vector<ContentCheckTask>().swap(tasks);
}
