/*
 * Tests RunRootScan on one root at a time, run on the test's own thread against a throwaway folder
 * tree, a fresh ScanIndex and a RecordingSink that keeps every row update. Failures and birth
 * times are forged by swapping functions into the platform system-call table through
 * ScopedSystemCalls, and the replacements take their settings from globals that each test sets and
 * clears around its scan. The checks cover when progress is reported, which entries are indexed or
 * passed over, how unreadable, missing or vanished roots and rows end, stopping, groups shared by
 * several roots, saturating counters and shell-like folder patterns.
 */
#include "scan/RootScanner.h"

#include "tests/core/platform/TempTree.h"
#include "RecordingSink.h"
#include "platform/SystemCalls.h"
#include "scan/CategoryTable.h"
#include "scan/GroupIndex.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using testing_tree::Folder;
using testing_tree::TempTree;

namespace
{

// Replacement calls for the failure seam; plain functions, so they read globals.
std::string lockedFolderName;
// The file name whose birth time is forged; while it is empty every file keeps its real time.
std::string sameBirthName;
// Paired by index with birthFolderNames: a file in the folder whose path ends with
// birthFolderNames[i] gets birthSecondsByFolder[i].
std::int64_t birthSecondsByFolder[2]{};
std::string birthFolderNames[2];

// A walker opens a folder by its name in its open parent, or by its whole path ("/.../name/") when another
// walker handed it over.
bool NamesFolder(std::string_view path, const std::string& name)
{
    // Both forms match: "locked" as given relative to its parent, and "/tmp/x/locked/" as handed
    // over, but "/tmp/x/locked2/" does not.
    return path == name || path.ends_with("/" + name + "/");
}

int LockingOpenAt(int dirFd, const char* path, int flags)
{
    // An empty name switches the lock off, so scans outside the lock test open folders for real.
    if (!lockedFolderName.empty() && NamesFolder(path, lockedFolderName)) {
        // EACCES is what produces the "Permission denied." text that the unreadable-folder test
        // expects in root.errors.
        errno = EACCES;
        return -1;
    }
    return platform::RealSystemCalls().openAt(dirFd, path, flags);
}

// Gives every file named sameBirthName the birth time chosen for the root folder it lies in.
int FixedBirthQueryStatus(int dirFd, const char* path, int flags, unsigned int mask, struct statx* buffer)
{
    const int result = platform::RealSystemCalls().queryStatus(dirFd, path, flags, mask, buffer);
    // The path must equal the bare name, so only lookups made by name inside an open folder get
    // the forged time.
    if (result == 0 && !sameBirthName.empty() && path == sameBirthName) {
        char link[64];
        // The folder is recovered from dirFd through its /proc link; readlink writes no
        // terminator, so the length builds the string, and a failure gives an empty folder that
        // matches no name.
        const std::string fdPath = "/proc/self/fd/" + std::to_string(dirFd);
        const ssize_t length = ::readlink(fdPath.c_str(), link, sizeof link - 1);
        const std::string folder(link, length > 0 ? static_cast<std::size_t>(length) : 0);
        for (int i = 0; i < 2; ++i) {
            // The /proc link has no trailing slash, so "/first" matches a folder ending in
            // ".../first".
            if (folder.ends_with(birthFolderNames[i])) {
                // Setting STATX_BTIME in the mask marks the birth time as present, which is what
                // lets the scanner compare creation times.
                buffer->stx_mask |= STATX_BTIME;
                buffer->stx_btime.tv_sec = birthSecondsByFolder[i];
                buffer->stx_btime.tv_nsec = 0;
            }
        }
    }
    return result;
}

class RootScannerTest : public ::testing::Test
{
protected:
    // Each test starts from an empty index and empty category counts.
    void SetUp() override { ClearIndex(index); }

