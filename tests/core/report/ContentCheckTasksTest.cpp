/*
 * Checks that content-check tasks are built only for groups that still have a duplicate not marked
 * deleted, each task naming the original and those duplicates by full path. The batch then
 * compares the real files written under a temporary tree. Its verdicts, moved into a cache, are
 * read back member by member, and every test starts from the shared fixture index emptied by
 * ResetIndex.
 */
#include "report/ContentCheckTasks.h"

#include "ResultsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace results_fixture;

namespace
{

class ContentCheckTasksTest : public ::testing::Test
{
protected:
    // The fixture index is a static shared by every test, so it is reset before each test and
    // cleared after it.
    void SetUp() override { ResetIndex(); }
    void TearDown() override { ClearIndex(FixtureIndex()); }

    // Returns the position of the member whose folder id matches that folder under the tree; with
    // no match it records a failure and returns 0 so the test can go on.
    std::size_t PositionIn(const DuplicateGroup& group, const std::string& folder) const
    {
        const std::int32_t id = FixtureIndex().folders.RegisterFolder(tree.Path() + folder + "/"); // known: its id
        for (std::size_t i = 0; i < group.members.size(); ++i) {
            if (group.members[i].FolderId() == id)
                return i;
        }
        ADD_FAILURE() << folder;
        return 0;
    }

    testing_tree::TempTree tree;
};

TEST_F(ContentCheckTasksTest, EachOriginalIsComparedWithItsMembersNotMarkedDeleted)
{
    // The earliest creation year decides the original: Old (2001) here, with New an identical copy
    // and Other differing in its last byte.
    AddRealFile(tree, "New", "plan.txt", "same bytes", 2020);
    AddRealFile(tree, "Old", "plan.txt", "same bytes", 2001);
    AddRealFile(tree, "Other", "plan.txt", "same bytez", 2015);
    DuplicateGroup& plan = AddRealFile(tree, "Gone", "plan.txt", "same bytes", 2010);
    plan.members[PositionIn(plan, "Gone")].SetDeleted(true);
    // One file alone, and a group whose only duplicate is marked deleted: nothing to compare.
    const DuplicateGroup& solo = AddRealFile(tree, "Old", "solo.txt", "x", 2001);
    AddRealFile(tree, "Old", "pair.txt", "x", 2001);
    DuplicateGroup& pair = AddRealFile(tree, "New", "pair.txt", "x", 2020);
    pair.members[PositionIn(pair, "New")].SetDeleted(true);

    const std::vector<ContentCheckTask> tasks = ContentCheckTasksFor(FixtureIndex(), {&solo, &plan, &pair});
    ASSERT_EQ(tasks.size(), 1u);
    // Duplicates keep member order, with the deleted Gone left out.
    EXPECT_EQ(tasks[0].originalPath, tree.Path() + "Old/plan.txt");
    EXPECT_EQ(tasks[0].duplicates, (std::vector<std::string>{tree.Path() + "New/plan.txt",
                                                              tree.Path() + "Other/plan.txt"}));

    // The verdicts come back to the members they belong to; the original and the deleted member claim nothing.
    ContentCheckBatch batch(tasks);
    batch.Run();
    ContentVerdictCache cache;
    // Before MoveInto the cache is empty, so even an identical member still reads Unchecked.
    EXPECT_EQ(KnownContentState(FixtureIndex(), cache, plan, PositionIn(plan, "New")), ContentState::Unchecked);
    batch.MoveInto(cache);
    const struct {
        const char* folder;
        ContentState expected;
    } cases[] = {{"New", ContentState::Identical},
                 {"Other", ContentState::Differs},
                 {"Old", ContentState::Unchecked},
                 {"Gone", ContentState::Unchecked}};
    for (const auto& c : cases)
        EXPECT_EQ(KnownContentState(FixtureIndex(), cache, plan, PositionIn(plan, c.folder)), c.expected) << c.folder;
}

} // namespace
