// "Delete only duplicates identical to their original": every deletion mode keeps what is not proven identical.

#include "DeletionFixture.h"
#include "scan/ContentCheck.h"

#include <gtest/gtest.h>

#include <time.h>

using deletion_test::Exists;
using deletion_test::ScannedTree;

namespace
{

// Four copies of report.txt in folders a to d: b matches a byte for byte, c has the same size with
// one byte changed, d has another size; b, c and d are checked and their group is shown, with a as
// the original.
class SafeDeletionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.AddFile("a", "report.txt", "the same bytes");
        t.AddFile("b", "report.txt", "the same bytes");  // identical
        t.AddFile("c", "report.txt", "the same bytez");  // same size, last byte differs
        t.AddFile("d", "report.txt", "other length");    // another size
        t.FinishScan();
        for (const char* folder : {"b", "c", "d"})
            t.Check("report.txt", folder);
        t.ShowCategory(7, "report.txt");
    }

    ScannedTree t;
};

TEST_F(SafeDeletionTest, EveryModeKeepsDuplicatesThatAreNotIdentical)
{
    // Each mode builds its own tree like the fixture's, since a deletion in one mode would leave
    // nothing for the next.
    for (const DeletionMode mode : {DeletionMode::SelectedGroup, DeletionMode::AllChecked, DeletionMode::AllDuplicates}) {
        SCOPED_TRACE(static_cast<int>(mode));
        ScannedTree fresh;
        fresh.AddFile("a", "report.txt", "the same bytes");
        fresh.AddFile("b", "report.txt", "the same bytes");
        fresh.AddFile("c", "report.txt", "the same bytez");
        fresh.AddFile("d", "report.txt", "other length");
        fresh.FinishScan();
        for (const char* folder : {"b", "c", "d"})
            fresh.Check("report.txt", folder);
        fresh.ShowCategory(7, "report.txt");

        DeletionEngine engine(fresh.index, &fresh.log);
        // Safety on without a verdict cache: each checked file is compared with its original, so b
        // goes while c and d stay.
        engine.SetSafety(true, nullptr);
        fresh.Delete(engine, mode, fresh.SelectedName());

        EXPECT_TRUE(Exists(fresh.PathOf("a", "report.txt")));
        EXPECT_FALSE(Exists(fresh.PathOf("b", "report.txt")));
        EXPECT_TRUE(Exists(fresh.PathOf("c", "report.txt")));
        EXPECT_TRUE(Exists(fresh.PathOf("d", "report.txt")));
        EXPECT_TRUE(fresh.log.Has("Deleting file: " + fresh.PathOf("b", "report.txt")));
        EXPECT_TRUE(fresh.log.Has("Skipping file that differs from its original: " + fresh.PathOf("c", "report.txt")));
        EXPECT_TRUE(fresh.log.Has("Skipping file that differs from its original: " + fresh.PathOf("d", "report.txt")));
        // The kept files stay checked and undeleted in the index.
        const DuplicateGroup& group = fresh.Group("report.txt");
        EXPECT_EQ(group.deletedCount, 1);
        // deleted counts b alone; keptSafe counts c and d.
        EXPECT_EQ(engine.LastRun().deleted, 1u);
        EXPECT_EQ(engine.LastRun().keptSafe, 2u);
    }
}

TEST_F(SafeDeletionTest, AnEarlierVerdictCountsOnlyWhileTheFilesAreUnchanged)
{
    // Its first Check finds a and b identical; that verdict is then kept while b changes
    // underneath it.
    ContentVerdictCache verdicts;
    // Checked while identical, then changed to other bytes of the same size.
    EXPECT_EQ(verdicts.Check(t.PathOf("a", "report.txt"), t.PathOf("b", "report.txt")).state, ContentState::Identical);
    // The 20 ms pause lets the rewrite of b carry a modification time other than the one the
    // cached verdict saw.
    const struct timespec pause{0, 20'000'000};
    ::nanosleep(&pause, nullptr);
    // Opens folder b by its key and overwrites report.txt with bytes of the same length, so the
    // size alone cannot tell it apart.
    testing_tree::Folder b(::open(t.FolderKey("b").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    b.WriteFile("report.txt", "the same bytex");
    t.Rescan("b", "report.txt"); // as if scanned again: the content alone tells it apart

    DeletionEngine engine(t.index, &t.log);
    engine.SetSafety(true, &verdicts);
    // The cached Identical verdict must not be reused for the changed b: b is kept and logged as
    // differing.
    t.Delete(engine, DeletionMode::SelectedGroup, t.SelectedName());
    EXPECT_TRUE(Exists(t.PathOf("b", "report.txt")));
    EXPECT_TRUE(t.log.Has("Skipping file that differs from its original: " + t.PathOf("b", "report.txt")));
    EXPECT_EQ(engine.LastRun().deleted, 0u);
}

TEST_F(SafeDeletionTest, OffByDefault)
{
    // Without SetSafety nothing is compared: b, c and d are all deleted, even those that differ,
    // and only a stays.
    DeletionEngine engine(t.index, &t.log);
    t.Delete(engine, DeletionMode::SelectedGroup, t.SelectedName());
    EXPECT_TRUE(Exists(t.PathOf("a", "report.txt")));
    for (const char* folder : {"b", "c", "d"})
        EXPECT_FALSE(Exists(t.PathOf(folder, "report.txt"))) << folder;
}

} // namespace
