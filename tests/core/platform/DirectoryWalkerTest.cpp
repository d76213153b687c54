/*
 * Tests DirectoryWalker, which walks a root folder and hands each entry to a WalkVisitor with its
 * kind, status, error, folder key and listing number, and reports folders it cannot list through
 * OnUnreadableFolder. RecordingVisitor copies everything it is given and can ask a callback
 * whether the walk should go on. Failures are injected by replacing system calls through
 * ScopedSystemCalls with the Failing functions below, which read file-scope globals that each test
 * sets and clears again. Other tests bound open descriptors, counted through /proc/self/fd, change
 * the tree from inside the visitor's callback, or share one OpenFolderBudget among many threads.
 */
#include "platform/DirectoryWalker.h"

#include "tests/core/TestSupport.h"
#include "platform/SystemCalls.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using platform::DirectoryWalker;
using platform::EntryKind;
using platform::WalkEntry;
using platform::WalkResult;
using testing_tree::Folder;
using testing_tree::TempTree;

namespace
{

// One reported entry copied into owned strings; size is 0 when the entry came without a status.
struct SeenEntry {
    std::string path; // folder key + name
    std::string folderKey;
    EntryKind kind;
    std::uint64_t size;
    std::error_code error;
    // The entry's folderListing; entries of one folder share it, as tested below.
    std::uint64_t listing = 0;
};

class RecordingVisitor : public platform::WalkVisitor
{
public:
    // Records the entry first, then lets onEntry decide; returning false ends the walk, as
    // StopsWhenTheVisitorSaysSo shows.
    bool OnEntry(const WalkEntry& entry) override
    {
        SeenEntry seen{std::string(entry.folderKey) + std::string(entry.name), std::string(entry.folderKey), entry.kind,
                       entry.status != nullptr ? entry.status->size : 0, entry.error};
        seen.listing = entry.folderListing;
        entries.push_back(seen);
        return onEntry ? onEntry(entries.back()) : true;
    }
    // Always returns true, so the walk goes on past a folder it could not list.
    bool OnUnreadableFolder(std::string_view folderKey, std::error_code error) override
    {
        unreadable.emplace_back(std::string(folderKey), error);
        return true;
    }

    // Linear search by full path; returns the first match, or null when the path was never
    // reported.
    const SeenEntry* Find(const std::string& path) const
    {
        const auto found =
            std::find_if(entries.begin(), entries.end(), [&](const SeenEntry& entry) { return entry.path == path; });
        return found == entries.end() ? nullptr : &*found;
    }

