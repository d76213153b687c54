#include "DeletionFixture.h"

#include <gtest/gtest.h>

using deletion_test::Exists;
using deletion_test::FilesUnder;
using deletion_test::ScannedTree;

namespace
{

constexpr int Graphics = 2;

// photo.jpg in a/ (the original), b/ and c/; song.mp3 in a/ and b/ (Music); notes.txt in a/ and b/ (Old
// Documents); single.jpg only in a/.
void MakeGallery(ScannedTree& t)
{
    for (const char* folder : {"a", "b", "c"})
        t.AddFile(folder, "photo.jpg", std::string("jpeg-") + folder);
    t.AddFile("a", "song.mp3", "mp3");
    t.AddFile("b", "song.mp3", "mp3-copy");
    t.AddFile("a", "notes.txt", "n");
    t.AddFile("b", "notes.txt", "nn");
    t.AddFile("a", "single.jpg", "s");
    t.FinishScan();
}

} // namespace

TEST(DeletionEngineTest, CountsOfTheThreeModes)
{
    ScannedTree t;
    MakeGallery(t);
    t.ShowCategory(Graphics, "photo.jpg");
    t.Check("photo.jpg", "a"); // the original
    t.Check("photo.jpg", "b");
    t.Check("song.mp3", "b");
    DeletionEngine engine(t.index, &t.log);

    // The confirmation names what a run would delete: a checked original is only skipped.
    EXPECT_EQ(engine.CountForDeletion(DeletionMode::SelectedGroup, "photo.jpg"), 1);
    EXPECT_EQ(engine.CountForDeletion(DeletionMode::AllChecked, "photo.jpg"), 2);
    EXPECT_EQ(engine.CountForDeletion(DeletionMode::AllDuplicates, "photo.jpg"), 4);
    EXPECT_EQ(engine.CountForDeletion(static_cast<DeletionMode>(7), "photo.jpg"), 0);
    EXPECT_EQ(engine.CountForDeletion(DeletionMode::SelectedGroup, "unknown.jpg"), 0);
    for (const DeletionMode mode :
         {DeletionMode::SelectedGroup, DeletionMode::AllChecked, DeletionMode::AllDuplicates}) {
        EXPECT_EQ(engine.CountForDeletion(mode, ""), 0);
        EXPECT_EQ(t.Delete(engine, mode, "").processed, 0);
    }
    EXPECT_EQ(engine.Run(DeletionMode::SelectedGroup, "").status, DeletionRunStatus::NoGroupSelected);
    EXPECT_TRUE(t.log.Lines().empty());
    EXPECT_EQ(FilesUnder(t.Root()).size(), 8u);
}

TEST(DeletionEngineTest, SelectedGroupDeletesCheckedDuplicatesAndSkipsTheOriginal)
{
    ScannedTree t;
    MakeGallery(t);
    t.ShowCategory(Graphics, "photo.jpg");
    t.Check("photo.jpg", "a");
    t.Check("photo.jpg", "b");
    t.Check("song.mp3", "b"); // another group: untouched by mode 0
    const auto before = t.index.categories[Graphics];
    DeletionEngine engine(t.index, &t.log);

    EXPECT_EQ(t.Delete(engine, DeletionMode::SelectedGroup, t.SelectedName()).processed, 0);

    EXPECT_EQ(t.log.Lines(),
              (std::vector<std::string>{"Deleting file: " + t.PathOf("b", "photo.jpg"),
                                        "Skipping original file deletion: " + t.PathOf("a", "photo.jpg")}));
    EXPECT_FALSE(Exists(t.PathOf("b", "photo.jpg")));
    EXPECT_TRUE(Exists(t.PathOf("a", "photo.jpg")));
    EXPECT_TRUE(Exists(t.PathOf("c", "photo.jpg")));
    EXPECT_TRUE(Exists(t.PathOf("b", "song.mp3")));

    const DuplicateGroup& group = t.Group("photo.jpg");
    EXPECT_EQ(group.deletedCount, 1);
    EXPECT_TRUE(group.members[1].IsDeleted());
    // The view removed both checked rows and unchecked them, the original's too.
    EXPECT_EQ(t.view.removeCheckedCalls, 1);
    EXPECT_EQ(t.view.rows, (std::vector<std::size_t>{2}));
    EXPECT_EQ(group.checkedCount, 0);
    EXPECT_EQ(group.originalChecked, 0);
    EXPECT_EQ(t.index.categories[Graphics].checkedCount, 0);
    EXPECT_EQ(t.index.categories[Graphics].checkedOriginals, 0);
    EXPECT_EQ(t.index.categories[Graphics].duplicateCount, before.duplicateCount - 1);
    EXPECT_EQ(t.index.categories[Graphics].duplicateSize, before.duplicateSize - std::string("jpeg-b").size());
    // Mode 0 keeps the group and its row, and prunes the category list.
    EXPECT_EQ(t.groupList.rows.size(), 1u);
    EXPECT_NE(t.index.groups.Find("photo.jpg"), nullptr);
    EXPECT_EQ(t.frame.prunes, 1);
    EXPECT_EQ(t.frame.clearChecks, 0);
    // Listing again shows the original unchecked.
    t.view.ShowGroupMembers("photo.jpg");
    EXPECT_EQ(t.view.rows, (std::vector<std::size_t>{0, 2}));
    EXPECT_FALSE(group.members[0].IsChecked());
}

