#include "scan/RootScanner.h"

#include "tests/core/TestSupport.h"
#include "RecordingSink.h"
#include "platform/SystemCalls.h"
#include "report/CategorySummary.h"
#include "scan/CategoryTable.h"
#include "scan/GroupIndex.h"
#include "scan/WorkerTable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testing_tree::Folder;
using testing_tree::TempTree;

namespace
{

// Every file of this name gets the same birth time, so the original is chosen by path alone.
constexpr const char* TieName = "tie.txt";
constexpr std::int64_t TieBirthSeconds = 1'500'000'000;
std::atomic<int> delayMicroseconds{0};

std::string_view LastName(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

int LockingOpenAt(int dirFd, const char* path, int flags)
{
    if (LastName(path) == "locked") {
        errno = EACCES;
        return -1;
    }
    return platform::RealSystemCalls().openAt(dirFd, path, flags);
}

int TieQueryStatus(int dirFd, const char* path, int flags, unsigned int mask, struct statx* buffer)
{
    if (const int delay = delayMicroseconds.load())
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
    const int result = platform::RealSystemCalls().queryStatus(dirFd, path, flags, mask, buffer);
    if (result == 0 && LastName(path) == TieName) {
        buffer->stx_mask |= STATX_BTIME;
        buffer->stx_btime.tv_sec = TieBirthSeconds;
        buffer->stx_btime.tv_nsec = 0;
    }
    return result;
}

// Everything a scan leaves in the index and the root, as text: folder ids replaced by paths (ids are given in the
// order folders are first met), members in the order the scan leaves them, the running lastFolderId left out (the
// last file to arrive) and the categories' duplicate figures recounted, as every reader does after a scan (the
// running ones leave out the size of whichever file of a name came first).
std::vector<std::string> Dump(ScanIndex& index, const ScanRoot& root)
{
    RecountCategoryDuplicates(index.groups, index.categories);
    std::vector<std::string> lines;
    index.groups.ForEachInKeyOrder([&](const DuplicateGroup& group) {
        std::string line = "group " + std::string(group.key) + " total=" + std::to_string(group.totalSize) +
                           " category=" + std::to_string(group.category) +
                           " original=" + MemberPath(index, group, GroupMember::ForFolder(group.originalFolderId)).value_or("?") +
                           " originalSize=" + std::to_string(group.originalSize) +
                           " originalLink=" + std::to_string(group.originalIsLink) +
                           " created=" + std::to_string(group.originalCreated.seconds) + "." +
                           std::to_string(group.originalCreated.nanoseconds) +
                           " modified=" + std::to_string(group.originalModified);
        for (const GroupMember member : group.members)
            line += " | " + MemberPath(index, group, member).value_or("?") + " link=" + std::to_string(member.IsLink()) +
                    " fingerprint=" + std::to_string(member.fingerprint);
        lines.push_back(std::move(line));
    });
    for (int i = 0; i < CategoryTableSize; ++i) {
        const FileCategory& category = index.categories[i];
        lines.push_back("category " + std::to_string(i) + " files=" + std::to_string(category.fileCount) +
                        " duplicates=" + std::to_string(category.duplicateCount) +
                        " size=" + std::to_string(category.duplicateSize));
    }
    std::vector<std::string> folders;
    for (const FolderEntry& folder : index.folders.folders())
        folders.push_back("folder " + folder.path + " root=" + std::to_string(folder.root) + " inode=" +
                          std::to_string(folder.identity.inode));
    std::sort(folders.begin(), folders.end());
    lines.insert(lines.end(), folders.begin(), folders.end());
    lines.push_back("root state=" + std::to_string(root.state.load()) + " files=" + std::to_string(root.filesFound.load()) +
                    " bytes=" + std::to_string(root.totalBytes.load()) +
                    " duplicates=" + std::to_string(root.duplicatesFound.load()) +
                    " small=" + std::to_string(root.smallFilesSkipped.load()));
    for (const std::string& error : root.errors)
        lines.push_back("error " + error);
    for (const std::string& folder : root.unreadableFolders)
        lines.push_back("unreadable " + folder);
    for (const std::string& folder : root.excludedFolders)
        lines.push_back("excluded " + folder);
    return lines;
}

class ParallelRootScanTest : public ::testing::TestWithParam<std::uint32_t>
{
protected:
    static void SetUpTestSuite()
    {
        tree = new TempTree;
        const Folder top = tree->Root();
        // The same names in many folders, at several depths, with one folder of each kind that is passed over.
        for (int i = 0; i < 40; ++i) {
            Folder folder = top.MakeFolder("dir" + std::to_string(i));
            folder.WriteFile(TieName, std::to_string(i));
            folder.WriteFile("common.jpg", std::string(static_cast<std::size_t>(i % 7), 'j'));
            folder.WriteFile("own" + std::to_string(i) + ".txt", "own");
            Folder inner = folder.MakeFolder("inner");
            inner.WriteFile(TieName, "inner");
            inner.WriteFile("common.jpg", "jjj");
            inner.Link("../common.jpg", "link.jpg");
            inner.MakeFolder("node_modules").WriteFile("common.jpg", "excluded");
            if (i % 10 == 0)
                inner.MakeFolder("locked").WriteFile("common.jpg", "locked");
            Folder deep = inner.OpenFolder(".");
            for (int level = 0; level < 12; ++level) {
                deep = deep.MakeFolder("d" + std::to_string(level));
                deep.WriteFile("link.jpg", "x");
            }
            deep.WriteFile(TieName, "bottom");
        }
        // Small groups (five members each), which walkers keep in path order as members come.
        for (int i = 0; i < 5; ++i) {
            Folder small = top.MakeFolder("small" + std::to_string(i));
            for (int name = 0; name < 8; ++name)
                small.WriteFile("few" + std::to_string(name) + ".txt", "few");
        }
        top.WriteFile(TieName, "top");
        top.WriteFile("tiny", "");
    }
    static void TearDownTestSuite()
    {
        delete tree;
        tree = nullptr;
    }

    void SetUp() override { ClearIndex(index); }

    std::vector<std::string> Scan(std::uint32_t walkers, ScanRoot& root)
    {
        ClearIndex(index);
        root.path = NormalizeRootPath(tree->Path());
        root.rowId = 1;
        root.sink = sink;
        root.foldersInFlight = walkers;
        root.filters.excludedFolderPatterns = {"node_modules"};
        root.filters.minimumFileSize = 1;
        root.SetState(ScanState::Running);
        RunRootScan(index, root);
        return Dump(index, root);
    }

    static TempTree* tree;
    ScanIndex index;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

TempTree* ParallelRootScanTest::tree = nullptr;

// The index, the totals and the lists of a scan by several walkers are exactly those of a scan by one, and the
// original of a name whose files were all born at the same instant is the one whose path sorts first.
TEST_P(ParallelRootScanTest, BuildsTheIndexOfASerialScan)
{
    platform::SystemCalls calls = platform::RealSystemCalls();
    calls.openAt = &LockingOpenAt;
    calls.queryStatus = &TieQueryStatus;
    platform::ScopedSystemCalls scoped(calls);

    ScanRoot serialRoot;
    const std::vector<std::string> serial = Scan(1, serialRoot);
    ScanRoot parallelRoot;
    const std::vector<std::string> parallel = Scan(GetParam(), parallelRoot);

    // Only the lines that differ, so that a failure stays readable.
    std::vector<std::string> sortedSerial = serial, sortedParallel = parallel, onlySerial, onlyParallel;
    std::sort(sortedSerial.begin(), sortedSerial.end());
    std::sort(sortedParallel.begin(), sortedParallel.end());
    std::set_difference(sortedSerial.begin(), sortedSerial.end(), sortedParallel.begin(), sortedParallel.end(),
                        std::back_inserter(onlySerial));
    std::set_difference(sortedParallel.begin(), sortedParallel.end(), sortedSerial.begin(), sortedSerial.end(),
                        std::back_inserter(onlyParallel));
    EXPECT_EQ(onlyParallel, onlySerial);
    EXPECT_TRUE(parallel == serial) << "the same lines in another order";
    EXPECT_EQ(parallelRoot.GetState(), ScanState::FinishedWithErrors);
    EXPECT_EQ(parallelRoot.unreadableFolders.size(), 4u);
    EXPECT_EQ(parallelRoot.excludedFolders.size(), 40u);
    EXPECT_EQ(sink->UpdatesOf(1).back().state, ScanState::FinishedWithErrors);
    EXPECT_EQ(sink->UpdatesOf(1).back().filesFound, parallelRoot.filesFound.load());

    const DuplicateGroup* tie = index.groups.Find(TieName);
    ASSERT_NE(tie, nullptr);
    std::vector<std::string> paths;
    for (const GroupMember member : tie->members)
        paths.push_back(MemberPath(index, *tie, member).value_or("?"));
    ASSERT_EQ(paths.size(), 40u * 3u + 1u);
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
    EXPECT_EQ(MemberPath(index, *tie, GroupMember::ForFolder(tie->originalFolderId)), paths.front());
    EXPECT_EQ(index.walkerPlaces.Taken(), 0u);
}

// A stop reaches every walker: the root ends FORCED STOP, its last row says so with every file the walkers counted
// (they count on their own and add to the root now and then), and every file it counted is in the index.
TEST_P(ParallelRootScanTest, AStopEndsEveryWalker)
{
    delayMicroseconds = 500;
    platform::SystemCalls calls = platform::RealSystemCalls();
    calls.queryStatus = &TieQueryStatus;
    platform::ScopedSystemCalls scoped(calls);

    ScanRoot root;
    sink->onUpdate = [&root](const RecordingSink::Update& update) {
        if (update.filesFound > 0)
            root.stopRequested = true;
        return true;
    };
    Scan(GetParam(), root);
    delayMicroseconds = 0;

    EXPECT_EQ(root.GetState(), ScanState::ForcedStop);
    EXPECT_EQ(sink->UpdatesOf(1).back().state, ScanState::ForcedStop);
    EXPECT_EQ(sink->UpdatesOf(1).back().filesFound, root.filesFound.load());
    EXPECT_LT(root.filesFound.load(), 40u * 20u);
    std::uint64_t indexed = 0;
    index.groups.ForEach([&](const DuplicateGroup& group) { indexed += group.members.size(); });
    EXPECT_EQ(indexed, root.filesFound.load());
}

// Roots scanned side by side, each by several walkers, add to the same groups; every group ends in path order.
TEST_P(ParallelRootScanTest, RootsSideBySideLeaveEveryGroupInPathOrder)
{
    WorkerTable table(index);
    table.SetFoldersInFlight(GetParam());
    for (int row = 0; row < 4; ++row)
        ASSERT_TRUE(table.StartRootWorker(row, tree->Path() + "dir" + std::to_string(row * 10 + 3), table.MakeRowId(), sink));
    ASSERT_TRUE(table.WaitForAllWorkers({}));

    std::size_t members = 0;
    index.groups.ForEach([&](const DuplicateGroup& group) {
        std::vector<std::string> paths;
        for (const GroupMember member : group.members)
            paths.push_back(MemberPath(index, group, member).value_or("?"));
        EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end())) << group.key;
        members += paths.size();
    });
    EXPECT_EQ(members, 4u * 20u); // no filters here: node_modules is scanned too
    EXPECT_EQ(index.walkerPlaces.Taken(), 0u) << "every root gave its places back";
}

// 0: the local disk's default, walkers paced and sharing the index's places for cores.
INSTANTIATE_TEST_SUITE_P(Walkers, ParallelRootScanTest, ::testing::Values(0u, 1u, 2u, 8u, 32u));

TEST(FoldersInFlight, ASetCountWinsAndIsCapped)
{
    ScanRoot root;
    root.foldersInFlight = 3;
    EXPECT_EQ(FoldersInFlightFor(root, 0).walkers, 3u);
    EXPECT_FALSE(FoldersInFlightFor(root, 0).pacedByIdleCores) << "a count the user set is not paced";
    root.foldersInFlight = 1000;
    EXPECT_EQ(FoldersInFlightFor(root, 0).walkers, MaxFoldersInFlight);
    root.foldersInFlight = 0;
    // No mount has device 0: a local default.
    EXPECT_EQ(FoldersInFlightFor(root, 0).walkers, DefaultFoldersInFlight);
    EXPECT_TRUE(FoldersInFlightFor(root, 0).pacedByIdleCores);
}

} // namespace
