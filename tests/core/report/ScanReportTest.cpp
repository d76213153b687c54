#include "report/ScanReport.h"

#include "report/CategorySummary.h"
#include "scan/GroupIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> SharedNamesInReportOrder(std::vector<std::string> names)
{
    ScanIndex index;
    ClearIndex(index);
    for (const std::string& name : names) {
        DuplicateGroup& group = index.groups.FindOrCreate(name);
        group.members.push_back(GroupMember::ForFolder(1));
        group.members.push_back(GroupMember::ForFolder(2));
    }
    index.groups.FindOrCreate("single").members.push_back(GroupMember::ForFolder(1));
    std::vector<std::string> order;
    for (const DuplicateGroup* group : CollectSharedGroups(index.groups).groups)
        order.emplace_back(group->key);
    return order;
}

std::vector<std::string> ByteOrder(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end()); // unsigned bytes, a shorter prefix first
    return names;
}

} // namespace

// The report lists groups by their names' unsigned bytes, a shorter prefix first, however long a prefix the names
// share and whatever bytes they hold; groups of one file are left out.
TEST(CollectSharedGroups, OrdersNamesByTheirBytes)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases{
        {"numbered", {"IMG_0002.jpg", "IMG_0001.jpg", "IMG_0001.jpeg", "IMG_0001.jp", "IMG_0001.jpg.bak"}},
        {"a prefix longer than 16 bytes",
         {"a_rather_long_shared_prefix_2", "a_rather_long_shared_prefix_10", "a_rather_long_shared_prefix_1",
          "a_rather_long_shared_prefix", "a_rather_long_shared_prefi"}},
        {"unsigned bytes and letter case", {"\x80x", "z", "\x7F", "A.txt", "a.txt", "\xC3\xA9t\xC3\xA9", "\xFF"}},
        {"zero bytes against a name's end",
         {"ab\0"s, "ab", "ab\0\0\0\0\0\0\0\0\0x"s, "ab\0\0\0\0\0\0\0\0"s, "ab\0\0\0\0\0\0\0\0\0"s, "ab\x01"}},
        {"one name", {"only"}},
        {"none", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SharedNamesInReportOrder(c.names), ByteOrder(c.names));
    }

    // Many names from a few bytes, sharing prefixes of every length up to 40 bytes.
    std::mt19937 random(7);
    std::vector<std::string> names;
    const std::string bytes = "ab\0\xFF."s;
    for (int i = 0; i < 3000; ++i) {
        std::string name(std::uniform_int_distribution<std::size_t>(0, 40)(random), 'p');
        for (std::size_t tail = std::uniform_int_distribution<std::size_t>(1, 6)(random); tail > 0; --tail)
            name.push_back(bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)]);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::shuffle(names.begin(), names.end(), random);
    EXPECT_EQ(SharedNamesInReportOrder(names), ByteOrder(names));
}

