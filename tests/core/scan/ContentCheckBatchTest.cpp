/*
 * Tests ContentCheckBatch, which takes tasks, each an original path with its duplicate paths,
 * compares every duplicate with its original and fills that task's verdicts in duplicate order.
 * Run can go on a worker thread while another thread polls Progress, and a Cancel before or during
 * Run leaves the undecided verdicts Unchecked. After a run, Counts totals the states, Tasks
 * exposes the verdicts and MoveInto hands them to a ContentVerdictCache. StateFor then reports a
 * stored Identical only while the files stay as they were compared. Changing SetThreadCount must
 * not change any verdict.
 */
#include "scan/ContentCheckBatch.h"

#include "FileTreeTest.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <thread>
#include <vector>

namespace
{

// FileTreeTest supplies root for writing files and Path for naming them in calls.
class ContentCheckBatchTest : public FileTreeTest
{
};

// 300 copies span two slices: each verdict must land on its own path, also past the first slice.
TEST_F(ContentCheckBatchTest, EveryVerdictBelongsToItsOwnPathAcrossSlicesAndTasks)
{
    root.WriteFile("a-original", "alpha content");
    root.WriteFile("b-original", "beta");
    std::vector<std::string> aCopies;
    std::vector<ContentState> aExpected;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "a-" + std::to_string(i);
        // Every seventh differs in its last byte, every eleventh in its size, and #299 does not exist.
        if (i == 299) {
            aExpected.push_back(ContentState::Unreadable);
        } else if (i % 11 == 0) {
            root.WriteFile(name, "alpha content!");
            aExpected.push_back(ContentState::Differs);
        } else if (i % 7 == 0) {
            root.WriteFile(name, "alpha contenT");
            aExpected.push_back(ContentState::Differs);
        } else {
            root.WriteFile(name, "alpha content");
            aExpected.push_back(ContentState::Identical);
        }
        aCopies.push_back(Path(name));
    }
    root.WriteFile("b-1", "beta");
    std::vector<ContentCheckTask> tasks(2);
    tasks[0].originalPath = Path("a-original");
    tasks[0].duplicates = aCopies;
    tasks[1].originalPath = Path("b-original");
    tasks[1].duplicates = {Path("b-1")};

    ContentCheckBatch batch(std::move(tasks));
    // The total is 300 a-copies plus one b-copy, which is 301; originals are not counted.
    EXPECT_EQ(batch.FilesTotal(), 301u);
    // Run on a worker as the window does, reading the progress meanwhile.
    std::thread worker([&batch] { batch.Run(); });
    std::size_t lastDone = 0;
    // The loop polls without sleeping; filesDone must never go back or pass the total, and the
    // loop ends only once every file is counted.
    for (;;) {
        const ContentCheckBatchProgress progress = batch.Progress();
        EXPECT_GE(progress.filesDone, lastDone);
        EXPECT_LE(progress.filesDone, progress.filesTotal);
        lastDone = progress.filesDone;
        if (progress.filesDone == progress.filesTotal)
            break;
        std::this_thread::yield();
    }
    worker.join();

    const std::vector<ContentCheckTask>& done = batch.Tasks();
    ASSERT_EQ(done[0].verdicts.size(), 300u);
    // Verdicts are indexed like duplicates, so an entry landing on the wrong index shows up here.
    for (std::size_t i = 0; i < aExpected.size(); ++i)
        EXPECT_EQ(done[0].verdicts[i].state, aExpected[i]) << done[0].duplicates[i];
    EXPECT_EQ(done[1].verdicts.at(0).state, ContentState::Identical);
    const ContentCheckCounts counts = batch.Counts();
    // From the loop above: 28 multiples of 11 and 39 other multiples of 7 below 299 make 67
    // Differs, 232 a-copies plus b-1 make 233 Identical, and #299 is the 1 Unreadable.
    EXPECT_EQ(counts.identical + counts.differs + counts.unreadable, 301u);
    EXPECT_EQ(counts.unreadable, 1u);
    EXPECT_EQ(counts.unchecked, 0u);
    EXPECT_GT(batch.Progress().bytesRead, 0u);

    ContentVerdictCache cache;
    // The cache is keyed by the pair (original, duplicate), so the same duplicate under another
    // original has no entry.
    batch.MoveInto(cache);
    EXPECT_EQ(cache.StateFor(Path("a-original"), Path("a-1")), ContentState::Identical);
    EXPECT_EQ(cache.StateFor(Path("a-original"), Path("a-7")), ContentState::Differs);
    EXPECT_EQ(cache.StateFor(Path("b-original"), Path("b-1")), ContentState::Identical);
    // Never compared with this original: nothing is claimed.
    EXPECT_EQ(cache.StateFor(Path("b-original"), Path("a-1")), ContentState::Unchecked);
}

TEST_F(ContentCheckBatchTest, ABatchCancelledBeforeItRunsReadsNothingAndStoresNothing)
{
    root.WriteFile("original", "same");
    root.WriteFile("copy", "same");
    std::vector<ContentCheckTask> tasks(1);
    tasks[0].originalPath = Path("original");
    tasks[0].duplicates = {Path("copy")};
    ContentCheckBatch batch(std::move(tasks));
    // Cancel comes before Run, so the single copy is never decided.
    batch.Cancel();
    batch.Run();
    EXPECT_EQ(batch.Counts().unchecked, 1u);
    EXPECT_EQ(batch.Progress().bytesRead, 0u);
    ContentVerdictCache cache;
    batch.MoveInto(cache);
    // Only an Unchecked verdict existed, and it is not stored.
    EXPECT_EQ(cache.size(), 0u);
}