    // Runs one root on this thread, as its worker would after STARTED and RUNNING.
    void Scan(ScanRoot& root, const std::string& path, std::uint64_t rowId = 1)
    {
        root.path = NormalizeRootPath(path);
        root.rowId = rowId;
        root.sink = sink;
        // Setting Running here is why the first recorded update is Running with 0 files, before
        // any entry is met.
        root.SetState(ScanState::Running);
        RunRootScan(index, root);
    }

    ScanIndex index;
    TempTree tree;
    Folder top = tree.Root();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

TEST_F(RootScannerTest, ReportsAfterTheFirstEntryThenEvery1117AndAtTheEnd)
{
    for (int i = 0; i < 3000; ++i)
        top.WriteFile("f" + std::to_string(i), "ab");

    ScanRoot root;
    Scan(root, tree.Path());

    std::vector<std::pair<ScanState, std::uint64_t>> seen;
    for (const auto& update : sink->UpdatesOf(1))
        seen.emplace_back(update.state, update.filesFound);
    // The first report comes after one file, then one every 1117 more: 1, 1118, 2235; the next
    // would be 3352, past 3000, so only the end report carries 3000 with Finished.
    const std::vector<std::pair<ScanState, std::uint64_t>> expected{
        {ScanState::Running, 0},
        {ScanState::SearchingDuplicates, 1},
        {ScanState::SearchingDuplicates, 1118},
        {ScanState::SearchingDuplicates, 2235},
        {ScanState::Finished, 3000},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(root.GetState(), ScanState::Finished);
    // 3000 files of two bytes each give 6000 bytes.
    EXPECT_EQ(root.totalBytes.load(), 6000u);
    EXPECT_EQ(sink->UpdatesOf(1).back().totalBytes, 6000u);
}

TEST_F(RootScannerTest, IndexesOddNamesByTheirBytesAndPassesOverSpecialFiles)
{
    top.WriteFile("with blank.txt");
    top.WriteFile("new\nline.txt");
    top.WriteFile("bad\xff.txt");
    top.WriteFile(".profile");
    top.WriteFile("notes.");
    top.WriteFile("notes");
    top.WriteFile("target.jpg", "12345");
    top.Link("target.jpg", "Link.JPG");
    top.Link("Upper", "link-to-folder");
    top.Link("nowhere", "broken");
    top.Link("loop", "loop");
    top.MakeFifo("fifo");
    tree.MakeSocket("socket");
    top.MakeCharacterDevice("device");
    top.MakeFolder("Upper").WriteFile("Readme.TXT");

    ScanRoot root;
    // The root is given without its trailing "/", so the expected member paths show that
    // normalization adds it.
    Scan(root, tree.Path().substr(0, tree.Path().size() - 1)); // given without its "/"
    EXPECT_EQ(root.GetState(), ScanState::Finished);
    EXPECT_TRUE(root.errors.empty());
    // Nine files: the three odd names, .profile, notes., notes, target.jpg, Link.JPG and
    // Upper/Readme.TXT; the link to a folder, the broken link, the self-loop, the fifo, the socket
    // and the device are passed over without errors.
    EXPECT_EQ(root.filesFound.load(), 9u);

    struct Case {
        std::string name;
        std::string folder;
        int category;
    };
    // Extensions are matched without regard to case (".JPG" lands with ".jpg" in 2, ".TXT" with
    // ".txt" in 7), while names with no extension, a leading dot or a trailing dot fall into
    // OtherCategory.
    const Case cases[]{
        {"with blank.txt", "", 7},     {"new\nline.txt", "", 7},
        {"bad\xff.txt", "", 7},        {".profile", "", OtherCategory},
        {"notes.", "", OtherCategory}, {"notes", "", OtherCategory},
        {"Link.JPG", "", 2},           {"target.jpg", "", 2},
        {"Readme.TXT", "Upper/", 7},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.name);
        const DuplicateGroup* group = index.groups.Find(expected.name);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->members.size(), 1u);
        EXPECT_EQ(group->category, expected.category);
        EXPECT_EQ(MemberPath(index, *group, group->members[0]), tree.Path() + expected.folder + expected.name);
    }
    // The link is indexed under its own name with its target's size of 5 bytes.
    EXPECT_EQ(index.groups.Find("Link.JPG")->totalSize, 5u);
    EXPECT_EQ(index.groups.size(), 9u);
    EXPECT_EQ(index.categories[OtherCategory].fileCount, 3);
    // Category 7 holds the three odd .txt names plus Readme.TXT.
    EXPECT_EQ(index.categories[7].fileCount, 4);
}

TEST_F(RootScannerTest, PassesOverAnUnreadableFolderAndEndsWithErrors)
{
    top.WriteFile("before.txt");
    top.MakeFolder("locked").WriteFile("secret.txt");
    for (const char* name : {"a", "b", "c"})
        top.MakeFolder(name).WriteFile(std::string(name) + ".txt");

    lockedFolderName = "locked";
    platform::SystemCalls calls = platform::RealSystemCalls();
    calls.openAt = &LockingOpenAt;
    ScanRoot root;
    {
        platform::ScopedSystemCalls scoped(calls);
        Scan(root, tree.Path());
    }
    lockedFolderName.clear();

    EXPECT_EQ(root.GetState(), ScanState::FinishedWithErrors);
    EXPECT_EQ(sink->UpdatesOf(1).back().state, ScanState::FinishedWithErrors);
    // The locked folder is listed once, with its trailing "/", and the scan goes on to the sibling
    // folders, which is why four files are still counted.
    EXPECT_EQ(root.unreadableFolders, std::vector<std::string>{tree.Path() + "locked/"});
    EXPECT_EQ(root.errors,
              std::vector<std::string>{"Could not open the folder " + tree.Path() + "locked/: Permission denied."});
    EXPECT_EQ(root.filesFound.load(), 4u);
    EXPECT_EQ(index.groups.Find("secret.txt"), nullptr);
    for (const char* name : {"before.txt", "a.txt", "b.txt", "c.txt"})
        EXPECT_NE(index.groups.Find(name), nullptr) << name;
}

TEST_F(RootScannerTest, RootsThatCannotBeScanned)
{
    top.WriteFile("file.txt");
    top.MakeFolder("empty");

    struct Case {
        std::string path;
        ScanState state;
        std::string error;
    };
    // Missing, not-a-folder and empty-path roots end with one error each and nothing counted; an
    // empty folder finishes cleanly with no errors.
    const Case cases[]{
        {tree.Path() + "missing", ScanState::FinishedWithErrors,
         "Could not scan " + tree.Path() + "missing/: No such file or directory."},
        {tree.Path() + "file.txt", ScanState::FinishedWithErrors,
         "Could not scan " + tree.Path() + "file.txt/: Not a directory."},
        {"", ScanState::FinishedWithErrors, "Could not scan: no folder was given."},
        {tree.Path() + "empty", ScanState::Finished, ""},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.path);
        ScanRoot root;
        Scan(root, expected.path);
        EXPECT_EQ(root.GetState(), expected.state);
        EXPECT_EQ(root.filesFound.load(), 0u);
        if (expected.error.empty())
            EXPECT_TRUE(root.errors.empty());
        else
            EXPECT_EQ(root.errors, std::vector<std::string>{expected.error});
    }
    // None of the cases indexed anything, not even file.txt, which was only given as a root.
    EXPECT_EQ(index.groups.size(), 0u);
}