TEST(DeletionEngineTest, SelectedGroupNoLongerInTheIndexLosesItsRow)
{
    ScannedTree t;
    MakeGallery(t);
    t.ShowCategory(Graphics, "photo.jpg");
    t.index.groups.Erase("photo.jpg");
    DeletionEngine engine(t.index, &t.log);
    EXPECT_EQ(t.Delete(engine, DeletionMode::SelectedGroup, "photo.jpg").processed, 0);
    EXPECT_TRUE(t.groupList.rows.empty());
    EXPECT_EQ(t.frame.prunes, 1);
    EXPECT_EQ(FilesUnder(t.Root()).size(), 8u);
}

// A duplicate already gone is marked deleted by every mode: a file that appears at its path later was never scanned.
TEST(DeletionEngineTest, MissingDuplicateIsMarkedDeletedByEveryMode)
{
    for (const DeletionMode mode : {DeletionMode::SelectedGroup, DeletionMode::AllChecked}) {
        SCOPED_TRACE(static_cast<int>(mode));
        ScannedTree t;
        MakeGallery(t);
        t.ShowCategory(Graphics, "photo.jpg");
        t.Check("photo.jpg", "b");
        ASSERT_EQ(::unlink(t.PathOf("b", "photo.jpg").c_str()), 0);
        const std::int32_t countBefore = t.index.categories[Graphics].duplicateCount;
        const std::uint64_t sizeBefore = t.index.categories[Graphics].duplicateSize;
        DeletionEngine engine(t.index, &t.log);

        const std::int32_t result = t.Delete(engine, mode, t.SelectedName()).processed;

        EXPECT_TRUE(t.log.Lines().empty());
        const DuplicateGroup& group = t.Group("photo.jpg");
        EXPECT_EQ(result, mode == DeletionMode::SelectedGroup ? 0 : 1);
        EXPECT_TRUE(group.members[1].IsDeleted());
        EXPECT_EQ(t.index.categories[Graphics].duplicateCount, countBefore - 1);
        EXPECT_EQ(t.index.categories[Graphics].duplicateSize, sizeBefore);
        EXPECT_FALSE(group.members[1].IsChecked());
        EXPECT_EQ(group.checkedCount, 0);
    }
}

