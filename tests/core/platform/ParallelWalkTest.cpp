#include "platform/ParallelWalk.h"

#include "tests/core/TestSupport.h"
#include "platform/ProcessorUse.h"
#include "platform/SystemCalls.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using platform::DirectoryWalker;
using platform::EntryKind;
using platform::ParallelWalk;
using platform::WalkEntry;
using platform::WalkResult;
using testing_tree::Folder;
using testing_tree::TempTree;

namespace
{

// The seam: folders by their last name fail as if locked, vanished, swapped for a link or unlistable, and every
// folder read and status query can be slowed down. Set before a walk starts, read by every walker.
std::atomic<int> delayMicroseconds{0};
std::mutex unlistableMutex;
// By thread as well: walkers with descriptor tables of their own may each hold the same number for another folder
// (a walker reads only the folders it opened itself).
std::set<std::pair<std::thread::id, int>> unlistableFds;

std::string_view LastName(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void Delay()
{
    if (const int delay = delayMicroseconds.load())
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
}

int SeamOpenAt(int dirFd, const char* path, int flags)
{
    const std::string_view name = LastName(path);
    int failure = 0;
    if (name.starts_with("locked"))
        failure = EACCES;
    else if (name.starts_with("gone"))
        failure = ENOENT;
    else if (name.starts_with("swapped"))
        failure = ELOOP;
    if (failure != 0) {
        errno = failure;
        return -1;
    }
    const int fd = platform::RealSystemCalls().openAt(dirFd, path, flags);
    if (fd >= 0 && name.starts_with("unlistable")) {
        std::scoped_lock lock(unlistableMutex);
        unlistableFds.emplace(std::this_thread::get_id(), fd);
    }
    return fd;
}

long SeamReadEntries(int fd, void* buffer, std::size_t length)
{
    Delay();
    {
        std::scoped_lock lock(unlistableMutex);
        if (unlistableFds.erase({std::this_thread::get_id(), fd}) > 0) {
            errno = EIO;
            return -1;
        }
    }
    return platform::RealSystemCalls().readEntries(fd, buffer, length);
}

int SeamQueryStatus(int dirFd, const char* path, int flags, unsigned int mask, struct statx* buffer)
{
    Delay();
    return platform::RealSystemCalls().queryStatus(dirFd, path, flags, mask, buffer);
}

platform::SystemCalls SeamCalls()
{
    platform::SystemCalls calls = platform::RealSystemCalls();
    calls.openAt = &SeamOpenAt;
    calls.readEntries = &SeamReadEntries;
    calls.queryStatus = &SeamQueryStatus;
    return calls;
}

// One walker's record: every entry and unreadable folder as a line, so walks can be compared whole.
class RecordingVisitor : public platform::WalkVisitor
{
public:
    bool OnEntry(const WalkEntry& entry) override
    {
        std::string line = KindName(entry.kind);
        line.append(entry.folderKey).append(entry.name);
        if (entry.status != nullptr)
            line.append(" size=").append(std::to_string(entry.status->size));
        if (entry.isLink)
            line.append(" link");
        line.append(" in=").append(std::to_string(entry.folderInode));
        lines.push_back(std::move(line));
        if (entry.name == throwOn)
            throw std::runtime_error("visitor failed");
        return !stop->load();
    }
    bool OnUnreadableFolder(std::string_view folderKey, std::error_code error) override
    {
        lines.push_back("unreadable " + std::string(folderKey) + " " + error.message());
        return !stop->load();
    }
    void OnRootOpened(std::uint64_t, std::uint64_t) override { lines.emplace_back("root opened"); }
    bool StopRequested() override { return stop->load(); }

    static const char* KindName(EntryKind kind)
    {
        switch (kind) {
        case EntryKind::RegularFile:
            return "file ";
        case EntryKind::Directory:
            return "folder ";
        case EntryKind::PassedOver:
            return "passed ";
        case EntryKind::Failed:
            return "failed ";
        }
        return "? ";
    }

    std::vector<std::string> lines;
    std::string throwOn;
    const std::atomic<bool>* stop = nullptr;
};

struct WalkRecord {
    WalkResult result = WalkResult::Completed;
    std::vector<std::string> lines; // of every walker, sorted
};

WalkRecord Record(WalkResult result, const std::vector<std::unique_ptr<RecordingVisitor>>& visitors)
{
    WalkRecord record{result, {}};
    for (const auto& visitor : visitors)
        record.lines.insert(record.lines.end(), visitor->lines.begin(), visitor->lines.end());
    std::sort(record.lines.begin(), record.lines.end());
    return record;
}

std::vector<std::unique_ptr<RecordingVisitor>> MakeVisitors(std::size_t count, const std::atomic<bool>& stop)
{
    std::vector<std::unique_ptr<RecordingVisitor>> visitors;
    for (std::size_t i = 0; i < count; ++i) {
        visitors.push_back(std::make_unique<RecordingVisitor>());
        visitors.back()->stop = &stop;
    }
    return visitors;
}

std::vector<platform::WalkVisitor*> Pointers(const std::vector<std::unique_ptr<RecordingVisitor>>& visitors)
{
    std::vector<platform::WalkVisitor*> pointers;
    for (const auto& visitor : visitors)
        pointers.push_back(visitor.get());
    return pointers;
}

WalkRecord SerialWalk(const std::string& root, std::size_t maxOpenFolders = DirectoryWalker::DefaultMaxOpenFolders)
{
    const std::atomic<bool> stop{false};
    auto visitors = MakeVisitors(1, stop);
    const WalkResult result = DirectoryWalker(maxOpenFolders).Walk(root, *visitors[0]).result;
    return Record(result, visitors);
}

WalkRecord WalkWith(std::size_t walkers, const std::string& root, platform::OpenFolderBudget* budget = nullptr,
                    std::size_t maxOpenFolders = DirectoryWalker::DefaultMaxOpenFolders, bool helpersOwnTables = false)
{
    const std::atomic<bool> stop{false};
    auto visitors = MakeVisitors(walkers, stop);
    ParallelWalk walk(maxOpenFolders, budget);
    if (helpersOwnTables)
        walk.GiveHelpersOwnDescriptorTables();
    const WalkResult result = walk.Walk(root, Pointers(visitors)).result;
    return Record(result, visitors);
}

// A chain of folders whose path grows past PATH_MAX, with a side folder at every level for other walkers to take
// (up to where the path gets too long to hand over) and a file now and then.
void MakeDeepTree(const Folder& top)
{
    Folder current = top.MakeFolder("deep");
    const std::string padding(40, 'x');
    for (int level = 0; level < 140; ++level) {
        current.MakeFolder("side").WriteFile("s.txt", std::to_string(level));
        if (level % 7 == 0)
            current.WriteFile("f" + std::to_string(level) + ".txt", "abc");
        current = current.MakeFolder("level" + std::to_string(level) + padding);
    }
    current.WriteFile("bottom.txt", "bottom");
}

// Many folders side by side, each with files and two small subfolders.
void MakeWideTree(const Folder& top)
{
    Folder wide = top.MakeFolder("wide");
    for (int i = 0; i < 150; ++i) {
        Folder folder = wide.MakeFolder("w" + std::to_string(i));
        for (int f = 0; f < 4; ++f)
            folder.WriteFile("file" + std::to_string(f), std::string(static_cast<std::size_t>(i % 5), 'z'));
        folder.MakeFolder("a").WriteFile("a.txt");
        folder.MakeFolder("b").WriteFile("b.txt", "bb");
    }
}

// Links to files and folders, broken links and links that loop back up the tree.
void MakeLinkTree(const Folder& top)
{
    Folder links = top.MakeFolder("links");
    Folder target = links.MakeFolder("target");
    target.WriteFile("real.txt", "real");
    for (int i = 0; i < 20; ++i) {
        Folder folder = links.MakeFolder("l" + std::to_string(i));
        folder.Link("../target/real.txt", "to-file");
        folder.Link("../target", "to-folder");
        folder.Link("..", "up");
        folder.Link(".", "self");
        folder.Link("missing", "broken");
        folder.Link("loop-b", "loop-a");
        folder.Link("loop-a", "loop-b");
        folder.MakeFifo("fifo");
        folder.MakeFolder("inner").Link("../../..", "far-up");
    }
}

// Folders that cannot be opened, vanish or are swapped for a link before they are opened, or fail while listed,
// at several depths.
void MakeFaultTree(const Folder& top)
{
    Folder faults = top.MakeFolder("faults");
    for (int i = 0; i < 30; ++i) {
        Folder folder = faults.MakeFolder("f" + std::to_string(i));
        folder.WriteFile("kept.txt");
        for (const char* name : {"locked", "gone", "swapped", "unlistable"}) {
            Folder bad = folder.MakeFolder(std::string(name) + std::to_string(i % 3));
            bad.WriteFile("hidden.txt");
            bad.MakeFolder("below").WriteFile("deeper.txt");
        }
        folder.MakeFolder("ok").MakeFolder("locked-inner").WriteFile("x.txt");
    }
}

enum class TreeKind { Deep, Wide, Links, Faults, All };

void MakeTree(TreeKind kind, const Folder& top)
{
    if (kind == TreeKind::Deep || kind == TreeKind::All)
        MakeDeepTree(top);
    if (kind == TreeKind::Wide || kind == TreeKind::All)
        MakeWideTree(top);
    if (kind == TreeKind::Links || kind == TreeKind::All)
        MakeLinkTree(top);
    if (kind == TreeKind::Faults || kind == TreeKind::All)
        MakeFaultTree(top);
}

std::size_t CountStarting(const WalkRecord& record, std::string_view start)
{
    return static_cast<std::size_t>(std::count_if(record.lines.begin(), record.lines.end(),
                                                  [&](const std::string& line) { return line.starts_with(start); }));
}

class ParallelWalkSameAsSerial : public ::testing::TestWithParam<std::tuple<TreeKind, std::size_t>>
{
protected:
    TempTree tree;
};

TEST_P(ParallelWalkSameAsSerial, ReachesExactlyTheEntriesOfOneWalker)
{
    const auto [kind, walkers] = GetParam();
    MakeTree(kind, tree.Root());
    platform::ScopedSystemCalls scoped(SeamCalls());

    const WalkRecord serial = SerialWalk(tree.Path());
    const WalkRecord parallel = WalkWith(walkers, tree.Path());

    EXPECT_EQ(serial.result, WalkResult::Completed);
    EXPECT_EQ(parallel.result, WalkResult::Completed);
    EXPECT_GT(CountStarting(serial, "file "), 0u);
    EXPECT_EQ(CountStarting(parallel, "root opened"), 1u);
    EXPECT_EQ(parallel.lines, serial.lines);
    if (kind == TreeKind::Faults) {
        // Locked (two per folder) and unlistable folders are reported, vanished and swapped ones passed over.
        EXPECT_EQ(CountStarting(serial, "unreadable "), 30u * 3u);
    }
}

std::string CaseName(const ::testing::TestParamInfo<ParallelWalkSameAsSerial::ParamType>& info)
{
    static const char* const names[]{"Deep", "Wide", "Links", "Faults", "All"};
    return std::string(names[static_cast<int>(std::get<0>(info.param))]) + "_" +
           std::to_string(std::get<1>(info.param)) + "_walkers";
}

INSTANTIATE_TEST_SUITE_P(TreesAndWalkers, ParallelWalkSameAsSerial,
                         ::testing::Combine(::testing::Values(TreeKind::Deep, TreeKind::Wide, TreeKind::Links,
                                                              TreeKind::Faults),
                                            ::testing::Values(std::size_t{1}, std::size_t{2}, std::size_t{8},
                                                              std::size_t{32})),
                         &CaseName);

class ParallelWalkTest : public ::testing::Test
{
protected:
    TempTree tree;
};

// Every walker takes its descriptors from the shared budget, so however many walkers there are, the walk never
// holds more than the budget and still completes, also when the budget is smaller than all walkers need at once.
TEST_F(ParallelWalkTest, StaysWithinTheDescriptorBudget)
{
    MakeTree(TreeKind::All, tree.Root());
    platform::ScopedSystemCalls scoped(SeamCalls());
    const WalkRecord serial = SerialWalk(tree.Path(), 8);

    struct Case {
        std::size_t walkers;
        std::size_t capacity;
    };
    for (const Case c : {Case{8, 12}, Case{32, 4}, Case{32, 40}}) {
        SCOPED_TRACE(std::to_string(c.walkers) + " walkers, budget " + std::to_string(c.capacity));
        platform::OpenFolderBudget budget(c.capacity);
        const WalkRecord parallel = WalkWith(c.walkers, tree.Path(), &budget, 8);
        EXPECT_EQ(parallel.result, WalkResult::Completed);
        EXPECT_EQ(parallel.lines, serial.lines);
        EXPECT_LE(budget.MostInUse(), c.capacity);
        EXPECT_EQ(budget.MostInUse() > 4, c.capacity > 4) << "helpers walked beside the first walker";
    }
}

// Helpers with descriptor tables of their own walk folders relative to descriptors only they hold (the deep tree's
// folders past PATH_MAX too), and the descriptors the caller holds stay open through the walk and after it, though
// every helper closed its copies of them.
TEST_F(ParallelWalkTest, HelpersWithDescriptorTablesOfTheirOwnReachTheSameEntries)
{
    MakeTree(TreeKind::All, tree.Root());
    platform::ScopedSystemCalls scoped(SeamCalls());
    const WalkRecord serial = SerialWalk(tree.Path());
    const int kept = ::open(tree.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(kept, 3);
    for (const std::size_t walkers : {std::size_t{2}, std::size_t{8}}) {
        SCOPED_TRACE(std::to_string(walkers) + " walkers");
        const WalkRecord parallel = WalkWith(walkers, tree.Path(), nullptr, 8, true);
        EXPECT_EQ(parallel.result, WalkResult::Completed);
        EXPECT_EQ(parallel.lines, serial.lines);
    }
    struct stat kept_status {};
    EXPECT_EQ(::fstat(kept, &kept_status), 0);
    EXPECT_TRUE(S_ISDIR(kept_status.st_mode));
    ::close(kept);
}

// Folder reads and status queries slowed down as on a network file system: every walker ends within 100 ms of
// the request, also those waiting for a folder to walk or for descriptors.
TEST_F(ParallelWalkTest, StopsWithin100Milliseconds)
{
    MakeWideTree(tree.Root());
    // Slow enough that even 32 walkers are far from done (about 3,000 calls in all) when the stop comes.
    delayMicroseconds = 5000;
    platform::ScopedSystemCalls scoped(SeamCalls());

    for (const std::size_t walkers : {std::size_t{2}, std::size_t{8}, std::size_t{32}}) {
        SCOPED_TRACE(std::to_string(walkers) + " walkers");
        std::atomic<bool> stop{false};
        auto visitors = MakeVisitors(walkers, stop);
        platform::OpenFolderBudget budget(16); // some walkers wait for descriptors
        std::atomic<bool> done{false};
        WalkResult result = WalkResult::Completed;
        std::thread walk([&] {
            result = ParallelWalk(64, &budget).Walk(tree.Path(), Pointers(visitors)).result;
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        ASSERT_FALSE(done.load()) << "the walk should still be running";
        const auto requested = std::chrono::steady_clock::now();
        stop = true;
        walk.join();
        const auto took = std::chrono::steady_clock::now() - requested;
        EXPECT_LT(took, std::chrono::milliseconds(100));
        EXPECT_EQ(result, WalkResult::Stopped);
        EXPECT_LE(budget.MostInUse(), 16u);
    }
    delayMicroseconds = 0;
}

// Walkers beyond those started freely start only when the pacing allows one; the walk reaches the same entries
// however many take part. Folder reads are slowed down so that a full queue keeps asking for walkers.
TEST_F(ParallelWalkTest, WalkersBeyondTheFreeOnesStartOnlyWhenThePacingAllows)
{
    MakeWideTree(tree.Root());
    delayMicroseconds = 200;
    platform::ScopedSystemCalls scoped(SeamCalls());
    const WalkRecord serial = SerialWalk(tree.Path());

    struct Case {
        const char* name;
        std::size_t free;
        bool allow;
        std::size_t mostWalkers;
        std::size_t fewestWalkers;
    };
    for (const Case c : {Case{"two free, none more", 2, false, 2, 2}, Case{"one free, none more", 1, false, 1, 1},
                         Case{"one free, more allowed", 1, true, 8, 3}}) {
        SCOPED_TRACE(c.name);
        const std::atomic<bool> stop{false};
        auto visitors = MakeVisitors(8, stop);
        std::atomic<int> asked{0};
        ParallelWalk walk;
        walk.StartFreely(c.free, [&] {
            ++asked;
            return c.allow;
        });
        const WalkResult result = walk.Walk(tree.Path(), Pointers(visitors)).result;
        EXPECT_EQ(result, WalkResult::Completed);
        EXPECT_EQ(Record(result, visitors).lines, serial.lines);
        const auto walked = static_cast<std::size_t>(std::count_if(
            visitors.begin(), visitors.end(), [](const auto& visitor) { return !visitor->lines.empty(); }));
        EXPECT_LE(walked, c.mostWalkers);
        EXPECT_GE(walked, c.fewestWalkers);
        EXPECT_GT(asked.load(), 0) << "a full queue asks for a walker";
    }
    delayMicroseconds = 0;
}

// Walks running at once share one place per core: each walk's first walker holds one whatever the count, a helper
// gets one only while one is free, and the places a walk gives back go to the others.
TEST(CorePlacesTest, HelpersTakeFreePlacesOnlyAndFindThoseOfEndedWalks)
{
    platform::CorePlaces places(2);
    places.Enter(); // root A
    EXPECT_TRUE(places.TryTake()) << "one root on two cores: a helper";
    EXPECT_FALSE(places.TryTake());
    places.Enter(); // root B walks with its first walker, over the count
    EXPECT_EQ(places.Taken(), 3u);
    EXPECT_FALSE(places.TryTake());
    places.Leave(2); // root A and its helper are done
    EXPECT_TRUE(places.TryTake()) << "root B gets A's place";
    EXPECT_FALSE(places.TryTake());
    places.Leave(2);
    EXPECT_EQ(places.Taken(), 0u);

    // Many walks asking at once never get more helpers than there are free places.
    platform::CorePlaces shared(4);
    shared.Enter();
    std::atomic<int> granted{0};
    std::vector<std::thread> askers;
    for (int i = 0; i < 8; ++i)
        askers.emplace_back([&] {
            for (int k = 0; k < 100; ++k)
                granted += shared.TryTake() ? 1 : 0;
        });
    for (std::thread& asker : askers)
        asker.join();
    EXPECT_EQ(granted.load(), 3);
    EXPECT_EQ(shared.Taken(), 4u);
}

// A process that sleeps leaves every core idle: the pacing allows a walker for every two idle stretches in a row,
// and not before a stretch has ended.
TEST(WalkerPacingTest, AllowsOneWalkerForEveryTwoStretchesWhileTheCoresIdle)
{
    platform::WalkerPacing pacing(std::chrono::milliseconds(20), 2);
    EXPECT_FALSE(pacing.MayAddWalker()) << "no stretch has ended yet";
    const auto stretch = [] { std::this_thread::sleep_for(std::chrono::milliseconds(25)); };
    stretch();
    EXPECT_FALSE(pacing.MayAddWalker()) << "one idle stretch";
    stretch();
    EXPECT_TRUE(pacing.MayAddWalker()) << "two idle stretches in a row";
    EXPECT_FALSE(pacing.MayAddWalker()) << "a new stretch has only begun";
    stretch();
    EXPECT_FALSE(pacing.MayAddWalker());
    stretch();
    EXPECT_TRUE(pacing.MayAddWalker());
}

// Walkers asleep at a lock leave the cores idle only because they wait for each other: that time counts as used.
TEST(WalkerPacingTest, WaitsForALockCountAsUsedTime)
{
    std::atomic<std::int64_t> lockWaits{0};
    platform::WalkerPacing pacing(std::chrono::milliseconds(20), 2, &lockWaits);
    for (int stretch = 0; stretch < 4; ++stretch) {
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        // Two walkers slept at the lock all along.
        lockWaits += 2 * std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                             .count();
        EXPECT_FALSE(pacing.MayAddWalker()) << "stretch " << stretch;
    }
}

// A visitor that throws ends every walker; the exception reaches the caller once all are joined.
TEST_F(ParallelWalkTest, AVisitorsExceptionEndsTheWalkAndReachesTheCaller)
{
    MakeWideTree(tree.Root());
    for (const std::size_t walkers : {std::size_t{1}, std::size_t{8}}) {
        const std::atomic<bool> stop{false};
        auto visitors = MakeVisitors(walkers, stop);
        for (const auto& visitor : visitors)
            visitor->throwOn = "b.txt";
        EXPECT_THROW(ParallelWalk().Walk(tree.Path(), Pointers(visitors)), std::runtime_error);
    }
}

TEST_F(ParallelWalkTest, ARootThatCannotBeOpenedFailsOnce)
{
    const std::atomic<bool> stop{false};
    auto visitors = MakeVisitors(8, stop);
    const platform::WalkOutcome outcome = ParallelWalk().Walk(tree.Path() + "missing", Pointers(visitors));
    EXPECT_EQ(outcome.result, WalkResult::RootFailed);
    EXPECT_EQ(outcome.rootError, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(Record(outcome.result, visitors).lines.empty());
}

} // namespace
