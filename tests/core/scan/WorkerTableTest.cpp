/*
 * Drives WorkerTable through whole scans on temporary trees: several root workers filling one
 * shared ScanIndex, stops sent by the table or its destructor, failing or missing sinks, row id
 * uniqueness and the table's capacity. Sink callbacks hold workers at chosen reports with latches,
 * futures or spin loops, so the main thread acts at a known point of each walk. Results are read
 * back from the sink's recorded state sequences, the rows' counters and final states, and the
 * index's groups.
 */
#include "scan/WorkerTable.h"

#include "tests/core/TestSupport.h"
#include "RecordingSink.h"
#include "scan/GroupIndex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

using testing_tree::Folder;
using testing_tree::TempTree;

namespace
{

// Passed to WaitForAllWorkers as its keep-waiting callback: it yields and returns true. A callback
// returning false makes the wait give up and return false, as the given-up wait test shows.
bool KeepWaiting()
{
    std::this_thread::yield();
    return true;
}

// Each test gets an emptied index, its own temporary tree and a recording sink; fields are built
// in declaration order, so top is taken from an already built tree.
class WorkerTableTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearIndex(index); }

    ScanIndex index;
    TempTree tree;
    Folder top = tree.Root();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

TEST_F(WorkerTableTest, TwoRootsAtOnceFillOneIndex)
{
    Folder one = top.MakeFolder("one");
    Folder two = top.MakeFolder("two");
    one.WriteFile("a.txt");
    two.WriteFile("a.txt");
    // Besides the shared a.txt, each folder gets 1500 names of its own, so 3002 files are walked
    // and only a.txt collides: 3001 groups, one with two members.
    for (int i = 0; i < 1500; ++i) {
        one.WriteFile("one" + std::to_string(i));
        two.WriteFile("two" + std::to_string(i));
    }

    WorkerTable table(index);
    const std::uint64_t firstId = table.MakeRowId();
    const std::uint64_t secondId = table.MakeRowId();
    ASSERT_TRUE(table.StartRootWorker(0, tree.Path() + "one", firstId, sink));
    // Only the second path ends with a slash; the check on root(0).path shows a slash is added
    // where missing.
    ASSERT_TRUE(table.StartRootWorker(1, tree.Path() + "two/", secondId, sink));
    ASSERT_TRUE(table.WaitForAllWorkers(&KeepWaiting));

    ASSERT_EQ(table.size(), 2u);
    EXPECT_TRUE(table.AllWorkersDeletable());
    const std::vector<ScanState> normalCourse{
        ScanState::Started,  ScanState::Running,    ScanState::SearchingDuplicates,
        ScanState::Finished, ScanState::Finalizing, ScanState::Completed};
    for (const std::uint64_t rowId : {firstId, secondId}) {
        EXPECT_EQ(sink->StatesOf(rowId), normalCourse);
        EXPECT_TRUE(table.IsRootDeletable(rowId));
    }
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table.root(i).finalState, static_cast<std::int32_t>(ScanState::Completed));
    EXPECT_EQ(table.root(0).path, tree.Path() + "one/");
    EXPECT_EQ(table.root(0).filesFound + table.root(1).filesFound, 3002u);

    const DuplicateGroup* shared = index.groups.Find("a.txt");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->members.size(), 2u);
    // Only whichever a.txt arrives second joins an existing group, so the two rows together count
    // one duplicate.
    EXPECT_EQ(table.root(0).duplicatesFound + table.root(1).duplicatesFound, 1);
    EXPECT_EQ(index.groups.size(), 3001u);
    EXPECT_EQ(index.folders.size(), 2u);
}

