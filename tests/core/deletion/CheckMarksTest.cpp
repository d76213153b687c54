/*
 * Tests check marks on duplicate groups through a ScannedTree fixture: checking or unchecking
 * single members, whole-group commands, and the counters they keep. Each change must move the
 * group's checkedCount and originalChecked and the category's checkedCount and checkedOriginals
 * together. A deletion afterwards skips the original, even if checked, and clears the counters of
 * what it removed.
 */
#include "DeletionFixture.h"

#include <gtest/gtest.h>

using deletion_test::ScannedTree;

namespace
{

constexpr int Graphics = 2;

// Group check count, group original-check count, category check count and category original-check
// count, in that order.
struct Counters {
    std::int32_t groupChecked, originalChecked, categoryChecked, categoryOriginals;
    friend bool operator==(const Counters&, const Counters&) = default;
};

Counters CountersOf(ScannedTree& t, const std::string& name)
{
    const DuplicateGroup& group = t.Group(name);
    const FileCategory& category = t.index.categories[group.category];
    return {group.checkedCount, group.originalChecked, category.checkedCount, category.checkedOriginals};
}

// photo.jpg in a/ (original), b/, c/; view.jpg in a/ (original) and b/.
void MakeGroups(ScannedTree& t)
{
    for (const char* folder : {"a", "b", "c"})
        t.AddFile(folder, "photo.jpg");
    t.AddFile("a", "view.jpg");
    t.AddFile("b", "view.jpg");
    t.FinishScan();
    // Lists photo.jpg in the Graphics view, which is what gives Rows its positions.
    t.ShowCategory(Graphics, "photo.jpg");
}

std::vector<std::size_t> Rows(ScannedTree& t, const std::string& name)
{
    return ListedPositions(t.index, t.Group(name));
}

} // namespace

TEST(CheckMarksTest, CheckAllTakesTheOriginalTooButDeletionSkipsIt)
{
    ScannedTree t;
    MakeGroups(t);
    // Returns the member positions whose mark actually changed; all three were unchecked.
    const auto changed = ApplyCheckCommand(t.index, "photo.jpg", Rows(t, "photo.jpg"), CheckCommand::CheckAll);
    EXPECT_EQ(changed, (std::vector<std::size_t>{0, 1, 2}));
    // Both the group and the category count the original among the checks and also separately as a
    // checked original.
    EXPECT_EQ(CountersOf(t, "photo.jpg"), (Counters{3, 1, 3, 1}));
    EXPECT_EQ(BadgeNumbersOf(t.index, t.Group("photo.jpg")), (SelectionBadgeNumbers{3, 3, 1, 1}));

    DeletionEngine engine(t.index, &t.log);
    // Three checked members, but the original in a/ is excluded, leaving 2.
    EXPECT_EQ(engine.CountForDeletion(DeletionMode::SelectedGroup, "photo.jpg"), 2); // the original is not counted
    t.Delete(engine, DeletionMode::SelectedGroup, "photo.jpg");
    EXPECT_EQ(engine.LastRun().deleted, 2u);
    EXPECT_TRUE(deletion_test::Exists(t.PathOf("a", "photo.jpg")));
    // With the two checked copies deleted and the original's check cleared, every counter is back
    // to 0.
    EXPECT_EQ(CountersOf(t, "photo.jpg"), (Counters{0, 0, 0, 0}));
    EXPECT_EQ(BadgeNumbersOf(t.index, t.Group("photo.jpg")), (SelectionBadgeNumbers{0, 1, 0, 0}));
}