TEST_F(RootScannerTest, EndsWithErrorsWhenTheRowIsGone)
{
    for (int i = 0; i < 2000; ++i)
        top.WriteFile("f" + std::to_string(i));

    ScanRoot before;
    before.path = tree.Path();
    // A default weak_ptr is already expired, so the scan ends with errors before counting any
    // file.
    before.sink = std::weak_ptr<RowSink>(); // the list was closed before the worker ran
    RunRootScan(index, before);
    EXPECT_EQ(before.GetState(), ScanState::FinishedWithErrors);
    EXPECT_EQ(before.filesFound.load(), 0u);

    // The list goes away during the walk: its second report fails and the walk ends there.
    sink->onUpdate = [](const RecordingSink::Update& update) { return update.filesFound < 1000; };
    // Reports come at 1 (accepted) and then at 1118 (refused), so the walk stops with exactly 1118
    // files counted.
    ScanRoot during;
    Scan(during, tree.Path());
    EXPECT_EQ(during.GetState(), ScanState::FinishedWithErrors);
    EXPECT_EQ(during.filesFound.load(), 1118u);
}

TEST_F(RootScannerTest, StopsWithinOneEntryOfTheRequest)
{
    for (int i = 0; i < 3000; ++i)
        top.WriteFile("f" + std::to_string(i));

    ScanRoot root;
    // The stop is asked for inside the 1118 report, and the scan ends at that count; every name is
    // unique, so 1118 files make 1118 groups.
    sink->onUpdate = [&root](const RecordingSink::Update& update) {
        if (update.filesFound == 1118)
            root.stopRequested = true;
        return true;
    };
    Scan(root, tree.Path());
    EXPECT_EQ(root.GetState(), ScanState::ForcedStop);
    EXPECT_EQ(root.filesFound.load(), 1118u);
    EXPECT_EQ(sink->UpdatesOf(1).back().state, ScanState::ForcedStop);
    // Every file counted before the stop is in the index, including those still waiting for the lock.
    EXPECT_EQ(index.groups.size(), 1118u);
    EXPECT_EQ(index.categories[OtherCategory].fileCount, 1118);
}