TEST(DeletionEngineTest, AllCheckedDeletesAcrossGroupsAndRemovesFinishedGroups)
{
    ScannedTree t;
    MakeGallery(t);
    t.ShowCategory(Graphics, "photo.jpg");
    t.Check("photo.jpg", "b");
    t.Check("song.mp3", "b");
    t.Check("notes.txt", "a"); // an original only
    DeletionEngine engine(t.index, &t.log);

    EXPECT_EQ(t.Delete(engine, DeletionMode::AllChecked, t.SelectedName()).processed, 2);

    EXPECT_FALSE(Exists(t.PathOf("b", "photo.jpg")));
    EXPECT_FALSE(Exists(t.PathOf("b", "song.mp3")));
    EXPECT_TRUE(Exists(t.PathOf("a", "notes.txt")));
    // Key order: notes.txt, photo.jpg, song.mp3; newest first.
    EXPECT_EQ(t.log.Lines(),
              (std::vector<std::string>{"Deleting file: " + t.PathOf("b", "song.mp3"),
                                        "Deleting file: " + t.PathOf("b", "photo.jpg"),
                                        "Skipping original file deletion: " + t.PathOf("a", "notes.txt")}));
    // song.mp3 is finished, but only groups with a row in the list are erased.
    EXPECT_NE(t.index.groups.Find("song.mp3"), nullptr);
    EXPECT_EQ(t.Group("song.mp3").checkedCount, 0);
    EXPECT_NE(t.index.groups.Find("photo.jpg"), nullptr); // c/photo.jpg is left
    EXPECT_EQ(t.Group("photo.jpg").checkedCount, 0);
    EXPECT_EQ(t.view.removeCheckedCalls, 1);
    EXPECT_EQ(t.groupList.resets, 1);
    EXPECT_EQ(t.frame.clearChecks, 1);
    EXPECT_EQ(t.frame.prunes, 1);
    // Nothing failed: every category's checkedCount is cleared, checkedOriginals kept.
    EXPECT_EQ(t.index.categories[7].checkedCount, 0);
    EXPECT_EQ(t.index.categories[7].checkedOriginals, 0);        // originalIndex unknown until listed
    EXPECT_EQ(t.frame.prunedKeep, (std::set<int>{Graphics, 7})); // Music lost its only duplicate
}

TEST(DeletionEngineTest, AGroupOfTwoWhoseDuplicateIsDeletedLeavesTheListInModesOneAndTwo)
{
    for (const DeletionMode mode :
         {DeletionMode::SelectedGroup, DeletionMode::AllChecked, DeletionMode::AllDuplicates}) {
        SCOPED_TRACE(static_cast<int>(mode));
        ScannedTree t;
        t.AddFile("a", "pair.jpg");
        t.AddFile("b", "pair.jpg");
        t.FinishScan();
        t.ShowCategory(Graphics, "pair.jpg");
        t.Check("pair.jpg", "b");
        DeletionEngine engine(t.index, &t.log);
        t.Delete(engine, mode, t.SelectedName());
        EXPECT_FALSE(Exists(t.PathOf("b", "pair.jpg")));
        const bool stays = mode == DeletionMode::SelectedGroup;
        EXPECT_EQ(t.groupList.rows.size(), stays ? 1u : 0u);
        // The group stays in the index with its deleted mark: its original is still on the disk.
        ASSERT_NE(t.index.groups.Find("pair.jpg"), nullptr);
        EXPECT_FALSE(ComputeGroupFigures(*t.index.groups.Find("pair.jpg")).HasDuplicates());
        EXPECT_EQ(t.frame.prunedKeep.count(Graphics), 0u);
    }
}

// A group whose duplicates were all deleted stays in the index, but a later run has nothing to do with it: no
// count, no line, no look at its original.
TEST(DeletionEngineTest, AFinishedGroupIsLeftAloneByALaterRun)
{
    ScannedTree t;
    t.AddFile("a", "pair.jpg");
    t.AddFile("b", "pair.jpg");
    t.FinishScan();
    t.ShowCategory(Graphics, "pair.jpg");
    t.Check("pair.jpg", "b");
    DeletionEngine engine(t.index, &t.log);
    t.Delete(engine, DeletionMode::AllChecked, t.SelectedName());
    const std::size_t lines = t.log.Count();
    EXPECT_EQ(engine.CountForDeletion(DeletionMode::AllDuplicates, "pair.jpg"), 0);
    EXPECT_EQ(t.Delete(engine, DeletionMode::AllDuplicates, "pair.jpg").processed, 0);
    EXPECT_EQ(t.log.Count(), lines);
    EXPECT_TRUE(Exists(t.PathOf("a", "pair.jpg")));
}