    std::function<bool(const SeenEntry&)> onEntry;
    std::vector<SeenEntry> entries;
    std::vector<std::pair<std::string, std::error_code>> unreadable;
};

// The directory_iterator holds a descriptor of its own while counting, and that one is included in
// the result.
std::size_t OpenDescriptorCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// The names of the failure seam, read by the replacement calls below (plain functions cannot capture).
std::string failingOpenName;
std::string failingStatusName;
// errno set by the failing open and status replacements for the names above.
int failingErrno = 0;
// The name whose status gets a changed device number.
std::string fakeMountName;
// The name whose status is marked as the root of a mount while keeping its device.
std::string fakeMountRootName;
// The listing of the folder opened under this name fails with failingListErrno.
std::string failingListName;
// Set through errno when the listing of failingListFd is read.
int failingListErrno = 0;
// Set by FailingOpenAt, read by FailingReadEntries; -1 while no matching folder has been opened.
std::atomic<int> failingListFd{-1};

// Fails only for the exact name failingOpenName; any other path is opened for real, and a path
// ending in failingListName has its descriptor remembered so that its listing can fail later. The
// suffix match lets the root, opened by its full path, be found by its last component plus "/".
int FailingOpenAt(int dirFd, const char* path, int flags)
{
    if (!failingOpenName.empty() && path == failingOpenName) {
        errno = failingErrno;
        return -1;
    }
    const int fd = platform::RealSystemCalls().openAt(dirFd, path, flags);
    if (!failingListName.empty() && std::string_view(path).ends_with(failingListName))
        failingListFd = fd;
    return fd;
}

// Fails only for the remembered descriptor; every other listing is read for real.
long FailingReadEntries(int fd, void* buffer, std::size_t length)
{
    if (fd == failingListFd.load()) {
        errno = failingListErrno;
        return -1;
    }
    return platform::RealSystemCalls().readEntries(fd, buffer, length);
}

// Fails for failingStatusName; after a real successful call it alters the result, bumping the
// device minor for fakeMountName and, for fakeMountRootName, setting the same bit in both the
// attribute mask and the attributes, so the bit reads as known and set.
int FailingQueryStatus(int dirFd, const char* path, int flags, unsigned int mask, struct statx* buffer)
{
    if (!failingStatusName.empty() && path == failingStatusName) {
        errno = failingErrno;
        return -1;
    }
    const int result = platform::RealSystemCalls().queryStatus(dirFd, path, flags, mask, buffer);
    if (result == 0 && !fakeMountName.empty() && path == fakeMountName)
        buffer->stx_dev_minor += 1; // as if another file system were mounted here
    if (result == 0 && !fakeMountRootName.empty() && path == fakeMountRootName) {
        // As if a folder of the same file system were bind-mounted here: same device, but a mount's root.
        buffer->stx_attributes_mask |= 0x00002000;
        buffer->stx_attributes |= 0x00002000;
    }
    return result;
}

// A fresh TempTree for each test, with root as its top folder.
class DirectoryWalkerTest : public ::testing::Test
{
protected:
    TempTree tree;
    Folder root = tree.Root();
};

TEST_F(DirectoryWalkerTest, ReportsEveryKindOfEntryAsItShould)
{
    root.WriteFile("plain.txt", "12345");
    root.WriteFile("with blank.txt");
    root.WriteFile("new\nline.txt");
    root.WriteFile("bad\xff\xfe-utf8.txt");
    root.WriteFile(".hidden");
    root.WriteFile("notes.");
    root.WriteFile("...");
    root.Link("plain.txt", "link-to-file.txt");
    root.Link("sub", "link-to-folder");
    root.Link("missing", "broken-link");
    root.Link("loop-b", "loop-a");
    root.Link("loop-a", "loop-b");
    root.Link(".", "self");
    root.MakeFifo("fifo");
    tree.MakeSocket("socket");
    // Creating a device may not be allowed here; the case for it is only added when it was made.
    const bool haveDevice = root.MakeCharacterDevice("device");
    Folder sub = root.MakeFolder("sub");
    sub.WriteFile("Inner.TXT", "ab");
    sub.Link("..", "up");

    RecordingVisitor visitor;
    // Each case below gives the path under the root, the kind and, for regular files only, the
    // size checked; links to files are reported with their target's status, any other link, fifo,
    // socket or device is passed over.
    const auto outcome = DirectoryWalker().Walk(tree.Path(), visitor);
    ASSERT_EQ(outcome.result, WalkResult::Completed);
    EXPECT_TRUE(visitor.unreadable.empty());

    struct Case {
        std::string path;
        EntryKind kind;
        std::uint64_t size;
    };
    std::vector<Case> cases{
        {"plain.txt", EntryKind::RegularFile, 5},
        {"with blank.txt", EntryKind::RegularFile, 1},
        {"new\nline.txt", EntryKind::RegularFile, 1},
        {"bad\xff\xfe-utf8.txt", EntryKind::RegularFile, 1},
        {".hidden", EntryKind::RegularFile, 1},
        {"notes.", EntryKind::RegularFile, 1},
        {"...", EntryKind::RegularFile, 1},
        {"link-to-file.txt", EntryKind::RegularFile, 5}, // the link's name, the target's status
        {"link-to-folder", EntryKind::PassedOver, 0},
        {"broken-link", EntryKind::PassedOver, 0},
        {"loop-a", EntryKind::PassedOver, 0},
        {"loop-b", EntryKind::PassedOver, 0},
        {"self", EntryKind::PassedOver, 0},
        {"fifo", EntryKind::PassedOver, 0},
        {"socket", EntryKind::PassedOver, 0},
        {"sub", EntryKind::Directory, 0},
        {"sub/Inner.TXT", EntryKind::RegularFile, 2},
        {"sub/up", EntryKind::PassedOver, 0},
    };
    if (haveDevice)
        cases.push_back({"device", EntryKind::PassedOver, 0});
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.path);
        const SeenEntry* seen = visitor.Find(tree.Path() + expected.path);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->kind, expected.kind);
        if (expected.kind == EntryKind::RegularFile) {
            EXPECT_EQ(seen->size, expected.size);
        }
    }
    // Nothing beyond them: links to folders were not descended, "." and ".." never listed.
    EXPECT_EQ(visitor.entries.size(), cases.size());
    // A folder key always ends with "/", here the key of sub.
    EXPECT_EQ(visitor.Find(tree.Path() + "sub/Inner.TXT")->folderKey, tree.Path() + "sub/");
}