// Cancel lands wherever the worker is: whatever was decided by then must be right, the rest Unchecked.
TEST_F(ContentCheckBatchTest, ACancelWhileRunningLeavesOnlyRightOrUncheckedVerdicts)
{
    // 40 copies of 4 MiB each take long enough to read that the Cancel lands partway through.
    const std::string content(4 * 1024 * 1024, 'q');
    root.WriteFile("original", content);
    std::vector<ContentCheckTask> tasks(1);
    tasks[0].originalPath = Path("original");
    for (int i = 0; i < 40; ++i) {
        root.WriteFile("copy" + std::to_string(i), content);
        tasks[0].duplicates.push_back(Path("copy" + std::to_string(i)));
    }
    ContentCheckBatch batch(std::move(tasks));
    std::thread worker([&batch] { batch.Run(); });
    // The loop waits until reading has begun, or until every file is done, so it also ends if the
    // batch finishes first.
    while (batch.Progress().bytesRead == 0 && batch.Progress().filesDone < batch.FilesTotal())
        std::this_thread::yield();
    batch.Cancel();
    worker.join();
    // Every copy equals the original, so any Differs or Unreadable here would be a wrong verdict.
    for (const ContentVerdict& verdict : batch.Tasks()[0].verdicts)
        EXPECT_TRUE(verdict.state == ContentState::Identical || verdict.state == ContentState::Unchecked);
}

TEST_F(ContentCheckBatchTest, TheShownStateFollowsTheFilesAfterTheCheck)
{
    root.WriteFile("original", "kept");
    root.WriteFile("same", "kept");
    root.WriteFile("locked", "kept");
    ContentVerdictCache cache;
    ContentVerdict unreadable;
    unreadable.state = ContentState::Unreadable;
    unreadable.reason = "Could not open it.";
    // "locked" is not part of the batch, so its stored Unreadable must survive MoveInto.
    cache.Store(Path("original"), Path("locked"), unreadable);
    std::vector<ContentCheckTask> tasks(1);
    tasks[0].originalPath = Path("original");
    tasks[0].duplicates = {Path("same")};
    ContentCheckBatch batch(std::move(tasks));
    batch.Run();
    batch.MoveInto(cache);
    ASSERT_EQ(cache.StateFor(Path("original"), Path("same")), ContentState::Identical);

    // Replaced after the check by other bytes of the same size: "Identical" is no longer claimed.
    root.WriteFile("same.new", "KEPT");
    // The rename keeps the size but puts another file under the name, and the cache is expected to
    // notice that.
    ASSERT_EQ(::rename(Path("same.new").c_str(), Path("same").c_str()), 0);
    EXPECT_EQ(cache.StateFor(Path("original"), Path("same")), ContentState::Unchecked);
    // A file that could not be read stays "Unreadable", even once it is gone.
    ::unlink(Path("locked").c_str());
    EXPECT_EQ(cache.StateFor(Path("original"), Path("locked")), ContentState::Unreadable);
}

// Groups are compared on several threads: whatever the number, every verdict is the one a single thread finds, on
// its own path, and the progress ends at the total.
TEST_F(ContentCheckBatchTest, VerdictsDoNotDependOnTheNumberOfThreads)
{
    std::vector<ContentCheckTask> tasks;
    std::vector<std::vector<ContentState>> expected;
    // Group g has 1 + 3g copies (1 for group 0, 34 for group 11, 210 in all) and (g % 4) * 100000
    // bytes, so groups 0, 4 and 8 are empty.
    for (int group = 0; group < 12; ++group) {
        const std::string original = "g" + std::to_string(group);
        // Sizes from empty to over a block, so some groups take one read and some several.
        std::string content(static_cast<std::size_t>(group % 4) * 100'000, static_cast<char>('a' + group));
        root.WriteFile(original, content);
        ContentCheckTask task;
        task.originalPath = Path(original);
        std::vector<ContentState> states;
        for (int copy = 0; copy < 1 + group * 3; ++copy) {
            const std::string name = original + "-" + std::to_string(copy);
            std::string bytes = content;
            ContentState state = ContentState::Identical;
            // An empty file has no last byte to change, so in group 4, copy 4 stays Identical,
            // while copy 6 still differs by the appended byte.
            if (copy % 5 == 4 && !bytes.empty()) {
                bytes.back() = '!';
                state = ContentState::Differs;
            } else if (copy % 7 == 6) {
                bytes += '!';
                state = ContentState::Differs;
            }
            root.WriteFile(name, bytes);
            task.duplicates.push_back(Path(name));
            states.push_back(state);
        }
        tasks.push_back(std::move(task));
        expected.push_back(std::move(states));
    }

    // Each thread count runs its own batch built from the same tasks, and every run is checked
    // against the same expected states.
    for (unsigned threads : {1u, 2u, 5u, 0u}) {
        SCOPED_TRACE(threads);
        ContentCheckBatch batch(tasks);
        batch.SetThreadCount(threads);
        batch.Run();
        const std::vector<ContentCheckTask>& done = batch.Tasks();
        ASSERT_EQ(done.size(), expected.size());
        for (std::size_t t = 0; t < done.size(); ++t) {
            ASSERT_EQ(done[t].verdicts.size(), expected[t].size());
            for (std::size_t i = 0; i < expected[t].size(); ++i)
                EXPECT_EQ(done[t].verdicts[i].state, expected[t][i]) << done[t].duplicates[i];
        }
        const ContentCheckBatchProgress progress = batch.Progress();
        // Without a cancel, progress ends at FilesTotal (210) and no verdict is left Unchecked.
        EXPECT_EQ(progress.filesDone, batch.FilesTotal());
        EXPECT_EQ(batch.Counts().unchecked, 0u);
    }
}

} // namespace