TEST(DeletionEngineTest, AllDuplicatesDeletesEveryDuplicateAndZeroesTotals)
{
    ScannedTree t;
    MakeGallery(t);
    t.ShowCategory(Graphics, "photo.jpg");
    DeletionEngine engine(t.index, &t.log);

    EXPECT_EQ(t.Delete(engine, DeletionMode::AllDuplicates, t.SelectedName()).processed, 4);

    const auto left = FilesUnder(t.Root());
    EXPECT_EQ(left.size(), 4u);
    for (const char* name : {"photo.jpg", "song.mp3", "notes.txt", "single.jpg"})
        EXPECT_TRUE(Exists(t.PathOf("a", name))) << name;
    for (const int category : {Graphics, 3, 7}) {
        EXPECT_EQ(t.index.categories[category].duplicateCount, 0);
        EXPECT_EQ(t.index.categories[category].duplicateSize, 0u);
    }
    // Groups of one file write nothing; each group with duplicates writes its original's skip line.
    EXPECT_EQ(t.log.Count(), 7u);
    EXPECT_FALSE(t.log.Has("Skipping original file deletion: " + t.PathOf("a", "single.jpg")));
    EXPECT_EQ(t.log.Lines().front(), "Deleting file: " + t.PathOf("b", "song.mp3"));
    EXPECT_EQ(t.view.clears, 1);
    EXPECT_EQ(t.view.totals, (std::vector<std::int64_t>{0, 0, 0}));
    EXPECT_EQ(t.frame.zeroTotals, 1);
    EXPECT_TRUE(t.groupList.rows.empty());
    EXPECT_TRUE(t.frame.prunedKeep.empty());
    // Nothing is left to delete, and the count says so.
    EXPECT_EQ(engine.CountForDeletion(DeletionMode::AllDuplicates, "x"), 0);
}

TEST(DeletionEngineTest, WithoutLogNoLinesAreWrittenButTheIndexIsKept)
{
    ScannedTree t;
    MakeGallery(t);
    t.Check("photo.jpg", "b");
    DeletionEngine engine(t.index);
    EXPECT_EQ(t.Delete(engine, DeletionMode::AllChecked, "photo.jpg").processed, 1);
    EXPECT_TRUE(t.log.Lines().empty());
    EXPECT_FALSE(Exists(t.PathOf("b", "photo.jpg")));
    EXPECT_EQ(t.Group("photo.jpg").deletedCount, 1);
}

TEST(DeletionEngineTest, RemoveFinishedGroupsFollowsTheRows)
{
    ScannedTree t;
    MakeGallery(t);
    t.AddFile("b", "view.jpg");
    t.AddFile("c", "view.jpg");
    t.FinishScan();
    t.ShowCategory(Graphics);
    t.groupList.rows.push_back("gone.jpg");
    t.groupList.rows.push_back("");
    t.Group("photo.jpg").deletedCount = 1; // one of two duplicates: not finished
    t.Group("view.jpg").deletedCount = 1;  // finished
    t.RemoveFinishedRows();
    EXPECT_EQ(t.groupList.rows.size(), 3u);
    // Its row goes; the group stays in the index, its original still counted.
    EXPECT_NE(t.index.groups.Find("view.jpg"), nullptr);
    EXPECT_NE(t.index.groups.Find("photo.jpg"), nullptr);
    EXPECT_EQ(t.groupList.resets, 1);
    EXPECT_EQ(FilesUnder(t.Root()).size(), 10u);
}

TEST(DeletionEngineTest, AllDuplicatesLeavesAFileThatAppearedWhereOneWasDeleted)
{
    ScannedTree t;
    MakeGallery(t);
    t.ShowCategory(Graphics, "photo.jpg");
    t.Check("photo.jpg", "b");
    DeletionEngine engine(t.index, &t.log);
    t.Delete(engine, DeletionMode::SelectedGroup, t.SelectedName());
    ASSERT_FALSE(Exists(t.PathOf("b", "photo.jpg")));
    // A new file under the deleted one's name was never seen by a scan: it is not a duplicate to delete.
    testing_tree::Folder(::open(t.FolderKey("b").c_str(), O_RDONLY | O_DIRECTORY)).WriteFile("photo.jpg", "new");

    t.Delete(engine, DeletionMode::AllDuplicates, t.SelectedName());

    EXPECT_TRUE(Exists(t.PathOf("b", "photo.jpg")));
    EXPECT_FALSE(Exists(t.PathOf("c", "photo.jpg")));
    EXPECT_EQ(t.Group("photo.jpg").deletedCount, 2); // finished: both duplicates marked once
    EXPECT_FALSE(ComputeGroupFigures(t.Group("photo.jpg")).HasDuplicates());
    const auto lines = t.log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Deleting file: " + t.PathOf("b", "photo.jpg")), 1);
}