TEST_F(DirectoryWalkerTest, EntersEachFolderRightAfterItsOwnEntry)
{
    for (const char* top : {"a", "b", "c"}) {
        Folder folder = root.MakeFolder(top);
        folder.WriteFile("1");
        folder.WriteFile("2");
        Folder inner = folder.MakeFolder("inner");
        inner.WriteFile("3");
    }
    root.WriteFile("top");

    RecordingVisitor visitor;
    ASSERT_EQ(DirectoryWalker().Walk(tree.Path(), visitor).result, WalkResult::Completed);
    // Three folders of five entries each (the folder, 1, 2, inner, inner/3) plus "top" make 16.
    ASSERT_EQ(visitor.entries.size(), 16u);
    for (std::size_t i = 0; i < visitor.entries.size(); ++i) {
        if (visitor.entries[i].kind != EntryKind::Directory)
            continue;
        // Counts the entries under this folder's key; all of them must come right after the
        // folder's own entry, so for "a", inside is 4 and entries i+1 to i+4 all start with "a/".
        const std::string key = visitor.entries[i].path + "/";
        std::size_t inside = 0;
        for (const SeenEntry& entry : visitor.entries)
            inside += entry.path.compare(0, key.size(), key) == 0 ? 1 : 0;
        for (std::size_t j = i + 1; j <= i + inside; ++j) {
            EXPECT_EQ(visitor.entries[j].path.compare(0, key.size(), key), 0) << visitor.entries[j].path;
        }
    }
}

// A visitor tells a run of one folder's entries by its listing number: the entries of a folder share it, also
// those that come after the walk came back from a subfolder, and no other folder has it, in this walk or in a
// later one of the same walker.
TEST_F(DirectoryWalkerTest, EntriesOfOneFolderAndOnlyTheyShareItsListingNumber)
{
    for (const char* top : {"a", "b"}) {
        Folder folder = root.MakeFolder(top);
        folder.WriteFile("1");
        folder.MakeFolder("inner").WriteFile("2");
        folder.WriteFile("3");
    }
    root.WriteFile("top");

    DirectoryWalker walker;
    std::vector<SeenEntry> seen;
    for (int walk = 0; walk < 2; ++walk) {
        RecordingVisitor visitor;
        ASSERT_EQ(walker.Walk(tree.Path(), visitor).result, WalkResult::Completed);
        for (SeenEntry& entry : visitor.entries)
            entry.folderKey += "#" + std::to_string(walk);
        seen.insert(seen.end(), visitor.entries.begin(), visitor.entries.end());
    }
    // Each walk reports a, b and top, plus four entries under each of a and b (1, inner, inner/2,
    // 3): 3 + 8 = 11.
    ASSERT_EQ(seen.size(), 2u * 11u);
    for (const SeenEntry& x : seen) {
        EXPECT_NE(x.listing, 0u);
        for (const SeenEntry& y : seen)
            EXPECT_EQ(x.listing == y.listing, x.folderKey == y.folderKey) << x.path << " and " << y.path;
    }
}

