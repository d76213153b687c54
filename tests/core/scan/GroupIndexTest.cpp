#include "scan/GroupIndex.h"

#include "tests/common/TimeHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using platform::CalendarTime;

namespace
{

std::vector<std::string> KeysInOrder(const GroupIndex& groups)
{
    std::vector<std::string> keys;
    groups.ForEachInKeyOrder([&keys](const DuplicateGroup& group) { keys.emplace_back(group.key); });
    return keys;
}

class ScanIndexTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearIndex(index); }

    // Adds a file the way a scan worker does, the caller's share included.
    bool Add(std::string_view folderKey, std::string_view name, std::uint64_t size, const CalendarTime& created)
    {
        const int category = ClassifyExtension(index.categories, ExtensionOf(name));
        ++index.categories[category].fileCount;
        const std::int32_t folderId = index.folders.RegisterFolder(folderKey);
        return AddFileToIndex(index, name, folderId, category, size, created, 0, 0);
    }

    ScanIndex index;
};

} // namespace

TEST(GroupMember, FolderIdAndCheckByteShareOneWord)
{
    GroupMember member = GroupMember::ForFolder(MaxFolderId);
    EXPECT_FALSE(member.IsDeleted());
    EXPECT_EQ(member.folderAndCheck, MaxFolderId << 8);
    EXPECT_EQ(member.FolderId(), MaxFolderId);
    EXPECT_FALSE(member.IsChecked());
    member.SetChecked(true);
    EXPECT_EQ(member.folderAndCheck & 0xFF, 1);
    EXPECT_TRUE(member.IsChecked());
    EXPECT_EQ(member.FolderId(), MaxFolderId);
    member.SetChecked(false);
    EXPECT_EQ(member.folderAndCheck, MaxFolderId << 8);

    // The id is read back with an arithmetic shift: a word with the top bit set gives a negative id, which no
    // folder has.
    GroupMember odd;
    odd.folderAndCheck = static_cast<std::int32_t>(0xFFFFFF01u);
    EXPECT_EQ(odd.FolderId(), -1);
    EXPECT_TRUE(odd.IsChecked());
}

TEST(MemberList, GrowsBeyondTheInlineMemberAndMoves)
{
    MemberList list;
    EXPECT_TRUE(list.empty());
    for (int i = 1; i <= 9; ++i)
        list.push_back(GroupMember::ForFolder(i));
    ASSERT_EQ(list.size(), 9u);
    list[3].SetChecked(true);
    int expected = 1;
    for (const GroupMember& member : list)
        EXPECT_EQ(member.FolderId(), expected++);

    MemberList moved(std::move(list));
    EXPECT_EQ(moved.size(), 9u);
    EXPECT_TRUE(moved[3].IsChecked());
    EXPECT_TRUE(list.empty()); // NOLINT(bugprone-use-after-move): a moved-from list is empty and usable
    list.push_back(GroupMember::ForFolder(42));
    EXPECT_EQ(list[0].FolderId(), 42);

    MemberList single;
    single.push_back(GroupMember::ForFolder(5));
    moved = std::move(single);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].FolderId(), 5);
}