TEST_F(WorkerTableTest, StoppingEndsEveryWalkWithForcedStop)
{
    for (const char* name : {"one", "two"}) {
        Folder folder = top.MakeFolder(name);
        for (int i = 0; i < 100; ++i)
            folder.WriteFile("f" + std::to_string(i));
    }

    // Each worker holds at its first walk report until both have arrived and the stop was requested.
    std::latch bothWalking(2);
    std::promise<void> stopped;
    std::shared_future<void> stoppedSignal = stopped.get_future().share();
    sink->onUpdate = [&](const RecordingSink::Update& update) {
        // Each worker's first walk report has filesFound 1; the latch frees the main thread once
        // both are there, and both then block on the shared future until the stop is sent.
        if (update.state == ScanState::SearchingDuplicates && update.filesFound == 1) {
            bothWalking.count_down();
            stoppedSignal.wait();
        }
        return true;
    };

    WorkerTable table(index);
    ASSERT_TRUE(table.StartRootWorker(0, tree.Path() + "one", 11, sink));
    ASSERT_TRUE(table.StartRootWorker(1, tree.Path() + "two", 22, sink));
    bothWalking.wait();
    EXPECT_FALSE(table.AllWorkersDeletable());
    EXPECT_FALSE(table.IsRootDeletable(11));
    table.StopAllWorkers();
    stopped.set_value();
    ASSERT_TRUE(table.WaitForAllWorkers(&KeepWaiting));

    for (const std::uint64_t rowId : {11u, 22u}) {
        const auto updates = sink->UpdatesOf(rowId);
        ASSERT_FALSE(updates.empty());
        EXPECT_EQ(updates.back().state, ScanState::ForcedStop);
        // The ForcedStop report still carries 1 file, so neither worker took another file after
        // its held report.
        EXPECT_EQ(updates.back().filesFound, 1u);
    }
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table.root(i).finalState, static_cast<std::int32_t>(ScanState::ForcedStop));
}

// A stop that comes after the walk went through (here: when its end is reported) leaves a whole result: the root
// completes, as one that was never stopped.
TEST_F(WorkerTableTest, AStopAfterTheWalkWentThroughStillCompletes)
{
    Folder folder = top.MakeFolder("one");
    for (int i = 0; i < 10; ++i)
        folder.WriteFile("f" + std::to_string(i));
    WorkerTable table(index);
    // The worker holds at the report of its walk's end until the table's owner has asked it to stop.
    std::promise<void> walkedThrough;
    std::promise<void> stopSent;
    std::shared_future<void> stopSentSignal = stopSent.get_future().share();
    sink->onUpdate = [&](const RecordingSink::Update& update) {
        // Finished marks the walk's end; the promise tells the main thread, which stops the table
        // before releasing the worker.
        if (update.state == ScanState::Finished) {
            walkedThrough.set_value();
            stopSentSignal.wait();
        }
        return true;
    };
    ASSERT_TRUE(table.StartRootWorker(0, tree.Path() + "one", 11, sink));
    walkedThrough.get_future().wait();
    table.StopAllWorkers();
    stopSent.set_value();
    ASSERT_TRUE(table.WaitForAllWorkers(&KeepWaiting));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_TRUE(table.root(0).stopRequested.load()) << "the stop came";
    // The flag is set, yet the row ends Completed with all 10 files counted.
    EXPECT_EQ(table.root(0).finalState, static_cast<std::int32_t>(ScanState::Completed));
    EXPECT_EQ(sink->StatesOf(11).back(), ScanState::Completed);
    EXPECT_EQ(table.root(0).filesFound.load(), 10u);
}

TEST_F(WorkerTableTest, AGivenUpWaitLeavesTheWorkersToTheDestructor)
{
    for (int i = 0; i < 50; ++i)
        top.WriteFile("f" + std::to_string(i));
    // The row is reached through this atomic because root(0) exists only after StartRootWorker,
    // while the callback may already run; a null pointer keeps it spinning.
    std::atomic<const ScanRoot*> running{nullptr};
    // The worker holds at its first walk report until the stop arrives; only the destructor sends it.
    sink->onUpdate = [&running](const RecordingSink::Update& update) {
        if (update.state == ScanState::SearchingDuplicates) {
            for (;;) {
                const ScanRoot* root = running.load();
                if (root != nullptr && root->stopRequested.load())
                    break;
                std::this_thread::yield();
            }
        }
        return true;
    };
    {
        WorkerTable table(index);
        ASSERT_TRUE(table.StartRootWorker(0, tree.Path(), 7, sink));
        running.store(&table.root(0));
        // The callback gives up at once while the worker is still held, so the wait returns false
        // with the worker alive.
        EXPECT_FALSE(table.WaitForAllWorkers([] { return false; }));
    }
    // Once the table's scope has closed, row 7's last recorded report must be ForcedStop.
    EXPECT_EQ(sink->UpdatesOf(7).back().state, ScanState::ForcedStop);
}