TEST(CheckMarksTest, CommandsChangeOnlyWhatDiffersAndOnlyTheListedGroup)
{
    ScannedTree t;
    MakeGroups(t);
    // view.jpg's check belongs to the same Graphics category, so the category counter is 1 higher
    // than photo.jpg's own from here on.
    CheckMember(t.index, "view.jpg", 1);
    CheckMember(t.index, "photo.jpg", 2);
    const auto rows = Rows(t, "photo.jpg");

    // Invert twice restores the checks and every counter.
    const Counters start = CountersOf(t, "photo.jpg");
    // Every listed member flips: members 0 and 1 become checked and member 2 unchecked, giving a
    // group count of 2 and a category count of 2 + 1.
    EXPECT_EQ(ApplyCheckCommand(t.index, "photo.jpg", rows, CheckCommand::InvertChecks),
              (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(CountersOf(t, "photo.jpg"), (Counters{2, 1, 3, 1}));
    ApplyCheckCommand(t.index, "photo.jpg", rows, CheckCommand::InvertChecks);
    EXPECT_EQ(CountersOf(t, "photo.jpg"), start);
    EXPECT_TRUE(t.Group("photo.jpg").members[2].IsChecked());

    // The category's count covers the checks of all its groups.
    ApplyCheckCommand(t.index, "photo.jpg", rows, CheckCommand::CheckAll);
    // Three photo.jpg checks plus the one on view.jpg.
    EXPECT_EQ(t.index.categories[Graphics].checkedCount, 4);

    EXPECT_EQ(ApplyCheckCommand(t.index, "photo.jpg", rows, CheckCommand::UncheckAll).size(), 3u);
    // Nothing is left to uncheck, so the second command reports no changes.
    EXPECT_TRUE(ApplyCheckCommand(t.index, "photo.jpg", rows, CheckCommand::UncheckAll).empty());
    EXPECT_EQ(CountersOf(t, "photo.jpg"), (Counters{0, 0, 1, 0}));
    // Commands touch only the named group; view.jpg keeps its check.
    EXPECT_TRUE(t.Group("view.jpg").members[1].IsChecked());

    // No group selected, or one that is gone: nothing.
    EXPECT_TRUE(ApplyCheckCommand(t.index, "", rows, CheckCommand::CheckAll).empty());
    EXPECT_TRUE(ApplyCheckCommand(t.index, "gone.jpg", rows, CheckCommand::CheckAll).empty());
    // The failed commands changed nothing; the category still holds view.jpg's check.
    EXPECT_EQ(t.index.categories[Graphics].checkedCount, 1);
}

TEST(CheckMarksTest, SingleMarksNeverCountTwiceNorBelowZero)
{
    ScannedTree t;
    MakeGroups(t);
    EXPECT_TRUE(CheckMember(t.index, "photo.jpg", 1));
    // Checking an already checked member returns false and leaves the counters as they were.
    EXPECT_FALSE(CheckMember(t.index, "photo.jpg", 1));
    EXPECT_TRUE(UncheckMember(t.index, "photo.jpg", 1));
    EXPECT_FALSE(UncheckMember(t.index, "photo.jpg", 1));
    EXPECT_TRUE(CheckMember(t.index, "photo.jpg", 1));
    EXPECT_EQ(CountersOf(t, "photo.jpg"), (Counters{1, 0, 1, 0}));
    // photo.jpg has positions 0 to 2, so 3 and 99 are out of range and rejected; an unknown group
    // is rejected too.
    EXPECT_FALSE(CheckMember(t.index, "photo.jpg", 3));
    EXPECT_FALSE(UncheckMember(t.index, "photo.jpg", 99));
    EXPECT_FALSE(CheckMember(t.index, "nothing.jpg", 0));
    // A counter already at 0 (a category cleared after a deletion) stays at 0.
    t.index.categories[Graphics].checkedCount = 0;
    // The group's count drops to 0 while the category's stays at 0 rather than going negative.
    EXPECT_TRUE(UncheckMember(t.index, "photo.jpg", 1));
    EXPECT_EQ(CountersOf(t, "photo.jpg"), (Counters{0, 0, 0, 0}));
}

TEST(CheckMarksTest, DeletedMembersAreNotListedAndBadgesCountWhatRemains)
{
    ScannedTree t;
    MakeGroups(t);
    DuplicateGroup& group = t.Group("photo.jpg");
    group.members[1].SetDeleted(true);
    group.deletedCount = 1;
    // The deleted member at position 1 is skipped in the listing.
    EXPECT_EQ(Rows(t, "photo.jpg"), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(BadgeNumbersOf(t.index, group).remaining, 2);
    group.deletedCount = 3;
    // Only deletedCount changed, not the flags, yet remaining went from 2 to 1: the badge takes
    // its figure from the group's deletedCount.
    EXPECT_EQ(BadgeNumbersOf(t.index, group).remaining, 1);
}