// After the lookup is released, lookups build it again: every live group is found, an erased one is not, and
// groups created later join.
TEST(GroupIndex, ReleasedLookupIsBuiltAgainByTheNextLookup)
{
    GroupIndex groups;
    groups.ReleaseLookup(); // nothing to give back
    EXPECT_EQ(groups.Find("a"), nullptr);
    std::vector<DuplicateGroup*> made;
    for (int i = 0; i < 1000; ++i)
        made.push_back(&groups.FindOrCreate("name" + std::to_string(i)));
    ASSERT_TRUE(groups.Erase("name7"));
    const std::size_t before = groups.MemoryUsage();
    groups.ReleaseLookup();
    EXPECT_LT(groups.MemoryUsage(), before);

    struct Case {
        const char* what;
        void (*lookUp)(GroupIndex&);
    };
    const Case cases[]{
        {"Find", [](GroupIndex& g) { (void)g.Find("name1"); }},
        {"FindOrCreate of a known name", [](GroupIndex& g) { (void)g.FindOrCreate("name1"); }},
        {"FindOrCreate of a new name", [](GroupIndex& g) { (void)g.FindOrCreate("fresh"); }},
        {"Erase", [](GroupIndex& g) { (void)g.Erase("name2"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        groups.ReleaseLookup();
        c.lookUp(groups);
        for (int i = 0; i < 1000; ++i) {
            if (i == 7 || i == 2)
                continue;
            EXPECT_EQ(groups.Find("name" + std::to_string(i)), made[static_cast<std::size_t>(i)]) << i;
        }
        EXPECT_EQ(groups.Find("name7"), nullptr);
    }
    EXPECT_EQ(groups.Find("name2"), nullptr);
    ASSERT_NE(groups.Find("fresh"), nullptr);
    EXPECT_EQ(groups.size(), 999u); // 1000 made, two erased, one fresh
    EXPECT_EQ(&groups.FindOrCreate("fresh"), groups.Find("fresh"));
}

// Groups live in blocks of some twenty thousand; across the blocks' edges every group keeps its address, its name
// and what was written to it, every walk meets each once, and the blocks go back on Clear.
TEST(GroupIndex, GroupsStayPutAcrossTheirBlocks)
{
    GroupIndex groups;
    constexpr int Count = 50'000;
    std::vector<DuplicateGroup*> made;
    for (int i = 0; i < Count; ++i) {
        DuplicateGroup& group = groups.FindOrCreate("g" + std::to_string(i));
        group.totalSize = static_cast<std::uint64_t>(i);
        group.members.push_back(GroupMember::ForFolder(i % 1000 + 1));
        made.push_back(&group);
    }
    for (int i = 0; i < Count; ++i) {
        const std::string name = "g" + std::to_string(i);
        ASSERT_EQ(groups.Find(name), made[static_cast<std::size_t>(i)]) << name;
        EXPECT_EQ(made[static_cast<std::size_t>(i)]->key, name);
        EXPECT_EQ(made[static_cast<std::size_t>(i)]->totalSize, static_cast<std::uint64_t>(i));
        EXPECT_EQ(made[static_cast<std::size_t>(i)]->members[0].FolderId(), i % 1000 + 1);
    }
    std::size_t visited = 0;
    std::string previous;
    groups.ForEachInKeyOrder([&](DuplicateGroup& group) {
        EXPECT_LT(previous, std::string_view(group.key));
        previous = std::string(group.key);
        ++visited;
    });
    EXPECT_EQ(visited, static_cast<std::size_t>(Count));
    EXPECT_GT(groups.MemoryUsage(), static_cast<std::size_t>(Count) * sizeof(DuplicateGroup));
    groups.Clear();
    EXPECT_EQ(groups.size(), 0u);
    EXPECT_EQ(groups.Find("g1"), nullptr);
    EXPECT_EQ(groups.FindOrCreate("again").key, "again");
}

// Short lists share storage blocks across threads (two indexes filled side by side); each list keeps its own
// members, and everything freed can be taken again.
TEST(MemberList, ShortListsOnSeveralThreadsKeepTheirMembers)
{
    for (int round = 0; round < 2; ++round) {
        std::vector<std::thread> threads;
        std::atomic<int> wrong{0};
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t, &wrong] {
                std::vector<MemberList> lists(5000);
                for (std::size_t i = 0; i < lists.size(); ++i) {
                    for (std::size_t m = 0; m < 2 + i % 4; ++m)
                        lists[i].push_back(GroupMember::ForFolder(static_cast<std::int32_t>(t * 100000 + i * 8 + m)));
                }
                for (std::size_t i = 0; i < lists.size(); ++i) {
                    for (std::size_t m = 0; m < lists[i].size(); ++m) {
                        if (lists[i][m].FolderId() != static_cast<std::int32_t>(t * 100000 + i * 8 + m))
                            ++wrong;
                    }
                    if (i % 2 == 0)
                        lists[i].clear();
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(wrong.load(), 0);
    }
}

TEST(GroupIndex, KeysSortAsUnsignedBytesWithTheShorterPrefixFirst)
{
    GroupIndex groups;
    const std::vector<std::string> names = {"b.txt",     "a.txt", "A.txt",      "\xC3\xA9t\xC3\xA9.txt",
                                            "a.txt.bak", "a",     "Readme.txt", "README.TXT",
                                            "\x7F",      "\x80x", "z",          "a.tx"};
    for (const std::string& name : names)
        groups.FindOrCreate(name);
    EXPECT_EQ(groups.size(), names.size());
    const std::vector<std::string> expected = {"A.txt", "README.TXT", "Readme.txt", "a",
                                               "a.tx",  "a.txt",      "a.txt.bak",  "b.txt",
                                               "z",     "\x7F",       "\x80x",      "\xC3\xA9t\xC3\xA9.txt"};
    EXPECT_EQ(KeysInOrder(groups), expected);

    // New groups after a walk join the order.
    groups.FindOrCreate("aa");
    EXPECT_EQ(KeysInOrder(groups)[7], "aa"); // "." sorts before "a"
}

TEST(GroupIndex, FindCreateAndErase)
{
    GroupIndex groups;
    DuplicateGroup& first = groups.FindOrCreate("a.txt");
    EXPECT_EQ(first.key, "a.txt");
    EXPECT_EQ(first.lastFolderId, -1);
    EXPECT_EQ(first.originalFolderId, 1);
    EXPECT_EQ(first.originalIndex, -1);
    EXPECT_FALSE(first.originalElected);
    EXPECT_EQ(first.CreatedText(), "");
    EXPECT_GT(first.originalCreated,
              platform::InstantFromFileTime(platform::CalendarToFileTime(platform::CurrentUtcCalendar())));
    EXPECT_EQ(&groups.FindOrCreate("a.txt"), &first);
    EXPECT_EQ(groups.Find("A.txt"), nullptr);
    EXPECT_EQ(groups.Find("a.txt"), &first);

    // Enough groups to grow the table several times; earlier references stay valid.
    for (int i = 0; i < 20000; ++i)
        groups.FindOrCreate("file" + std::to_string(i));
    EXPECT_EQ(groups.size(), 20001u);
    EXPECT_EQ(groups.Find("a.txt"), &first);
    EXPECT_EQ(groups.Find("file19999")->key, "file19999");

    EXPECT_TRUE(groups.Erase("file5"));
    EXPECT_FALSE(groups.Erase("file5"));
    EXPECT_EQ(groups.Find("file5"), nullptr);
    EXPECT_EQ(groups.size(), 20000u);
    EXPECT_EQ(groups.Find("file6")->key, "file6");
    // An erased name can come back as a new, empty group.
    DuplicateGroup& again = groups.FindOrCreate("file5");
    EXPECT_TRUE(again.members.empty());
    EXPECT_EQ(groups.size(), 20001u);
    const auto keys = KeysInOrder(groups);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "file5"), 1);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

    groups.Clear();
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(groups.Find("a.txt"), nullptr);
    EXPECT_TRUE(KeysInOrder(groups).empty());
}

TEST(GroupIndex, EraseDuringAWalk)
{
    GroupIndex groups;
    for (const char* name : {"a", "b", "c", "d"})
        groups.FindOrCreate(name).members.push_back(GroupMember::ForFolder(1));
    std::vector<std::string> visited;
    groups.ForEachInKeyOrder([&](DuplicateGroup& group) {
        const std::string name(group.key);
        visited.push_back(name);
        if (name == "a")
            groups.Erase("c"); // not reached yet: skipped
        if (name == "b")
            groups.Erase("b"); // the current one
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(KeysInOrder(groups), (std::vector<std::string>{"a", "d"}));
}

// A category's walk must list exactly its groups in the global key order, whether the index was sorted on one
// thread (small) or in halves side by side (large), names sharing long prefixes included.
TEST(GroupIndex, EachCategoryWalksItsOwnGroupsInKeyOrder)
{
    for (const int count : {40, 120'000}) {
        SCOPED_TRACE(count);
        GroupIndex groups;
        for (int i = 0; i < count; ++i) {
            // Some names differ only after 16 bytes, some only by length, some in high bytes.
            const int n = (i * 7919) % count;
            std::string name = (n % 3 == 0   ? "a-very-long-common-prefix-"
                                : n % 3 == 1 ? "\xc3\xa9t\xc3\xa9-"
                                             : "b") +
                               std::to_string(n % 1000) + (n % 2 == 0 ? "" : "~" + std::to_string(n));
            DuplicateGroup& group = groups.FindOrCreate(name);
            group.category = n % 5;
        }
        groups.Erase("b1~1");
        // A group without a valid category belongs to none of them.
        groups.FindOrCreate("no-category").category = -3;
        const std::vector<std::string> all = KeysInOrder(groups);
        ASSERT_TRUE(std::is_sorted(all.begin(), all.end()));
        std::size_t visited = 0;
        for (int category = 0; category < 5; ++category) {
            std::vector<std::string> expected;
            for (const std::string& key : all) {
                if (groups.Find(key)->category == category)
                    expected.push_back(key);
            }
            std::vector<std::string> walked;
            groups.ForEachInCategoryInKeyOrder(category,
                                               [&](const DuplicateGroup& group) { walked.emplace_back(group.key); });
            EXPECT_EQ(walked, expected) << "category " << category;
            visited += walked.size();
        }
        EXPECT_EQ(visited, groups.size() - 1);
        for (const int outside : {-1, 5, 1000})
            groups.ForEachInCategoryInKeyOrder(outside, [](const DuplicateGroup&) { ADD_FAILURE(); });

        // A group erased after the sort is passed over; after Clear nothing is left to walk.
        const std::string first = all.front();
        const int firstCategory = groups.Find(first)->category;
        groups.Erase(first);
        groups.ForEachInCategoryInKeyOrder(
            firstCategory, [&](const DuplicateGroup& group) { EXPECT_NE(std::string(group.key), first); });
        groups.Clear();
        for (int category = 0; category < 5; ++category)
            groups.ForEachInCategoryInKeyOrder(category, [](const DuplicateGroup&) { ADD_FAILURE(); });
    }
}

// Each category is put into key order on its own, in two parts (its groups with duplicates and the others), small
// ones on one thread and large ones in halves side by side, and the pass that puts groups into categories may ride
// on a reader's walk over all groups. Every way must give exactly the order of the names as unsigned bytes: names
// that share more than 16 bytes, that are equal over their first 8 or 16 bytes and differ in length, and that are
// no valid UTF-8; the walk of the groups with duplicates must also see a group that got its second member, or
// lost its place, after the categories were made.
struct CategoryOrderCase {
    const char* label;
    int count;
    bool notedByWalk; // the categories come from ForEachInHalvesNotingCategories instead of the category walk
};

void PrintTo(const CategoryOrderCase& param, std::ostream* out)
{
    *out << param.label;
}

class CategoryOrder : public ::testing::TestWithParam<CategoryOrderCase>
{
};

TEST_P(CategoryOrder, IsTheByteOrderOfTheNames)
{
    const CategoryOrderCase& param = GetParam();
    GroupIndex groups;
    const std::string sixteen = "0123456789abcdef";
    int added = 0;
    const auto add = [&](const std::string& name, int category) {
        DuplicateGroup& group = groups.FindOrCreate(name);
        group.category = category;
        // A third of the groups have duplicates, some have one file, some none yet.
        for (int member = 0; member < (added % 3 == 0 ? 2 : added % 3 == 1 ? 1 : 0); ++member)
            group.members.push_back(GroupMember::ForFolder(member + 1));
        ++added;
        return &group;
    };
    for (int i = 0; i < param.count; ++i) {
        const int n = (i * 7919) % param.count;
        const std::string number = std::to_string(n);
        switch (n % 5) {
        case 0:
            add("a-prefix-shared-by-many-names-well-beyond-sixteen-bytes-" + number, 3);
            break;
        case 1:
            add(std::string("\xff\xfe\x80") + number + (n % 2 == 0 ? "\xc3" : "\xe9.txt"), 3);
            break;
        case 2:
            add(sixteen + number, n % 4 == 0 ? 0 : 3);
            break;
        case 3:
            add(sixteen.substr(0, 8) + number, 3);
            break;
        default:
            add(number, n % 3 == 0 ? -1 : 5); // a group without a valid category goes with none
            break;
        }
    }
    for (const std::string& edge : {sixteen, sixteen.substr(0, 15), sixteen + "\x01", sixteen.substr(0, 8),
                                    sixteen.substr(0, 7), std::string("\x80"), std::string("\x7f")})
        add(edge, 3);

    if (param.notedByWalk) {
        std::size_t walked[2] = {0, 0}; // the halves may be walked at the same time
        groups.ForEachInHalvesNotingCategories([&walked](int half, const DuplicateGroup&) { ++walked[half]; });
        EXPECT_EQ(walked[0] + walked[1], groups.size());
    }
    const auto check = [&groups](const char* when) {
        SCOPED_TRACE(when);
        std::vector<std::tuple<std::string, int, bool>> all;
        groups.ForEach([&all](const DuplicateGroup& group) {
            all.emplace_back(std::string(group.key), group.category, group.HasDuplicates());
        });
        std::sort(all.begin(), all.end()); // std::string compares bytes as unsigned char
        for (const int category : {0, 3, 5}) {
            std::vector<std::string> expected;
            std::vector<std::string> expectedWithDuplicates;
            for (const auto& [name, of, withDuplicates] : all) {
                if (of == category)
                    expected.push_back(name);
                if (of == category && withDuplicates)
                    expectedWithDuplicates.push_back(name);
            }
            std::vector<std::string> walked;
            groups.ForEachInCategoryInKeyOrder(
                category, [&walked](const DuplicateGroup& group) { walked.emplace_back(group.key); });
            ASSERT_EQ(walked.size(), expected.size()) << "category " << category;
            EXPECT_TRUE(walked == expected) << "category " << category;
            walked.clear();
            groups.ForEachWithDuplicatesInCategoryInKeyOrder(
                category, [&walked](const DuplicateGroup& group) { walked.emplace_back(group.key); });
            ASSERT_EQ(walked.size(), expectedWithDuplicates.size()) << "category " << category;
            EXPECT_TRUE(walked == expectedWithDuplicates) << "category " << category;
        }
    };
    DuplicateGroup* single = &groups.FindOrCreate("one-file");
    single->category = 3;
    single->members.push_back(GroupMember::ForFolder(1));
    DuplicateGroup* gone = add("to-be-erased", 3);
    check("first walk");
    // Groups added after the categories were sorted, some before every name there, join their places.
    add("!", 3);
    add(sixteen + "\xff", 3);
    add("zzz", 0);
    check("after groups were added");
    // A group that gets its second member without a lookup, and one erased, after the categories were made.
    single->members.push_back(GroupMember::ForFolder(9));
    groups.Erase(gone->key);
    check("after a group got a duplicate and one was erased");
}

INSTANTIATE_TEST_SUITE_P(GroupIndex, CategoryOrder,
                         ::testing::Values(CategoryOrderCase{"small", 300, false},
                                           CategoryOrderCase{"smallNoted", 300, true},
                                           CategoryOrderCase{"large", 130'000, false},
                                           CategoryOrderCase{"largeNoted", 130'000, true}),
                         [](const ::testing::TestParamInfo<CategoryOrderCase>& info) { return info.param.label; });

TEST(FolderRegistry, DenseIdsFromOne)
{
    FolderRegistry folders;
    EXPECT_EQ(folders.RegisterFolder("/home/ann/"), 1);
    EXPECT_EQ(folders.RegisterFolder("/home/Ann/"), 2); // letter case is kept
    EXPECT_EQ(folders.RegisterFolder("/home/ann/"), 1);
    EXPECT_EQ(folders.RegisterFolder("/"), 3);
    EXPECT_EQ(folders.size(), 3u);
    ASSERT_NE(folders.FolderPathOf(2), nullptr);
    EXPECT_EQ(*folders.FolderPathOf(2), "/home/Ann/");
    EXPECT_EQ(folders.folders()[2].id, 3);
    EXPECT_EQ(folders.FolderPathOf(0), nullptr);
    EXPECT_EQ(folders.FolderPathOf(-1), nullptr);
    EXPECT_EQ(folders.FolderPathOf(4), nullptr);
    // Keys must not dangle when the registry grows.
    for (int i = 0; i < 5000; ++i)
        folders.RegisterFolder("/data/" + std::to_string(i) + "/");
    EXPECT_EQ(folders.RegisterFolder("/home/Ann/"), 2);
    EXPECT_EQ(folders.RegisterFolder("/data/4999/"), 5003);
}

TEST_F(ScanIndexTest, MemberPathJoinsFolderKeyAndName)
{
    Add("/", "vmlinuz", 10, Calendar(2020, 1, 1, 0, 0, 0));
    Add("/home/ann/", "vmlinuz", 10, Calendar(2020, 1, 1, 0, 0, 0));
    const DuplicateGroup* group = index.groups.Find("vmlinuz");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->members.size(), 2u);
    EXPECT_EQ(MemberPath(index, *group, group->members[0]), "/vmlinuz");
    EXPECT_EQ(MemberPath(index, *group, group->members[1]), "/home/ann/vmlinuz");
    // A member whose folder is unknown has no path.
    EXPECT_EQ(MemberPath(index, *group, GroupMember::ForFolder(3)), std::nullopt);
    EXPECT_EQ(MemberPath(index, *group, GroupMember::ForFolder(0)), std::nullopt);

    // A registry entry without the trailing slash still gives one separator.
    FolderRegistry bare;
    bare.RegisterFolder("/tmp");
    EXPECT_EQ(MemberPath(bare, *group, GroupMember::ForFolder(1)), "/tmp/vmlinuz");
}

// Walkers add members in any order; afterwards they stand in the byte order of their full paths, where a folder
// that is a prefix of another does not simply go first (its name decides), bytes above 0x7F come after ASCII, and
// a member without a folder entry goes last.
TEST_F(ScanIndexTest, MembersAreSortedByTheirFullPaths)
{
    struct Case {
        const char* what;
        std::vector<std::string> addedFolders;
        std::vector<std::string> expectedPaths;
    };
    const Case cases[]{
        {"plain", {"/r/c/", "/r/a/", "/r/b/"}, {"/r/a/x.txt", "/r/b/x.txt", "/r/c/x.txt"}},
        {"a folder inside another", {"/r/a/", "/r/a/b/", "/r/a/z/"}, {"/r/a/b/x.txt", "/r/a/x.txt", "/r/a/z/x.txt"}},
        {"unsigned bytes", {"/r/\xc3\xa9/", "/r/e/", "/r/E/"}, {"/r/E/x.txt", "/r/e/x.txt", "/r/\xc3\xa9/x.txt"}},
        {"a folder without its slash", {"/r/b/", "/r/a"}, {"/r/a/x.txt", "/r/b/x.txt"}},
        // More members than the small groups' own path takes.
        {"many, nested, reversed",
         {"/r/f/", "/r/e/", "/r/d/d/", "/r/d/", "/r/c/", "/r/b", "/r/a/z/", "/r/a/"},
         {"/r/a/x.txt", "/r/a/z/x.txt", "/r/b/x.txt", "/r/c/x.txt", "/r/d/d/x.txt", "/r/d/x.txt", "/r/e/x.txt",
          "/r/f/x.txt"}},
    };
    for (const bool placedOneByOne : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (placedOneByOne ? ", placed as added" : ", sorted at the end"));
            ClearIndex(index);
            for (const std::string& folder : c.addedFolders) {
                Add(folder, "x.txt", 1, Calendar(2020, 1, 1, 0, 0, 0));
                if (placedOneByOne)
                    PlaceLastMemberByPath(index.folders, *index.groups.Find("x.txt"));
            }
            if (!placedOneByOne)
                SortMembersByPath(index);
            const DuplicateGroup* group = index.groups.Find("x.txt");
            ASSERT_NE(group, nullptr);
            std::vector<std::string> paths;
            for (const GroupMember member : group->members)
                paths.push_back(MemberPath(index, *group, member).value_or("?"));
            EXPECT_EQ(paths, c.expectedPaths);
        }
    }

    ClearIndex(index);
    Add("/r/b/", "y.txt", 1, Calendar(2020, 1, 1, 0, 0, 0));
    Add("/r/a/", "y.txt", 1, Calendar(2020, 1, 1, 0, 0, 0));
    DuplicateGroup* group = index.groups.Find("y.txt");
    ASSERT_NE(group, nullptr);
    group->members.push_back(GroupMember::ForFolder(99)); // no such folder
    group->members[0].SetChecked(true);
    SortMembersByPath(index);
    ASSERT_EQ(group->members.size(), 3u);
    EXPECT_EQ(MemberPath(index, *group, group->members[0]), "/r/a/y.txt");
    EXPECT_EQ(MemberPath(index, *group, group->members[1]), "/r/b/y.txt");
    EXPECT_TRUE(group->members[1].IsChecked()) << "a member keeps its flags when it moves";
    EXPECT_EQ(group->members[2].FolderId(), 99);

    // Placed as they come: a member without a folder stays last, and one of a folder already present goes after
    // the members of that folder, so members of one folder keep the order they came in.
    ClearIndex(index);
    Add("/r/b/", "z.txt", 1, Calendar(2020, 1, 1, 0, 0, 0));
    group = index.groups.Find("z.txt");
    ASSERT_NE(group, nullptr);
    group->members.push_back(GroupMember::ForFolder(99)); // no such folder
    PlaceLastMemberByPath(index.folders, *group);
    Add("/r/a/", "z.txt", 1, Calendar(2020, 1, 1, 0, 0, 0));
    PlaceLastMemberByPath(index.folders, *group);
    GroupMember again = GroupMember::ForFolder(group->members[0].FolderId());
    again.SetChecked(true);
    group->members.push_back(again);
    PlaceLastMemberByPath(index.folders, *group);
    ASSERT_EQ(group->members.size(), 4u);
    EXPECT_EQ(MemberPath(index, *group, group->members[0]), "/r/a/z.txt");
    EXPECT_FALSE(group->members[0].IsChecked());
    EXPECT_EQ(MemberPath(index, *group, group->members[1]), "/r/a/z.txt");
    EXPECT_TRUE(group->members[1].IsChecked()) << "the later of two equal members stays after the earlier";
    EXPECT_EQ(MemberPath(index, *group, group->members[2]), "/r/b/z.txt");
    EXPECT_EQ(group->members[3].FolderId(), 99);
}

TEST_F(ScanIndexTest, ElectionKeepsTheEarliestAndThePathFirstInByteOrderOnEqualTimes)
{
    const ZoneGuard utc("UTC");
    const CalendarTime t2020 = Calendar(2020, 5, 1, 10, 0, 0, 500);
    EXPECT_FALSE(Add("/x/", "a.txt", 100, t2020));
    EXPECT_TRUE(Add("/y/", "a.txt", 200, t2020));                         // equal: "/x/a.txt" sorts first
    EXPECT_TRUE(Add("/z/", "a.txt", 300, Calendar(2021, 1, 1, 0, 0, 0))); // later
    const DuplicateGroup* group = index.groups.Find("a.txt");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->originalFolderId, 1);
    EXPECT_EQ(group->originalSize, 100u);
    EXPECT_EQ(group->originalCreated, platform::InstantFromFileTime(platform::CalendarToFileTime(t2020)));
    EXPECT_EQ(group->CreatedText(), "05/01/2020  10:00:00");

    EXPECT_TRUE(Add("/w/", "a.txt", 400, Calendar(2020, 5, 1, 10, 0, 0, 499))); // one millisecond earlier
    EXPECT_EQ(group->originalFolderId, 4);
    EXPECT_EQ(group->originalSize, 400u);
    EXPECT_EQ(group->totalSize, 1000u);
    EXPECT_EQ(group->lastFolderId, 4);
    EXPECT_EQ(group->members.size(), 4u);
    EXPECT_EQ(group->members[3].FolderId(), 4);
    EXPECT_FALSE(group->members[3].IsChecked());
}

TEST_F(ScanIndexTest, AFileFromTheFutureIsElectedWhenItComesFirst)
{
    const ZoneGuard utc("UTC");
    // A creation time far ahead must not leave the group without an original: folder id 1 would name no member,
    // and nothing would protect a copy from deletion.
    Add("/x/", "late.txt", 5, Calendar(9000, 1, 1, 0, 0, 0));
    const DuplicateGroup* group = index.groups.Find("late.txt");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->originalElected);
    EXPECT_EQ(group->originalFolderId, group->members[0].FolderId());
    EXPECT_EQ(group->CreatedText(), "01/01/9000  00:00:00");
    EXPECT_EQ(group->originalSize, 5u);

    // A later arrival from an even later time does not take over; an earlier one does.
    Add("/y/", "late.txt", 6, Calendar(9500, 1, 1, 0, 0, 0));
    EXPECT_EQ(*index.folders.FolderPathOf(group->originalFolderId), "/x/");
    Add("/z/", "late.txt", 7, Calendar(2020, 1, 1, 0, 0, 0));
    EXPECT_EQ(*index.folders.FolderPathOf(group->originalFolderId), "/z/");
    EXPECT_EQ(group->originalSize, 7u);
    EXPECT_EQ(group->totalSize, 18u);
}

// Whatever order the walk delivers the members in, the same one is elected: a regular file before any link, then
// the earliest instant at full resolution (UTC, never local wall-clock time), then the path first in byte order.
TEST(ScanIndexElection, TheOriginalDoesNotDependOnTheOrderOfArrival)
{
    struct Member {
        const char* folder;
        platform::Instant created;
        bool isLink;
    };
    const platform::Instant t{1'700'000'000, 500};
    const struct {
        const char* name;
        std::vector<Member> members;
        const char* expected;
    } cases[] = {
        {"earliest wins", {{"/b/", t, false}, {"/a/", {t.seconds + 1, 0}, false}}, "/b/"},
        {"one nanosecond apart", {{"/a/", {t.seconds, 501}, false}, {"/b/", t, false}}, "/b/"},
        {"exact tie: path bytes", {{"/b/", t, false}, {"/a/", t, false}, {"/a/b/", t, false}}, "/a/b/"},
        {"tie, a prefix folder: full paths compared", {{"/a/x/", t, false}, {"/a/", t, false}}, "/a/"},
        {"a link never wins over a regular file",
         {{"/l/", {t.seconds - 1000, 0}, true}, {"/r/", t, false}, {"/m/", {t.seconds - 5, 0}, true}},
         "/r/"},
        {"only links: the earliest link", {{"/l/", t, true}, {"/m/", {t.seconds - 1, 0}, true}}, "/m/"},
        // 2024-11-03 05:30Z is 01:30 EDT and 06:10Z is 01:10 EST: local wall-clock time would elect the later.
        {"across a daylight-saving change",
         {{"/b/", {1'730'614'200, 0}, false}, {"/a/", {1'730'611'800, 0}, false}},
         "/a/"},
    };
    const ZoneGuard newYork("America/New_York");
    for (const auto& c : cases) {
        std::vector<std::size_t> order(c.members.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        do {
            SCOPED_TRACE(c.name);
            ScanIndex index;
            for (const std::size_t i : order) {
                ScannedFile file;
                file.name = "x";
                file.nameHash = GroupIndex::NameHash(file.name);
                file.folderId = index.folders.RegisterFolder(c.members[i].folder);
                file.created = c.members[i].created;
                file.isLink = c.members[i].isLink;
                AddFileToIndex(index, file);
            }
            const DuplicateGroup* group = index.groups.Find("x");
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(*index.folders.FolderPathOf(group->originalFolderId), c.expected);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST_F(ScanIndexTest, RunningCategoryFiguresAddTheMemberCount)
{
    const CalendarTime t = Calendar(2020, 1, 1, 0, 0, 0);
    Add("/a/", "x.jpg", 10, t);
    EXPECT_EQ(index.categories[2].duplicateCount, 0);
    Add("/b/", "x.jpg", 20, t);
    Add("/c/", "x.jpg", 30, t);
    Add("/a/", "notes", 1, t);
    EXPECT_EQ(index.categories[2].duplicateCount, 2 + 3); // n, not 1, for each member after the first
    EXPECT_EQ(index.categories[2].duplicateSize, 50u);
    EXPECT_EQ(index.categories[2].fileCount, 3);
    EXPECT_EQ(index.categories[OtherCategory].fileCount, 1);
    EXPECT_EQ(index.groups.Find("notes")->category, OtherCategory);
}

TEST_F(ScanIndexTest, AddingResetsTheDeletedCountAndRejectsBadFolderIds)
{
    const CalendarTime t = Calendar(2020, 1, 1, 0, 0, 0);
    Add("/a/", "x.txt", 1, t);
    DuplicateGroup* group = index.groups.Find("x.txt");
    group->deletedCount = 1;
    Add("/b/", "x.txt", 1, t);
    EXPECT_EQ(group->deletedCount, 0);

    EXPECT_FALSE(AddFileToIndex(index, "x.txt", 0, 7, 1, t, 0, 0));
    EXPECT_FALSE(AddFileToIndex(index, "x.txt", MaxFolderId + 1, 7, 1, t, 0, 0));
    EXPECT_EQ(group->members.size(), 2u);
    EXPECT_EQ(index.groups.size(), 1u);
}

TEST_F(ScanIndexTest, ClearIndexStartsOver)
{
    const CalendarTime t = Calendar(2020, 1, 1, 0, 0, 0);
    Add("/a/", "x.txt", 1, t);
    Add("/b/", "x.txt", 1, t);
    index.categories[7].name = "Old Documents";
    ClearIndex(index);
    EXPECT_TRUE(index.groups.empty());
    EXPECT_EQ(index.folders.size(), 0u);
    EXPECT_EQ(index.categories[7].fileCount, 0);
    EXPECT_EQ(index.categories[7].duplicateCount, 0);
    EXPECT_EQ(index.categories[7].name, "Old Documents");
    EXPECT_EQ(index.folders.RegisterFolder("/b/"), 1);
    EXPECT_EQ(ClassifyExtension(index.categories, ".txt"), 7);
}

TEST_F(ScanIndexTest, WorkersAddUnderTheMutex)
{
    constexpr int Workers = 4, FilesPerWorker = 2000;
    std::atomic<int> duplicatesFound{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < Workers; ++w) {
        threads.emplace_back([this, w, &duplicatesFound] {
            const std::string folder = "/root" + std::to_string(w) + "/";
            for (int i = 0; i < FilesPerWorker; ++i) {
                const std::string name = "f" + std::to_string(i) + ".txt";
                std::scoped_lock lock(index.mutex);
                if (Add(folder, name, 1, Calendar(2020, 1, 1, 0, 0, 0)))
                    ++duplicatesFound;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(index.groups.size(), static_cast<std::size_t>(FilesPerWorker));
    EXPECT_EQ(duplicatesFound.load(), (Workers - 1) * FilesPerWorker);
    EXPECT_EQ(index.folders.size(), static_cast<std::size_t>(Workers));
    EXPECT_EQ(index.categories[7].fileCount, Workers * FilesPerWorker);
}

// The window's session keeps one index for every scan; opening the scan again must start from nothing.
TEST(ScanIndex, ClearingTheIndexForgetsTheLastScan)
{
    ScanIndex index;
    AssignCategoryNames(index.categories);
    const std::int32_t folder = index.folders.RegisterFolder("/a/");
    AddFileToIndex(index, "x.txt", folder, 7, 10, Calendar(2020, 1, 1, 0, 0, 0), 0, 0);
    AddFileToIndex(index, "x.txt", index.folders.RegisterFolder("/b/"), 7, 10, Calendar(2021, 1, 1, 0, 0, 0), 0, 0);
    ASSERT_EQ(index.groups.size(), 1u);
    ASSERT_GT(index.categories[7].duplicateCount, 0);

    ClearIndex(index);
    EXPECT_EQ(index.groups.size(), 0u);
    EXPECT_EQ(index.folders.size(), 0u);
    EXPECT_EQ(index.categories[7].duplicateCount, 0);
    EXPECT_EQ(index.folders.RegisterFolder("/c/"), 1);
    ClearIndex(index);
}
