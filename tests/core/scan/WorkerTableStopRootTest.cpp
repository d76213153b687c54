/*
 * Checks that a stop aimed at one row id ends only that row's worker with ForcedStop while the
 * other row completes. It also checks that stopping an unknown id, or a row whose worker has
 * ended, changes nothing. The sink callback parks both workers on one mutex and condition variable
 * at their Running report, so the stops are issued before either walk begins.
 */
#include "scan/WorkerTable.h"

#include "tests/core/platform/TempTree.h"
#include "RecordingSink.h"
#include "scan/GroupIndex.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

using testing_tree::Folder;
using testing_tree::TempTree;

TEST(WorkerTableStopRootTest, StopsOnlyTheWorkersOfThatRow)
{
    ScanIndex index;
    ClearIndex(index);
    TempTree tree;
    Folder top = tree.Root();
    Folder one = top.MakeFolder("one");
    Folder two = top.MakeFolder("two");
    one.WriteFile("a.txt");
    two.WriteFile("b.txt");

    // Both workers wait at their RUNNING report, before the walk, until the stop has been asked for.
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool go = false;
    auto sink = std::make_shared<RecordingSink>();
    // Each worker counts itself in and wakes the main thread, then blocks until go is set;
    // returning true lets the report through.
    sink->onUpdate = [&](const RecordingSink::Update& update) {
        if (update.state == ScanState::Running) {
            std::unique_lock lock(mutex);
            ++waiting;
            changed.notify_all();
            changed.wait(lock, [&go] { return go; });
        }
        return true;
    };

    WorkerTable table(index);
    const std::uint64_t firstId = table.MakeRowId();
    const std::uint64_t secondId = table.MakeRowId();
    ASSERT_TRUE(table.StartRootWorker(0, tree.Path() + "one", firstId, sink));
    ASSERT_TRUE(table.StartRootWorker(1, tree.Path() + "two", secondId, sink));
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&waiting] { return waiting == 2; });
    }
    table.StopRootWorker(secondId);
    table.StopRootWorker(12345); // no such row: nothing happens
    {
        std::scoped_lock lock(mutex);
        // Set under the mutex so a parked worker cannot test the predicate between this write and
        // the notify and then sleep on.
        go = true;
    }
    changed.notify_all();
    ASSERT_TRUE(table.WaitForAllWorkers(nullptr));

    EXPECT_EQ(table.root(0).finalState, static_cast<std::int32_t>(ScanState::Completed));
    EXPECT_EQ(table.root(1).finalState, static_cast<std::int32_t>(ScanState::ForcedStop));
    EXPECT_TRUE(table.IsRootDeletable(secondId));
    // A row whose worker has ended is left alone.
    table.StopRootWorker(firstId);
    EXPECT_FALSE(table.root(0).stopRequested.load());
}
