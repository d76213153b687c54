/*
 * Tests the category functions over a ScanIndex. CollectCategoryDuplicates builds a category's
 * rows, totals and summary line and writes the totals back. RecountCategoryDuplicates overwrites
 * every category's running figures, CategoryHasUndeletedDuplicates checks for duplicates not yet
 * deleted, and ComputeScanSummary adds up all groups. Groups are built by hand from a chosen
 * number of equal-sized members.
 */
#include "results/CategorySummary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class CategorySummaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearIndex(index);
        AssignCategoryNames(index.categories);
    }

    // Adds members ForFolder(1) to ForFolder(members) and sums their sizes into totalSize. It
    // marks members 1 to deleted as deleted, leaving member 0, so deleted must be below members.
    DuplicateGroup& AddGroup(const std::string& name, int category, int members, std::uint64_t memberSize,
                             int deleted = 0)
    {
        DuplicateGroup& group = index.groups.FindOrCreate(name);
        group.category = category;
        for (int i = 0; i < members; ++i) {
            group.members.push_back(GroupMember::ForFolder(i + 1));
            group.totalSize += memberSize;
        }
        group.originalSize = memberSize;
        group.deletedCount = deleted;
        for (int i = 0; i < deleted; ++i)
            group.members[static_cast<std::size_t>(i + 1)].SetDeleted(true);
        return group;
    }

    ScanIndex index;
};

} // namespace