TEST_F(RootScannerTest, TwoRootsShareGroupsAndTheEarliestCreationWins)
{
    Folder first = top.MakeFolder("first");
    Folder second = top.MakeFolder("second");
    first.WriteFile("a.txt", "1");
    second.WriteFile("a.txt", "22");
    first.WriteFile("only-first.txt");

    struct Case {
        const char* what;
        std::int64_t firstBirth, secondBirth;
        const char* originalFolder;
    };
    // Both roots add "a.txt" (1 and 2 bytes, 3 in all); on equal birth times the member added
    // first stays the original, and only a strictly earlier birth replaces it.
    const Case cases[]{
        {"equal times: the first added stays", 1'500'000'000, 1'500'000'000, "first/"},
        {"an earlier second takes over", 1'500'000'000, 1'400'000'000, "second/"},
        {"a later second does not", 1'400'000'000, 1'500'000'000, "first/"},
    };
    platform::SystemCalls calls = platform::RealSystemCalls();
    calls.queryStatus = &FixedBirthQueryStatus;
    platform::ScopedSystemCalls scoped(calls);
    sameBirthName = "a.txt";
    birthFolderNames[0] = "/first";
    birthFolderNames[1] = "/second";
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.what);
        // The index is cleared for each case, so the first root always creates the group and the
        // second always joins it.
        ClearIndex(index);
        birthSecondsByFolder[0] = expected.firstBirth;
        birthSecondsByFolder[1] = expected.secondBirth;
        ScanRoot rootOne, rootTwo;
        Scan(rootOne, tree.Path() + "first", 1);
        Scan(rootTwo, tree.Path() + "second", 2);

        const DuplicateGroup* group = index.groups.Find("a.txt");
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->members.size(), 2u);
        EXPECT_EQ(group->totalSize, 3u);
        EXPECT_EQ(*index.folders.FolderPathOf(group->originalFolderId), tree.Path() + expected.originalFolder);
        // Only the second root to reach a name counts it as a duplicate.
        EXPECT_EQ(rootOne.duplicatesFound.load(), 0);
        EXPECT_EQ(rootTwo.duplicatesFound.load(), 1);
    }
    sameBirthName.clear();
}