// In an index large enough for two threads, the groups are collected in two parts (stripes of 4,096 slots dealt to
// them in turn) whose lists are merged from both ends at once; the lists must meet exactly, whichever part holds the
// groups with duplicates and however the names of the parts interleave.
TEST(CollectSharedGroups, TheTwoPartsMeetWhereverTheSharedGroupsLie)
{
    constexpr int Slots = 40'000;
    struct Case {
        const char* what;
        // The shared groups' slots and names; every other slot holds a group of one file.
        std::vector<std::pair<int, std::string>> shared;
    };
    const std::vector<Case> cases{
        {"all in the first part", {{3, "m"}, {10, "a"}, {8'200, "z"}, {33'000, "b"}}},
        {"all in the second part", {{4'096, "m"}, {5'000, "a"}, {12'300, "z"}, {37'000, "b"}}},
        {"one group", {{20'001, "only"}}},
        {"the first part's names all after the second's", {{1, "x"}, {2, "y"}, {3, "z"}, {4'100, "a"}}},
        {"alternating, an odd count", {{5, "a"}, {4'100, "b"}, {6, "c"}, {4'101, "d"}, {7, "e"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanIndex index;
        ClearIndex(index);
        std::vector<std::string> expected;
        std::size_t next = 0;
        std::vector<std::pair<int, std::string>> shared = c.shared;
        std::sort(shared.begin(), shared.end());
        for (int slot = 0; slot < Slots; ++slot) {
            if (next < shared.size() && shared[next].first == slot) {
                DuplicateGroup& group = index.groups.FindOrCreate(shared[next].second);
                group.members.push_back(GroupMember::ForFolder(1));
                group.members.push_back(GroupMember::ForFolder(2));
                expected.push_back(shared[next++].second);
            } else {
                index.groups.FindOrCreate("single_" + std::to_string(slot)).members.push_back(GroupMember::ForFolder(1));
            }
        }
        std::vector<std::string> order;
        for (const DuplicateGroup* group : CollectSharedGroups(index.groups).groups)
            order.emplace_back(group->key);
        EXPECT_EQ(order, ByteOrder(expected));
    }
}

// An index large enough to be counted in two halves side by side gives the list and the figures of a single pass:
// every group with duplicates once, in byte order across both halves, and every total added up once.
TEST(CollectSharedGroups, AnIndexCountedInTwoHalvesGivesTheFiguresOfOnePass)
{
    using namespace std::string_literals;
    ScanIndex index;
    ClearIndex(index);
    std::mt19937 random(11);
    const std::string bytes = "ab\0\xFF.z"s;
    std::set<std::string> seen;
    std::vector<std::string> shared;
    std::array<CategoryTotals, UsedCategoryCount> categories{};
    std::uint64_t duplicates = 0;
    while (seen.size() < 50'000) {
        std::string name(std::uniform_int_distribution<std::size_t>(0, 24)(random), 'q');
        for (std::size_t tail = std::uniform_int_distribution<std::size_t>(1, 8)(random); tail > 0; --tail)
            name.push_back(bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)]);
        if (!seen.insert(name).second)
            continue;
        DuplicateGroup& group = index.groups.FindOrCreate(name);
        const int members = seen.size() % 3 == 0 ? 1 : 2 + static_cast<int>(seen.size() % 4);
        for (int m = 0; m < members; ++m)
            group.members.push_back(GroupMember::ForFolder(1 + m));
        group.category = static_cast<int>(seen.size() % 5);
        group.totalSize = 10u * static_cast<std::uint64_t>(members);
        group.originalSize = 10;
        if (members > 1) {
            shared.push_back(name);
            duplicates += static_cast<std::uint64_t>(members - 1);
            CategoryTotals& totals = categories[group.category];
            ++totals.groups;
            totals.duplicates += members - 1;
            totals.bytes += group.totalSize;
        }
    }

    const SharedGroups collected = CollectSharedGroups(index.groups);
    std::vector<std::string> order;
    for (const DuplicateGroup* group : collected.groups)
        order.emplace_back(group->key);
    EXPECT_EQ(order, ByteOrder(shared));
    const ScanSummary summary = ComputeScanSummary(index.groups);
    EXPECT_EQ(collected.summary.groups, summary.groups);
    EXPECT_EQ(collected.summary.groups, 50'000u);
    EXPECT_EQ(collected.summary.duplicates, duplicates);
    EXPECT_EQ(collected.summary.duplicates, summary.duplicates);
    EXPECT_EQ(collected.summary.originalBytes, summary.originalBytes);
    EXPECT_EQ(collected.summary.allBytes, summary.allBytes);
    EXPECT_EQ(collected.summary.spaceToFree, summary.spaceToFree);
    for (int category = 0; category < UsedCategoryCount; ++category) {
        SCOPED_TRACE(category);
        EXPECT_EQ(collected.categories[category].groups, categories[category].groups);
        EXPECT_EQ(collected.categories[category].duplicates, categories[category].duplicates);
        EXPECT_EQ(collected.categories[category].bytes, categories[category].bytes);
    }
}