TEST_F(WorkerTableTest, FailuresEndTheRootWithErrors)
{
    top.WriteFile("file.txt");

    struct Case {
        const char* what;
        std::function<bool(const RecordingSink::Update&)> onUpdate;
        std::vector<ScanState> states;
    };
    // The first case refuses every report, and the recording ends after Running. The second throws
    // at the first walk report and again at the errors report, yet the run still ends with
    // FinishedWithErrors recorded and is waited for.
    const Case cases[]{
        {"the list is gone",
         [](const RecordingSink::Update&) { return false; },
         {ScanState::Started, ScanState::Running}},
        {"the sink throws during the walk",
         [](const RecordingSink::Update& update) -> bool {
             if (update.state == ScanState::SearchingDuplicates || update.state == ScanState::FinishedWithErrors)
                 throw std::runtime_error("list failure");
             return true;
         },
         {ScanState::Started, ScanState::Running, ScanState::SearchingDuplicates, ScanState::FinishedWithErrors}},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.what);
        auto failing = std::make_shared<RecordingSink>();
        failing->onUpdate = expected.onUpdate;
        WorkerTable table(index);
        ASSERT_TRUE(table.StartRootWorker(0, tree.Path(), 5, failing));
        ASSERT_TRUE(table.WaitForAllWorkers(nullptr));
        EXPECT_EQ(failing->StatesOf(5), expected.states);
        // Both ways the row still reaches Deletable.
        EXPECT_EQ(table.root(0).GetState(), ScanState::Deletable);
    }

    // A sink that is gone before the worker starts: nothing to report to, and nothing reported as done.
    WorkerTable table(index);
    ASSERT_TRUE(table.StartRootWorker(0, tree.Path(), 6, std::weak_ptr<RowSink>()));
    ASSERT_TRUE(table.WaitForAllWorkers(&KeepWaiting));
    EXPECT_EQ(table.root(0).filesFound.load(), 0u);
    ASSERT_EQ(table.root(0).GetState(), ScanState::Deletable);
    // With no sink nothing is walked, yet the row is marked FinishedWithErrors and Deletable.
    EXPECT_EQ(table.root(0).finalState, static_cast<std::int32_t>(ScanState::FinishedWithErrors));
}