TEST_F(RootScannerTest, ARootInsideAnotherIsScannedAgain)
{
    Folder inner = top.MakeFolder("inner");
    inner.WriteFile("twice.txt");
    top.WriteFile("once.txt");

    ScanRoot outer, nested;
    Scan(outer, tree.Path(), 1);
    // The inner folder is scanned a second time under its own root, and both members share one
    // folder id.
    Scan(nested, tree.Path() + "inner/", 2);

    const DuplicateGroup* twice = index.groups.Find("twice.txt");
    ASSERT_NE(twice, nullptr);
    ASSERT_EQ(twice->members.size(), 2u);
    EXPECT_EQ(twice->members[0].FolderId(), twice->members[1].FolderId());
    EXPECT_EQ(index.groups.Find("once.txt")->members.size(), 1u);
    EXPECT_EQ(nested.duplicatesFound.load(), 1);
    EXPECT_EQ(nested.GetState(), ScanState::Finished);
}

TEST_F(RootScannerTest, ARowBeyondTheTableIsNotScanned)
{
    top.WriteFile("file.txt");
    ScanRoot root;
    // A row at MaxScanRows lies outside the table: the scan leaves the state at Running, sends no
    // update and indexes nothing.
    root.row = MaxScanRows;
    Scan(root, tree.Path());
    EXPECT_EQ(root.GetState(), ScanState::Running);
    EXPECT_TRUE(sink->UpdatesOf(1).empty());
    EXPECT_EQ(index.groups.size(), 0u);
}

} // namespace

// The running counters stop at the largest value they can hold instead of wrapping into negative counts.
TEST_F(RootScannerTest, RunningCountersStopAtTheirLargestValue)
{
    Folder one = top.MakeFolder("one");
    Folder two = top.MakeFolder("two");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        one.WriteFile(name);
        two.WriteFile(name);
    }
    constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();
    const int category = ClassifyExtension(index.categories, ExtensionOf("a.txt"));
    // The count starts one below the largest int32, so the first root's three .txt files push it
    // to the limit and it stays there.
    index.categories[category].fileCount = Largest - 1;

    ScanRoot first;
    Scan(first, tree.Path() + "one");
    EXPECT_EQ(index.categories[category].fileCount, Largest);

    ScanRoot second;
    Scan(second, tree.Path() + "two", 2);
    EXPECT_EQ(index.categories[category].fileCount, Largest);
    // The root's own counters are not capped by the category's: the second root still counts its 3
    // files and 3 duplicates.
    EXPECT_EQ(second.filesFound.load(), 3u);
    EXPECT_EQ(second.duplicatesFound.load(), 3);
}

TEST(ScanFilters, FolderPatternsMatchLikeTheShell)
{
    ScanFilters filters;
    // Patterns are matched against the folder name alone with shell-style wildcards: ".c*" matches
    // ".cache" but not "cache", "*.tmp" does not match the leading dot of ".x.tmp", and "[0-9]"
    // takes one digit.
    filters.excludedFolderPatterns = {"node_modules", ".c*", "*.tmp", "build-[0-9]"};
    struct Case {
        const char* name;
        bool excluded;
    };
    const Case cases[]{
        {"node_modules", true}, {"node_modules2", false}, {".cache", true},  {"cache", false},
        {"x.tmp", true},        {".x.tmp", false},        {"build-7", true}, {"build-x", false},
        {"Node_Modules", false}, // names are compared exactly, as the file system does
    };
    for (const Case& test : cases)
        EXPECT_EQ(filters.ExcludesFolder(test.name), test.excluded) << test.name;
    // Empty filters exclude no folder and report themselves as Empty.
    EXPECT_FALSE(ScanFilters{}.ExcludesFolder("anything"));
    EXPECT_TRUE(ScanFilters{}.Empty());
}