TEST_F(CategorySummaryTest, RowsAndSummaryOfACategory)
{
    AddGroup("c.jpg", 2, 5, 1000);
    AddGroup("a.jpg", 2, 2, 300'000);
    AddGroup("B.jpg", 2, 2, 7);
    AddGroup("single.jpg", 2, 1, 999'999); // no duplicates: no row, no total
    AddGroup("other.txt", 7, 3, 50);       // another category

    const auto result = CollectCategoryDuplicates(index.groups, index.categories, 2);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->groups, 3);
    EXPECT_EQ(result->duplicates, 6);
    // bytes sums whole groups, original included: 5 × 1000 + 2 × 300000 + 2 × 7 = 605014.
    // duplicates counts members after the first: 4 + 1 + 1 = 6.
    EXPECT_EQ(result->bytes, 5000u + 600'000u + 14u);
    std::vector<std::string> rowNames;
    std::vector<std::string> rowTexts;
    for (const DuplicateGroup* row : result->rows) {
        rowNames.emplace_back(row->key);
        rowTexts.push_back(DuplicatesRowText(static_cast<int>(row->members.size())));
    }
    // The order matches the keys' byte order, where the uppercase "B.jpg" sorts before "a.jpg".
    EXPECT_EQ(rowNames, (std::vector<std::string>{"B.jpg", "a.jpg", "c.jpg"}));
    EXPECT_EQ(rowTexts, (std::vector<std::string>{"+1 duplicates", "+1 duplicates", "+4 duplicates"}));
    // "Original Files" shows the number of groups with duplicates, here 3.
    EXPECT_EQ(result->summaryLine, "Graphics :: Original Files: 3. Duplicates 6. Duplicate Sizes: 605,014 Bytes.");
    EXPECT_EQ(index.categories[2].duplicateCount, 6);
    EXPECT_EQ(index.categories[2].duplicateSize, 605'014u);
}

TEST_F(CategorySummaryTest, ACategoryWithoutDuplicatesStillSummarises)
{
    AddGroup("single.jpg", 2, 1, 10);
    index.categories[9].duplicateCount = 4;
    index.categories[9].duplicateSize = 40;
    const auto result = CollectCategoryDuplicates(index.groups, index.categories, 9);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->rows.empty());
    EXPECT_EQ(result->summaryLine, "Web :: Original Files: 0. Duplicates 0. Duplicate Sizes: 0 Bytes.");
    // The figures set before the call are replaced by zero, as category 9 has no groups.
    EXPECT_EQ(index.categories[9].duplicateCount, 0);
    EXPECT_EQ(index.categories[9].duplicateSize, 0u);

    index.categories[0].duplicateCount = 4;
    // -1 and 128 are refused and category 0 keeps its figure; 127 is the last index accepted.
    EXPECT_FALSE(CollectCategoryDuplicates(index.groups, index.categories, -1));
    EXPECT_FALSE(CollectCategoryDuplicates(index.groups, index.categories, 128));
    EXPECT_EQ(index.categories[0].duplicateCount, 4);
    // Unused entries are valid categories, just empty.
    EXPECT_TRUE(CollectCategoryDuplicates(index.groups, index.categories, 127));
}

TEST_F(CategorySummaryTest, DeletedMembersStillCount)
{
    AddGroup("a.jpg", 2, 3, 10, 2);
    const auto result = CollectCategoryDuplicates(index.groups, index.categories, 2);
    ASSERT_TRUE(result);
    // 3 members of 10 bytes with 2 deleted still give 2 duplicates and 30 bytes.
    EXPECT_EQ(result->duplicates, 2);
    EXPECT_EQ(result->bytes, 30u);
    EXPECT_EQ(DuplicatesRowText(3), "+2 duplicates");
}

TEST_F(CategorySummaryTest, RecountReplacesTheRunningFigures)
{
    AddGroup("c.jpg", 2, 5, 1000, 1);
    AddGroup("a.jpg", 2, 2, 3);
    AddGroup("b.txt", 7, 1, 3);
    index.categories[2].duplicateCount = 99; // what a scan may have added up
    index.categories[7].duplicateCount = 5;
    index.categories[50].duplicateSize = 5;
    EXPECT_EQ(RecountCategoryDuplicates(index.groups, index.categories), 0);
    // Category 2 gets c.jpg's 4 plus a.jpg's 1 duplicate, and 5000 + 6 bytes. Category 7 has only
    // a single-member group and category 50 none, so both drop to zero.
    EXPECT_EQ(index.categories[2].duplicateCount, 5);
    EXPECT_EQ(index.categories[2].duplicateSize, 5006u);
    EXPECT_EQ(index.categories[7].duplicateCount, 0);
    EXPECT_EQ(index.categories[50].duplicateSize, 0u);

    ClearIndex(index);
    index.categories[2].duplicateCount = 3;
    RecountCategoryDuplicates(index.groups, index.categories);
    EXPECT_EQ(index.categories[2].duplicateCount, 0);
}

TEST_F(CategorySummaryTest, UndeletedDuplicates)
{
    DuplicateGroup& group = AddGroup("a.jpg", 2, 3, 10, 1);
    AddGroup("b.jpg", 2, 1, 10);
    AddGroup("c.txt", 7, 1, 10);
    EXPECT_TRUE(CategoryHasUndeletedDuplicates(index.groups, 2));
    // Only deletedCount changes here: with 2 of 3 deleted, that is all members but the first,
    // nothing undeleted is left.
    group.deletedCount = 2;
    EXPECT_FALSE(CategoryHasUndeletedDuplicates(index.groups, 2));
    EXPECT_FALSE(CategoryHasUndeletedDuplicates(index.groups, 7)); // single-member groups only
    EXPECT_FALSE(CategoryHasUndeletedDuplicates(index.groups, -1));
    EXPECT_FALSE(CategoryHasUndeletedDuplicates(index.groups, 128));
}

TEST_F(CategorySummaryTest, ScanSummaryCountsEveryGroup)
{
    AddGroup("a.jpg", 2, 3, 10, 1);
    AddGroup("b.jpg", 2, 1, 7);
    AddGroup("c.txt", 7, 2, 100);
    const ScanSummary summary = ComputeScanSummary(index.groups);
    EXPECT_EQ(summary.groups, 3u);
    // groups counts the single-member group too, and duplicates is 2 + 0 + 1. originalBytes sums
    // originalSize, while allBytes sums totalSize.
    EXPECT_EQ(summary.duplicates, 3u);
    EXPECT_EQ(summary.originalBytes, 10u + 7u + 100u);
    EXPECT_EQ(summary.allBytes, 30u + 7u + 200u);

    const ScanSummary empty = ComputeScanSummary(GroupIndex());
    EXPECT_EQ(empty.groups + empty.duplicates + empty.originalBytes + empty.allBytes, 0u);
}