// Workers gather files and add them to the shared index in batches under one lock; with roots that share
// every name, a batch that lost, doubled or mixed up files would show in the groups.
TEST_F(WorkerTableTest, RootsOnSeveralThreadsAddWholeBatchesToOneIndex)
{
    // Every root holds the same 2100 names (3 folders of 700), split by odd and even index between
    // .txt and .jpg. Each name therefore makes one group with four members.
    constexpr int Roots = 4, Folders = 3, FilesPerFolder = 700;
    for (int r = 0; r < Roots; ++r) {
        Folder root = top.MakeFolder("r" + std::to_string(r));
        for (int f = 0; f < Folders; ++f) {
            Folder folder = root.MakeFolder("d" + std::to_string(f));
            for (int i = 0; i < FilesPerFolder; ++i)
                folder.WriteFile("f" + std::to_string(f) + "-" + std::to_string(i) + (i % 2 ? ".txt" : ".jpg"));
        }
    }

    WorkerTable table(index);
    for (int r = 0; r < Roots; ++r)
        ASSERT_TRUE(table.StartRootWorker(r, tree.Path() + "r" + std::to_string(r), table.MakeRowId(), sink));
    ASSERT_TRUE(table.WaitForAllWorkers(&KeepWaiting));

    constexpr int Names = Folders * FilesPerFolder;
    std::int64_t joined = 0;
    for (int r = 0; r < Roots; ++r) {
        EXPECT_EQ(table.root(r).finalState, static_cast<std::int32_t>(ScanState::Completed));
        EXPECT_EQ(table.root(r).filesFound.load(), static_cast<std::uint64_t>(Names));
        joined += table.root(r).duplicatesFound.load();
    }
    // Every file after the first of its name joins a group, whichever root came first.
    EXPECT_EQ(joined, (Roots - 1) * Names);
    EXPECT_EQ(index.groups.size(), static_cast<std::size_t>(Names));
    // Each file counts once, in either category 2 or category 7, 8400 in all.
    EXPECT_EQ(index.categories[2].fileCount + index.categories[7].fileCount, Roots * Names);
    std::size_t checked = 0;
    index.groups.ForEach([&](const DuplicateGroup& group) {
        ASSERT_EQ(group.members.size(), static_cast<std::size_t>(Roots)) << group.key;
        const std::string_view key = group.key;
        // For key "f1-5.txt", substr(1, find('-') - 1) gives "1", so every member must lie under a
        // folder named d1.
        const std::string folderPart = "/d" + std::string(key.substr(1, key.find('-') - 1)) + "/";
        std::unordered_set<std::string> paths;
        for (const GroupMember member : group.members) {
            const auto path = MemberPath(index, group, member);
            ASSERT_TRUE(path);
            EXPECT_NE(path->find(folderPart), std::string::npos) << *path;
            paths.insert(*path);
        }
        // Four different paths: no member was added twice or taken from another root's folder.
        EXPECT_EQ(paths.size(), static_cast<std::size_t>(Roots)) << group.key;
        ++checked;
    });
    EXPECT_EQ(checked, static_cast<std::size_t>(Names));
}

TEST_F(WorkerTableTest, RowIdsAreUniqueWithinATable)
{
    WorkerTable table(index);
    std::unordered_set<std::uint64_t> ids;
    // 20000 ids in a row; insert returns false on any repeat.
    for (int i = 0; i < 20000; ++i)
        EXPECT_TRUE(ids.insert(table.MakeRowId()).second);
}

TEST_F(WorkerTableTest, RefusesRowsOutsideTheTableAndAFullTable)
{
    WorkerTable table(index);
    // 2048 and -1 lie outside the row range, so nothing starts and the size stays 0.
    EXPECT_FALSE(table.StartRootWorker(2048, tree.Path(), 1, sink));
    EXPECT_FALSE(table.StartRootWorker(-1, tree.Path(), 2, sink));
    EXPECT_EQ(table.size(), 0u);
    EXPECT_TRUE(table.AllWorkersDeletable());
    // An id with no row counts as deletable, and waiting on an empty table succeeds.
    EXPECT_TRUE(table.IsRootDeletable(1));
    EXPECT_TRUE(table.WaitForAllWorkers(&KeepWaiting));

    // Rows can be deleted and added again, so row indexes repeat; the table still ends at its capacity.
    const std::string missing = tree.Path() + "missing";
    for (std::size_t i = 0; i < WorkerTable::Capacity; ++i) {
        // Row indexes cycle through 0 to 3 and each worker scans a path that does not exist, so
        // every run ends quickly; ids run from 100 upward.
        ASSERT_TRUE(table.StartRootWorker(static_cast<std::int32_t>(i % 4), missing, 100 + i, sink));
        if (i % 64 == 63) {
            ASSERT_TRUE(table.WaitForAllWorkers(nullptr)); // keeps the number of live threads small
        }
    }
    // After Capacity starts the table is full, so even a valid row is refused and the size stays
    // at Capacity.
    EXPECT_FALSE(table.StartRootWorker(0, tree.Path(), 1, sink));
    EXPECT_EQ(table.size(), WorkerTable::Capacity);
    ASSERT_TRUE(table.WaitForAllWorkers(&KeepWaiting));
    // Row 100 scanned a missing path, so its last report is FinishedWithErrors.
    EXPECT_EQ(sink->StatesOf(100).back(), ScanState::FinishedWithErrors);
}

} // namespace
