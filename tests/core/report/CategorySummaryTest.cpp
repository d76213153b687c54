/*
 * Tests how duplicate groups in a scan index are rolled up per category and across the whole scan.
 * The fixture fills a ScanIndex with groups of a given category, member count, size per member and
 * number of deleted members. Each test then calls CollectCategoryDuplicates,
 * RecountCategoryDuplicates, ComputeGroupFigures, CategoryHasUndeletedDuplicates or
 * ComputeScanSummary and checks the figures. Deleted members come off the counts, and the category
 * calls also write their totals back into the category table they are given.
 */
#include "report/CategorySummary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Each test starts from a cleared index whose categories carry names.
class CategorySummaryTest : public ::testing::Test
{
protected:
    // Names are assigned after the clear because summary lines open with the category name, such
    // as Graphics for 2 and Web for 9.
    void SetUp() override
    {
        ClearIndex(index);
        AssignCategoryNames(index.categories);
    }

    // Builds a group whose totalSize is members times memberSize and whose originalSize is one
    // member's size; deletedSize is left for the caller to set.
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
        // Marks members 1 to deleted, so member 0 stays undeleted; deleted must stay below members
        // or the index runs past the end.
        for (int i = 0; i < deleted; ++i)
            group.members[static_cast<std::size_t>(i + 1)].SetDeleted(true);
        return group;
    }

    ScanIndex index;
};

} // namespace