TEST_F(DirectoryWalkerTest, WalksTreesDeeperAndLongerThanPathMaxWithFewDescriptors)
{
    constexpr int Depth = 1000;
    const std::string name = "level-with-a-rather-long-name-to-pass-path-max";
    {
        Folder folder = root.MakeFolder(name);
        for (int level = 1; level < Depth; ++level) {
            folder.WriteFile("file" + std::to_string(level));
            folder = folder.MakeFolder(name);
        }
        folder.WriteFile("bottom.txt");
    }

    const std::size_t descriptorsBefore = OpenDescriptorCount();
    std::size_t mostDescriptors = 0;
    RecordingVisitor visitor;
    // Counts descriptors only at some entries, on paths whose length divides by 97 and at
    // bottom.txt, rather than listing /proc/self/fd at each of the 2000 entries.
    visitor.onEntry = [&](const SeenEntry& entry) {
        if (entry.path.size() % 97 == 0 || entry.path.find("bottom") != std::string::npos)
            mostDescriptors = std::max(mostDescriptors, OpenDescriptorCount());
        return true;
    };
    ASSERT_EQ(DirectoryWalker(8).Walk(tree.Path(), visitor).result, WalkResult::Completed);

    EXPECT_TRUE(visitor.unreadable.empty());
    std::size_t files = 0;
    for (const SeenEntry& entry : visitor.entries)
        files += entry.kind == EntryKind::RegularFile ? 1 : 0;
    // Files "file1" to "file999" plus bottom.txt make 1000.
    EXPECT_EQ(files, static_cast<std::size_t>(Depth));
    const auto bottom = std::find_if(visitor.entries.begin(), visitor.entries.end(),
                                     [](const SeenEntry& entry) { return entry.path.ends_with("/bottom.txt"); });
    ASSERT_NE(bottom, visitor.entries.end());
    EXPECT_GT(bottom->folderKey.size(), 4096u * 10);
    // Each level adds the name and one "/" to the key.
    EXPECT_EQ(bottom->folderKey.size(), tree.Path().size() + Depth * (name.size() + 1));
    // The walker's own folders, plus the one that counts them.
    EXPECT_LE(mostDescriptors, descriptorsBefore + 8 + 1);
    // Every descriptor the walk opened is closed once it returns.
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

TEST_F(DirectoryWalkerTest, ComesBackToAFolderWhoseChildWasMovedAway)
{
    Folder a = root.MakeFolder("a");
    Folder b = a.MakeFolder("b");
    for (int i = 0; i < 20; ++i)
        b.WriteFile("f" + std::to_string(i));
    Folder c = b.MakeFolder("c");
    Folder d = c.MakeFolder("d");
    d.WriteFile("deep");

    RecordingVisitor visitor;
    visitor.onEntry = [&](const SeenEntry& entry) {
        if (entry.path.ends_with("/deep")) {
            // c leaves b while the walk is inside it, so ".." of c no longer leads back to b.
            EXPECT_EQ(::renameat(b.Descriptor(), "c", root.Descriptor(), "c-moved"), 0);
        }
        return true;
    };
    // With only 2 open folders, b is closed while the walk is in d and must be reached again on
    // the way back; every file in b must still be reported, though ".." from c now leads
    // elsewhere.
    ASSERT_EQ(DirectoryWalker(2).Walk(tree.Path(), visitor).result, WalkResult::Completed);

    EXPECT_TRUE(visitor.unreadable.empty());
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(visitor.Find(tree.Path() + "a/b/f" + std::to_string(i)), nullptr) << i;
}

TEST_F(DirectoryWalkerTest, PassesOverEntriesThatVanishDuringTheWalk)
{
    Folder folder = root.MakeFolder("folder");
    for (int i = 0; i < 10; ++i)
        folder.WriteFile("f" + std::to_string(i));
    folder.MakeFolder("gone-folder");
    root.MakeFolder("gone-before-entering");

    RecordingVisitor visitor;
    bool removed = false;
    visitor.onEntry = [&](const SeenEntry& entry) {
        // The folder is removed as soon as its own entry is reported, before it is entered; it
        // must not be reported as unreadable.
        if (entry.kind == EntryKind::Directory && entry.path.ends_with("/gone-before-entering")) {
            EXPECT_EQ(::unlinkat(root.Descriptor(), "gone-before-entering", AT_REMOVEDIR), 0);
        }
        if (entry.folderKey.ends_with("/folder/") && !removed) {
            removed = true;
            // The listing is already read: everything else in it is gone by the time it is reported.
            for (int i = 0; i < 10; ++i)
                ::unlinkat(folder.Descriptor(), ("f" + std::to_string(i)).c_str(), 0);
            ::unlinkat(folder.Descriptor(), "gone-folder", AT_REMOVEDIR);
        }
        return true;
    };
    ASSERT_EQ(DirectoryWalker().Walk(tree.Path(), visitor).result, WalkResult::Completed);

    EXPECT_TRUE(visitor.unreadable.empty());
    std::size_t inFolder = 0;
    for (const SeenEntry& entry : visitor.entries) {
        if (entry.folderKey.ends_with("/folder/")) {
            ++inFolder;
            if (inFolder > 1) {
                EXPECT_EQ(entry.kind, EntryKind::PassedOver) << entry.path;
            }
        }
    }
    // Ten files plus gone-folder make 11; the first one was reported before the removal, the other
    // ten as PassedOver.
    EXPECT_EQ(inFolder, 11u);
}

TEST_F(DirectoryWalkerTest, ReportsFailuresAndGoesOn)
{
    Folder locked = root.MakeFolder("locked");
    locked.WriteFile("hidden.txt");
    root.WriteFile("broken.bin");
    Folder mounted = root.MakeFolder("mounted");
    mounted.WriteFile("elsewhere.txt");
    Folder open = root.MakeFolder("open");
    open.WriteFile("seen.txt");

    // Opening "locked" fails with EACCES, and "mounted" looks like another file system.
    failingErrno = EACCES;
    failingOpenName = "locked";
    fakeMountName = "mounted";
    {
        platform::SystemCalls calls = platform::RealSystemCalls();
        calls.openAt = &FailingOpenAt;
        calls.queryStatus = &FailingQueryStatus;
        platform::ScopedSystemCalls scoped(calls);

        RecordingVisitor visitor;
        ASSERT_EQ(DirectoryWalker().Walk(tree.Path(), visitor).result, WalkResult::Completed);
        // Only locked is unreadable, reported by its key with the error's text.
        ASSERT_EQ(visitor.unreadable.size(), 1u);
        EXPECT_EQ(visitor.unreadable[0].first, tree.Path() + "locked/");
        EXPECT_EQ(visitor.unreadable[0].second.message(), "Permission denied");
        EXPECT_EQ(visitor.Find(tree.Path() + "locked/hidden.txt"), nullptr);
        EXPECT_EQ(visitor.Find(tree.Path() + "mounted")->kind, EntryKind::PassedOver);
        EXPECT_EQ(visitor.Find(tree.Path() + "mounted/elsewhere.txt"), nullptr);

        // Switches to the bind-mount fake: same device, but the root of a mount, which must be
        // passed over as well.
        fakeMountName.clear();
        fakeMountRootName = "mounted";
        RecordingVisitor bindMounted;
        ASSERT_EQ(DirectoryWalker().Walk(tree.Path(), bindMounted).result, WalkResult::Completed);
        EXPECT_EQ(bindMounted.Find(tree.Path() + "mounted")->kind, EntryKind::PassedOver);
        EXPECT_EQ(bindMounted.Find(tree.Path() + "mounted/elsewhere.txt"), nullptr);
        fakeMountRootName.clear();
        // Checks the first walk: a folder unaffected by either fake is still entered.
        EXPECT_NE(visitor.Find(tree.Path() + "open/seen.txt"), nullptr);

        // A failing status of a file gives kind Failed with its error, and the walk still
        // completes.
        failingStatusName = "broken.bin";
        failingErrno = EIO;
        RecordingVisitor second;
        ASSERT_EQ(DirectoryWalker().Walk(tree.Path(), second).result, WalkResult::Completed);
        const SeenEntry* broken = second.Find(tree.Path() + "broken.bin");
        ASSERT_NE(broken, nullptr);
        EXPECT_EQ(broken->kind, EntryKind::Failed);
        EXPECT_EQ(broken->error.message(), "Input/output error");
    }
    // The globals outlive the test; clearing them keeps later tests here from failing the same
    // names.
    failingOpenName.clear();
    failingStatusName.clear();
    fakeMountName.clear();
}

// A folder removed after it was opened fails its listing with ENOENT: it is gone, not unreadable, and must not
// end the root with errors. Any other listing failure is still reported.
TEST_F(DirectoryWalkerTest, FoldersWhoseListingFailsBecauseTheyAreGoneArePassedOver)
{
    root.MakeFolder("vanishing").WriteFile("inside.txt");
    root.MakeFolder("kept").WriteFile("seen.txt");
    struct Case {
        std::string folder; // "" for the root itself
        int error;
        bool reported;
    };
    const Case cases[]{
        {"vanishing", ENOENT, false},
        {"vanishing", EIO, true},
        {"", ENOENT, false},
        {"", EIO, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.folder + " " + std::strerror(test.error));
        // The root is opened by its full path; its name is the last part of it before the "/".
        failingListName = test.folder.empty() ? tree.Path().substr(0, tree.Path().size() - 1) : test.folder;
        failingListName = failingListName.substr(failingListName.rfind('/') + 1);
        if (test.folder.empty())
            failingListName += "/";
        failingListErrno = test.error;
        failingListFd = -1;
        platform::SystemCalls calls = platform::RealSystemCalls();
        calls.openAt = &FailingOpenAt;
        calls.readEntries = &FailingReadEntries;
        platform::ScopedSystemCalls scoped(calls);

        RecordingVisitor visitor;
        EXPECT_EQ(DirectoryWalker().Walk(tree.Path(), visitor).result, WalkResult::Completed);
        // Confirms that the failure was armed on a folder that was really opened.
        EXPECT_NE(failingListFd.load(), -1);
        EXPECT_EQ(visitor.unreadable.size(), test.reported ? 1u : 0u);
        EXPECT_EQ(visitor.Find(tree.Path() + "vanishing/inside.txt"), nullptr);
        // A failing root listing yields no entries at all, so kept/seen.txt is only seen when the
        // failure hits a subfolder.
        EXPECT_EQ(visitor.Find(tree.Path() + "kept/seen.txt") != nullptr, !test.folder.empty());
    }
    failingListName.clear();
    failingListFd = -1;
}

// With few descriptors the ancestors of a deep folder are closed and reopened on the way back; when the
// ancestor was removed meanwhile, there is nothing left to report.
TEST_F(DirectoryWalkerTest, AnAncestorRemovedWhileItWasClosedIsNotReported)
{
    Folder a = root.MakeFolder("a");
    {
        Folder folder = a.MakeFolder("b");
        // Six levels below b, deep enough for DirectoryWalker(2) to close ancestors on the way
        // down.
        for (int level = 0; level < 6; ++level)
            folder = folder.MakeFolder("c" + std::to_string(level));
        folder.WriteFile("deep.txt");
    }
    a.WriteFile("zz-after.txt");
    root.MakeFolder("later").WriteFile("seen.txt");

    RecordingVisitor visitor;
    visitor.onEntry = [&](const SeenEntry& entry) {
        if (entry.path.ends_with("/deep.txt")) {
            // The deepest folder leaves, so ".." no longer leads back; the way down from the root is gone too.
            std::filesystem::rename(entry.folderKey, tree.Path() + "moved-away");
            std::filesystem::remove_all(tree.Path() + "a/b");
        }
        return true;
    };
    ASSERT_EQ(DirectoryWalker(2).Walk(tree.Path(), visitor).result, WalkResult::Completed);
    EXPECT_TRUE(visitor.unreadable.empty()) << visitor.unreadable[0].first << ": "
                                            << visitor.unreadable[0].second.message();
    // The walk still goes on to a's later entries and to the next root folder.
    EXPECT_NE(visitor.Find(tree.Path() + "a/zz-after.txt"), nullptr);
    EXPECT_NE(visitor.Find(tree.Path() + "later/seen.txt"), nullptr);
}

// Many deep roots walked at once share one budget of open folders: each completes, however small the budget,
// and together they never hold more than it.
TEST_F(DirectoryWalkerTest, WalkersShareOneBudgetOfOpenFolders)
{
    constexpr int Roots = 24;
    constexpr int Depth = 40;
    for (int r = 0; r < Roots; ++r) {
        Folder folder = root.MakeFolder("root" + std::to_string(r));
        for (int level = 0; level < Depth; ++level) {
            folder.WriteFile("file" + std::to_string(level));
            folder = folder.MakeFolder("d");
        }
    }

    // One budget of 10 open folders shared by 24 walkers of depth 40, each allowed 64 on its own.
    platform::OpenFolderBudget budget(10);
    std::mutex mutex;
    std::vector<std::size_t> files(Roots);
    std::vector<std::size_t> unreadable(Roots);
    std::vector<WalkResult> results(Roots);
    std::vector<std::thread> threads;
    for (int r = 0; r < Roots; ++r) {
        threads.emplace_back([&, r] {
            RecordingVisitor visitor;
            results[r] = DirectoryWalker(64, &budget).Walk(tree.Path() + "root" + std::to_string(r), visitor).result;
            std::scoped_lock lock(mutex);
            for (const SeenEntry& entry : visitor.entries)
                files[r] += entry.kind == EntryKind::RegularFile ? 1 : 0;
            unreadable[r] = visitor.unreadable.size();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int r = 0; r < Roots; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(results[r], WalkResult::Completed);
        // Each root holds one file per level, 40 in all.
        EXPECT_EQ(files[r], static_cast<std::size_t>(Depth));
        EXPECT_EQ(unreadable[r], 0u);
    }
    EXPECT_LE(budget.MostInUse(), 10u);
    // At some point the walkers held at least the least number of descriptors a walker needs.
    EXPECT_GE(budget.MostInUse(), DirectoryWalker::LeastDescriptors);

    // A walker waiting for descriptors that are all taken ends as soon as it is asked to stop.
    ASSERT_TRUE(budget.Acquire(10, nullptr));
    class StoppingVisitor : public RecordingVisitor
    {
    public:
        // The third question answers yes.
        bool StopRequested() override { return ++asked > 2; }
        int asked = 0;
    } stopping;
    // The waiting walker stops before reporting any entry.
    EXPECT_EQ(DirectoryWalker(64, &budget).Walk(tree.Path(), stopping).result, WalkResult::Stopped);
    EXPECT_TRUE(stopping.entries.empty());
    budget.Release(10);
}

// A folder bind-mounted onto a place inside the same file system shares its device number; walking into it
// would show every file twice, as its own duplicate. Needs the right to mount.
TEST_F(DirectoryWalkerTest, ABindMountInsideTheRootIsNotEntered)
{
    Folder top = root.MakeFolder("top");
    top.WriteFile("only-copy.txt");
    top.MakeFolder("inner");
    const std::string inner = tree.Path() + "top/inner";
    // Skipped without root rights or when the mount fails.
    if (::geteuid() != 0 || ::mount((tree.Path() + "top").c_str(), inner.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here";
    RecordingVisitor visitor;
    const auto result = DirectoryWalker().Walk(tree.Path(), visitor).result;
    ::umount2(inner.c_str(), MNT_DETACH);
    ASSERT_EQ(result, WalkResult::Completed);
    EXPECT_NE(visitor.Find(tree.Path() + "top/only-copy.txt"), nullptr);
    // The bind-mounted inner is passed over, so only-copy.txt is reported once.
    EXPECT_EQ(visitor.Find(tree.Path() + "top/inner")->kind, EntryKind::PassedOver);
    EXPECT_EQ(visitor.Find(tree.Path() + "top/inner/only-copy.txt"), nullptr);
}

TEST_F(DirectoryWalkerTest, RootsThatCannotBeWalked)
{
    root.WriteFile("file");
    root.MakeFolder("folder").WriteFile("x");
    root.Link("folder", "link-to-folder");

    struct Case {
        std::string root;
        WalkResult result;
        std::errc error;
    };
    // An empty root fails with no_such_file_or_directory, and a link given as the root is
    // followed.
    const Case cases[]{
        {tree.Path() + "missing", WalkResult::RootFailed, std::errc::no_such_file_or_directory},
        {tree.Path() + "file", WalkResult::RootFailed, std::errc::not_a_directory},
        {"", WalkResult::RootFailed, std::errc::no_such_file_or_directory},
        {tree.Path() + "folder", WalkResult::Completed, std::errc{}},
        {tree.Path() + "link-to-folder/", WalkResult::Completed, std::errc{}},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.root);
        RecordingVisitor visitor;
        const auto outcome = DirectoryWalker().Walk(expected.root, visitor);
        EXPECT_EQ(outcome.result, expected.result);
        if (expected.result == WalkResult::RootFailed) {
            EXPECT_EQ(outcome.rootError, expected.error);
            EXPECT_TRUE(visitor.entries.empty());
        } else {
            // folder and link-to-folder each hold only x.
            ASSERT_EQ(visitor.entries.size(), 1u);
            // The key is the root as given, with one "/" added where it had none.
            EXPECT_EQ(visitor.entries[0].folderKey, expected.root.ends_with("/") ? expected.root : expected.root + "/");
        }
    }
}

TEST_F(DirectoryWalkerTest, StopsWhenTheVisitorSaysSo)
{
    for (int i = 0; i < 5; ++i)
        root.MakeFolder("d" + std::to_string(i)).WriteFile("f");
    const std::size_t descriptorsBefore = OpenDescriptorCount();
    RecordingVisitor visitor;
    // Returns false at the first regular file: one folder entry, then its f, give 2 entries, and
    // all descriptors are closed after the stop.
    visitor.onEntry = [&](const SeenEntry& entry) { return entry.kind != EntryKind::RegularFile; };
    EXPECT_EQ(DirectoryWalker().Walk(tree.Path(), visitor).result, WalkResult::Stopped);
    EXPECT_EQ(visitor.entries.size(), 2u);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

} // namespace