TEST_F(CategorySummaryTest, RowsAndSummaryOfACategory)
{
    // Category 2 gets 5000 bytes with 4 duplicates, 600,000 with 1 and 14 with 1, so 6 duplicates
    // and 605,014 bytes, counting each group's original as well.
    AddGroup("c.jpg", 2, 5, 1000);
    AddGroup("a.jpg", 2, 2, 300'000);
    AddGroup("B.jpg", 2, 2, 7);
    AddGroup("single.jpg", 2, 1, 999'999); // no duplicates: no row, no total
    AddGroup("other.txt", 7, 3, 50);       // another category

    const auto result = CollectCategoryDuplicates(index.groups, index.categories, 2);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->groups, 3);
    EXPECT_EQ(result->duplicates, 6);
    EXPECT_EQ(result->bytes, 5000u + 600'000u + 14u);
    std::vector<std::string> rowNames;
    std::vector<std::string> rowTexts;
    for (const DuplicateGroup* row : result->rows) {
        rowNames.emplace_back(row->key);
        rowTexts.push_back(DuplicatesRowText(static_cast<int>(row->members.size())));
    }
    // Uppercase B sorts before a, so rows follow plain character order rather than a case-blind
    // one.
    EXPECT_EQ(rowNames, (std::vector<std::string>{"B.jpg", "a.jpg", "c.jpg"}));
    // The row text takes a member count and shows one less, such as 5 members giving +4.
    EXPECT_EQ(rowTexts, (std::vector<std::string>{"+1 duplicates", "+1 duplicates", "+4 duplicates"}));
    EXPECT_EQ(result->summaryLine, "Graphics :: Original Files: 3. Duplicates 6. Duplicate Sizes: 605,014 Bytes.");
    // Collecting also stores the category's totals in the table.
    EXPECT_EQ(index.categories[2].duplicateCount, 6);
    EXPECT_EQ(index.categories[2].duplicateSize, 605'014u);
}

TEST_F(CategorySummaryTest, ACategoryWithoutDuplicatesStillSummarises)
{
    AddGroup("single.jpg", 2, 1, 10);
    // These stale figures on category 9 are overwritten with zeros, since it has no groups.
    index.categories[9].duplicateCount = 4;
    index.categories[9].duplicateSize = 40;
    const auto result = CollectCategoryDuplicates(index.groups, index.categories, 9);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->rows.empty());
    EXPECT_EQ(result->summaryLine, "Web :: Original Files: 0. Duplicates 0. Duplicate Sizes: 0 Bytes.");
    EXPECT_EQ(index.categories[9].duplicateCount, 0);
    EXPECT_EQ(index.categories[9].duplicateSize, 0u);

    // Category 0 staying at 4 shows that a category below 0 or above 127 is refused without
    // writing anything.
    index.categories[0].duplicateCount = 4;
    EXPECT_FALSE(CollectCategoryDuplicates(index.groups, index.categories, -1));
    EXPECT_FALSE(CollectCategoryDuplicates(index.groups, index.categories, 128));
    EXPECT_EQ(index.categories[0].duplicateCount, 4);
    // Unused entries are valid categories, just empty.
    EXPECT_TRUE(CollectCategoryDuplicates(index.groups, index.categories, 127));
}

// A deleted file is gone from every figure: its group counts what is left, and a group without a duplicate left
// is no row at all.
TEST_F(CategorySummaryTest, DeletedMembersNoLongerCount)
{
    // a.jpg keeps 1 of 3 members and drops out; b.jpg keeps 3 of 4, so 2 duplicates, 40 - 10 = 30
    // bytes and 30 - 10 original = 20 to free.
    AddGroup("a.jpg", 2, 3, 10, 2).deletedSize = 20;
    AddGroup("b.jpg", 2, 4, 10, 1).deletedSize = 10;
    const auto result = CollectCategoryDuplicates(index.groups, index.categories, 2);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->groups, 1);
    EXPECT_EQ(result->duplicates, 2);
    EXPECT_EQ(result->bytes, 30u);
    EXPECT_EQ(result->spaceToFree, 20u);
    ASSERT_EQ(result->rows.size(), 1u);
    // The figures of a row give the same text as its 3 remaining members.
    EXPECT_EQ(DuplicatesRowText(ComputeGroupFigures(*result->rows[0])), "+2 duplicates");
    EXPECT_EQ(DuplicatesRowText(3), "+2 duplicates");
    EXPECT_EQ(index.categories[2].duplicateCount, 2);
}

TEST_F(CategorySummaryTest, GroupFiguresLeaveOutWhatWasDeleted)
{
    DuplicateGroup& group = AddGroup("a.jpg", 2, 4, 10, 0);
    // Only deletedCount and deletedSize change below; the members' own deleted flags stay unset,
    // so the figures follow the counters.
    group.originalSize = 4;
    group.totalSize = 34; // 4 + 10 + 10 + 10
    struct Case {
        int deleted;
        std::uint64_t deletedSize;
        std::int64_t members, duplicates;
        std::uint64_t allBytes, spaceToFree;
    };
    // With 1 deleted: 4 - 1 = 3 members, 2 duplicates, 34 - 10 = 24 bytes and 24 - 4 = 20 to free;
    // with 3 deleted only the original is left and nothing can be freed.
    for (const Case& c : {Case{0, 0, 4, 3, 34, 30}, Case{1, 10, 3, 2, 24, 20}, Case{3, 30, 1, 0, 4, 0},
                          // More deleted bytes than there are (a hand-made index) never wraps below zero.
                          Case{3, 99, 1, 0, 0, 0}}) {
        SCOPED_TRACE(c.deleted);
        group.deletedCount = c.deleted;
        group.deletedSize = c.deletedSize;
        const GroupFigures figures = ComputeGroupFigures(group);
        EXPECT_EQ(figures.members, c.members);
        EXPECT_EQ(figures.duplicates, c.duplicates);
        EXPECT_EQ(figures.allBytes, c.allBytes);
        EXPECT_EQ(figures.originalBytes, 4u);
        EXPECT_EQ(figures.spaceToFree, c.spaceToFree);
        EXPECT_EQ(figures.HasDuplicates(), c.duplicates > 0);
    }
}

TEST_F(CategorySummaryTest, RecountReplacesTheRunningFigures)
{
    AddGroup("c.jpg", 2, 5, 1000, 1);
    AddGroup("a.jpg", 2, 2, 3);
    AddGroup("b.txt", 7, 1, 3);
    // These stale values must be replaced, not added to.
    index.categories[2].duplicateCount = 99; // what a scan may have added up
    index.categories[7].duplicateCount = 5;
    index.categories[50].duplicateSize = 5;
    // Category 2: c.jpg keeps 4 members, so 3 duplicates and 5000 bytes, as its deletedSize is 0;
    // a.jpg adds 1 and 6 bytes, giving 4 and 5006.
    EXPECT_EQ(RecountCategoryDuplicates(index.groups, index.categories), 0);
    EXPECT_EQ(index.categories[2].duplicateCount, 4); // c.jpg's deleted member no longer counts
    EXPECT_EQ(index.categories[2].duplicateSize, 5006u);
    EXPECT_EQ(index.categories[7].duplicateCount, 0);
    EXPECT_EQ(index.categories[50].duplicateSize, 0u);

    // An empty index recounts to zero too.
    ClearIndex(index);
    index.categories[2].duplicateCount = 3;
    RecountCategoryDuplicates(index.groups, index.categories);
    EXPECT_EQ(index.categories[2].duplicateCount, 0);
}

// A large index is recounted in two halves side by side; the figures must be those of one walk over every group,
// and the categories the recount noted on its way must list their groups.
TEST_F(CategorySummaryTest, RecountInHalvesGivesTheFiguresOfOneWalk)
{
    // 7 groups and 60,000 groups give a small index and a large one.
    for (const int count : {7, 60'000}) {
        SCOPED_TRACE(count);
        ClearIndex(index);
        for (int i = 0; i < count; ++i) {
            const int members = 1 + i % 4;
            // Categories cycle through 2, 7 and -1 (none), members through 1 to 4, and every fifth
            // group with a duplicate has one deleted member; deletedSize stays 0.
            AddGroup("file" + std::to_string(i),
                     i % 3 == 0   ? 2
                     : i % 3 == 1 ? 7
                                  : -1,
                     members, static_cast<std::uint64_t>(i % 1000), i % 5 == 0 && members > 1 ? 1 : 0);
        }
        std::vector<std::int64_t> duplicates(CategoryTableSize, 0);
        std::vector<std::uint64_t> bytes(CategoryTableSize, 0);
        std::vector<std::size_t> listed(CategoryTableSize, 0);
        // The expected figures come from a single walk that skips uncategorised groups and those
        // without duplicates.
        index.groups.ForEach([&](const DuplicateGroup& group) {
            const GroupFigures figures = ComputeGroupFigures(group);
            if (group.category < 0 || !figures.HasDuplicates())
                return;
            duplicates[static_cast<std::size_t>(group.category)] += figures.duplicates;
            bytes[static_cast<std::size_t>(group.category)] += figures.allBytes;
            ++listed[static_cast<std::size_t>(group.category)];
        });
        RecountCategoryDuplicates(index.groups, index.categories);
        // Category 0 gets no groups, so it checks that untouched entries stay at zero.
        for (const int category : {0, 2, 7}) {
            EXPECT_EQ(index.categories[category].duplicateCount, duplicates[static_cast<std::size_t>(category)]);
            EXPECT_EQ(index.categories[category].duplicateSize, bytes[static_cast<std::size_t>(category)]);
            const auto found = CollectCategoryDuplicates(index.groups, index.categories, category);
            ASSERT_TRUE(found);
            EXPECT_EQ(found->rows.size(), listed[static_cast<std::size_t>(category)]);
        }
        // Guards against every expectation matching only because everything stayed zero.
        EXPECT_GT(index.categories[2].duplicateCount, 0);
    }
}

TEST_F(CategorySummaryTest, UndeletedDuplicates)
{
    // 3 members with 1 deleted leaves a duplicate; raising deletedCount to 2 leaves only the
    // original.
    DuplicateGroup& group = AddGroup("a.jpg", 2, 3, 10, 1);
    AddGroup("b.jpg", 2, 1, 10);
    AddGroup("c.txt", 7, 1, 10);
    EXPECT_TRUE(CategoryHasUndeletedDuplicates(index.groups, 2));
    group.deletedCount = 2;
    EXPECT_FALSE(CategoryHasUndeletedDuplicates(index.groups, 2));
    EXPECT_FALSE(CategoryHasUndeletedDuplicates(index.groups, 7)); // single-member groups only
    EXPECT_FALSE(CategoryHasUndeletedDuplicates(index.groups, -1));
    EXPECT_FALSE(CategoryHasUndeletedDuplicates(index.groups, 128));
}

TEST_F(CategorySummaryTest, ScanSummaryCountsEveryGroup)
{
    // groups counts all three, the single b.jpg too, whose 7 bytes enter originalBytes and
    // allBytes but free nothing.
    AddGroup("a.jpg", 2, 3, 10, 1);
    AddGroup("b.jpg", 2, 1, 7);
    AddGroup("c.txt", 7, 2, 100);
    const ScanSummary summary = ComputeScanSummary(index.groups);
    EXPECT_EQ(summary.groups, 3u);
    EXPECT_EQ(summary.duplicates, 2u); // a.jpg's deleted member no longer counts
    EXPECT_EQ(summary.originalBytes, 10u + 7u + 100u);
    EXPECT_EQ(summary.allBytes, 30u + 7u + 200u);
    // a.jpg frees 30 - 10 = 20 and c.txt 200 - 100 = 100.
    EXPECT_EQ(summary.spaceToFree, 20u + 100u);

    // An index with no groups gives all zeros.
    const ScanSummary empty = ComputeScanSummary(GroupIndex());
    EXPECT_EQ(empty.groups + empty.duplicates + empty.originalBytes + empty.allBytes, 0u);
}
