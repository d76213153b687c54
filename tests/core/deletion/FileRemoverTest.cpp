/*
 * Tests SystemFileRemover, which probes and removes one named entry inside a folder recorded by a
 * scan, given as a ScannedFolder built through ScannedAt. Names are vetted by IsPlainFileName
 * first; Probe and Remove then answer with std::error_code values, either errc codes or
 * platform::RemovalError ones such as FolderChanged and FolderNotRecorded. Several tests change
 * the tree between the scan and the removal, through shell commands, renames, relinks or bind
 * mounts, and expect the remover to refuse and leave every file in place. Failures are injected by
 * swapping system calls through ScopedSystemCalls, and EndRun separates runs so that folders
 * opened in one run are checked again in the next.
 */
#include "platform/FileRemover.h"
#include "platform/SystemCalls.h"

#include "tests/core/platform/TempTree.h"
#include "ScannedFolderAt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using deletion_test::ScannedAt;
using testing_tree::TempTree;

namespace
{

// Uses lstat, so a symbolic link counts as existing even when its target is gone; the link itself
// is checked, never what it points to.
bool Exists(const std::string& path)
{
    struct stat buffer {
    };
    return ::lstat(path.c_str(), &buffer) == 0;
}

int FailingOpenAt(int, const char*, int)
{
    errno = EMFILE;
    return -1;
}

// Counts regular files under root, leaving out symbolic links, which is_regular_file alone would
// count through their targets; iteration stops quietly at the first error instead of throwing.
std::size_t RegularFilesUnder(const std::string& root)
{
    std::size_t count = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        count += it->is_regular_file() && !it->is_symlink() ? 1 : 0;
    return count;
}

// The error_code form of RemovalError::FolderChanged, expected whenever the folder now found at a
// path is not the one the scan recorded.
const std::error_code FolderChanged = platform::RemovalError::FolderChanged;

} // namespace

// A plain name is non-empty, not "." or "..", and has no "/" or NUL byte; bytes that are not
// UTF-8, a newline, "..." and a 255-byte name all pass.
TEST(FileRemoverTest, OnlyPlainNamesAreAccepted)
{
    const struct {
        std::string name;
        bool plain;
    } cases[] = {
        {"a.txt", true},
        {"\xff\xfe", true},
        {"with\nnewline", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {std::string("a\0b", 3), false},
        {"...", true},
        {std::string(255, 'x'), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsPlainFileName(c.name), c.plain) << c.name;

    platform::SystemFileRemover remover;
    TempTree tree;
    // Remove refuses a name that is not plain with invalid_argument, whether it climbs out of the
    // folder or reaches into a subfolder.
    EXPECT_EQ(remover.Remove(ScannedAt(tree.Path()), ".."), std::errc::invalid_argument);
    EXPECT_EQ(remover.Remove(ScannedAt(tree.Path()), "x/y"), std::errc::invalid_argument);
}

TEST(FileRemoverTest, RemovesFilesAndLinksButNeverFoldersOrLinkTargets)
{
    TempTree tree;
    testing_tree::Folder root = tree.Root();
    root.WriteFile("file.txt", "12345");
    root.Link("file.txt", "link.txt");
    root.MakeFolder("folder");
    platform::SystemFileRemover remover;

    const ScannedAt folder(tree.Path());
    platform::FileStatus status;
    // With FollowLinks::Yes the link is reported as its target, a 5-byte regular file sharing
    // file.txt's inode; with FollowLinks::No it is the link itself.
    ASSERT_FALSE(remover.Probe(folder, "link.txt", platform::FollowLinks::Yes, status));
    EXPECT_EQ(status.type, platform::FileType::Regular);
    EXPECT_EQ(status.size, 5u);
    platform::FileStatus target;
    ASSERT_FALSE(remover.Probe(folder, "file.txt", platform::FollowLinks::Yes, target));
    EXPECT_EQ(status.inode, target.inode);
    ASSERT_FALSE(remover.Probe(folder, "link.txt", platform::FollowLinks::No, status));
    EXPECT_EQ(status.type, platform::FileType::Symlink);

    // Removing the link deletes only the link entry; the file it points to stays.
    EXPECT_FALSE(remover.Remove(folder, "link.txt"));
    EXPECT_FALSE(Exists(tree.Path() + "link.txt"));
    EXPECT_TRUE(Exists(tree.Path() + "file.txt"));
    // Folders are refused with is_a_directory and left where they are.
    EXPECT_EQ(remover.Remove(folder, "folder"), std::errc::is_a_directory);
    EXPECT_TRUE(Exists(tree.Path() + "folder"));
    EXPECT_EQ(remover.Remove(folder, "missing"), std::errc::no_such_file_or_directory);
    // A folder that did not exist when ScannedAt read it has no recorded identity, and Remove
    // answers FolderNotRecorded.
    EXPECT_EQ(remover.Remove(ScannedAt(tree.Path() + "nowhere/"), "file.txt"), platform::RemovalError::FolderNotRecorded);
    EXPECT_FALSE(remover.Remove(folder, "file.txt"));
    EXPECT_FALSE(Exists(tree.Path() + "file.txt"));
}

TEST(FileRemoverTest, ManyFoldersAndLongPaths)
{
    TempTree tree;
    testing_tree::Folder root = tree.Root();
    // More folders than the remover keeps open.
    const int folders = static_cast<int>(platform::SystemFileRemover::MaxOpenFolders) * 2 + 3;
    for (int i = 0; i < folders; ++i)
        root.MakeFolder("f" + std::to_string(i)).WriteFile("x.txt");
    std::string deep = tree.Path();
    {
        testing_tree::Folder folder = tree.Root();
        for (int level = 0; level < 30; ++level) {
            const std::string name(200, static_cast<char>('a' + level % 26));
            folder = folder.MakeFolder(name);
            deep += name + "/";
        }
        folder.WriteFile("x.txt");
    }
    ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
    platform::SystemFileRemover remover;
    // The second round removes the same files again; each must now fail with
    // no_such_file_or_directory, which proves the first round deleted them although folders were
    // closed and reopened along the way.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < folders; ++i) {
            const std::error_code error = remover.Remove(ScannedAt(tree.Path() + "f" + std::to_string(i) + "/"), "x.txt");
            EXPECT_EQ(error,
                      round == 0 ? std::error_code() : std::make_error_code(std::errc::no_such_file_or_directory));
        }
    }
    // Too long for one call: opened below its root one component at a time, still without links.
    const ScannedAt deepFolder(deep, tree.Path());
    platform::FileStatus status;
    // Found, then deleted, then missing: all three calls reach the same deep folder.
    EXPECT_FALSE(remover.Probe(deepFolder, "x.txt", platform::FollowLinks::No, status));
    EXPECT_FALSE(remover.Remove(deepFolder, "x.txt"));
    EXPECT_EQ(remover.Probe(deepFolder, "x.txt", platform::FollowLinks::No, status),
              std::errc::no_such_file_or_directory);
}

TEST(FileRemoverTest, AFolderThatCannotBeOpenedIsReported)
{
    TempTree tree;
    tree.Root().WriteFile("file.txt");
    const ScannedAt folder(tree.Path());
    platform::SystemCalls calls = platform::RealSystemCalls();
    // With every open failing with EMFILE, Remove reports too_many_files_open and the file stays.
    calls.openAt = &FailingOpenAt;
    platform::ScopedSystemCalls failing(calls);
    platform::SystemFileRemover remover;
    EXPECT_EQ(remover.Remove(folder, "file.txt"), std::errc::too_many_files_open);
    EXPECT_TRUE(Exists(tree.Path() + "file.txt"));
}

// Whatever stands at a scanned folder's path by the time of the deletion, only the very folder the scan saw is
// acted in; anything else is refused before a single file is looked at.
TEST(FileRemoverTest, AFolderThatIsNoLongerTheScannedOneIsRefused)
{
    struct Case {
        const char* name;
        // Changes the tree after the scan of root/b/; returns false when it cannot be done here.
        std::function<bool(const std::string& root)> change;
        std::error_code expected;
    };
    // True only when the shell command exits with status 0; a change that fails makes its case
    // skipped.
    const auto run = [](const std::string& command) { return std::system(command.c_str()) == 0; };
    const std::vector<Case> cases = {
        {"untouched", [](const std::string&) { return true; }, {}},
        {"replaced by a link to a folder never scanned",
         [&](const std::string& root) { return run("rm -rf '" + root + "b' && ln -s outside '" + root + "b'"); },
         FolderChanged},
        {"replaced by another folder (moved in)",
         [&](const std::string& root) {
             // The folder moved in holds its own x, so a remover going by the path alone would
             // delete the wrong file.
             return run("mv '" + root + "b' '" + root + "b.old' && mv '" + root + "outside' '" + root + "b'");
         },
         FolderChanged},
        {"a folder above it replaced by a link",
         [&](const std::string& root) {
             // other/b gets a copy of x, so root/b/x still names a file once b is a link to
             // other/b; only the folder's identity tells it apart.
             return run("mkdir -p '" + root + "other/b' && cp '" + root + "b/x' '" + root + "other/b/x' && mv '" +
                        root + "b' '" + root + "b.old' && ln -s other/b '" + root + "b'");
         },
         FolderChanged},
        {"removed", [&](const std::string& root) { return run("rm -rf '" + root + "b'"); },
         std::make_error_code(std::errc::no_such_file_or_directory)},
        {"a file system mounted over it",
         [&](const std::string& root) {
             // Only root may bind-mount; for any other user the case returns false and is skipped.
             return ::geteuid() == 0 && run("mount --bind '" + root + "outside' '" + root + "b' 2>/dev/null");
         },
         FolderChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        testing_tree::Folder root = tree.Root();
        root.MakeFolder("b").WriteFile("x");
        root.MakeFolder("outside").WriteFile("x");
        // Scanned with tree.Path() as its root, so the identities of root/b/ and of the root are
        // both read before any change.
        const ScannedAt scanned(tree.Path() + "b/", tree.Path());
        // A change that could not be made skips the case; umount -l clears any mount a partly
        // successful attempt left behind.
        if (!c.change(tree.Path())) {
            std::system(("umount -l '" + tree.Path() + "b' 2>/dev/null").c_str());
            continue;
        }
        // Counted after the change, so moved and copied files are included.
        const std::size_t filesBefore = RegularFilesUnder(tree.Path());
        platform::SystemFileRemover remover;
        platform::FileStatus status;
        EXPECT_EQ(remover.Probe(scanned, "x", platform::FollowLinks::No, status), c.expected);
        EXPECT_EQ(remover.Remove(scanned, "x"), c.expected);
        // Exactly one file goes when success is expected, none otherwise: "untouched" starts with
        // b/x and outside/x, 2 files, and ends with 1.
        EXPECT_EQ(RegularFilesUnder(tree.Path()), filesBefore - (c.expected ? 0 : 1));
        // Detaches a bind mount, if any, before the next case; failures are silenced through
        // 2>/dev/null.
        std::system(("umount -l '" + tree.Path() + "b' 2>/dev/null").c_str());
    }
}

// The root is reached as the user named it, links included, but it must still be the folder that was scanned.
TEST(FileRemoverTest, ARootLinkThatNowLeadsElsewhereIsRefused)
{
    TempTree tree;
    testing_tree::Folder root = tree.Root();
    root.MakeFolder("real").WriteFile("x");
    root.MakeFolder("elsewhere").WriteFile("x");
    root.Link("real", "named");
    const std::string named = tree.Path() + "named/";
    // Key and root are the same linked path, so the root is reached through the link "named".
    const ScannedAt scanned(named, named);
    platform::SystemFileRemover remover;
    platform::FileStatus status;
    ASSERT_FALSE(remover.Probe(scanned, "x", platform::FollowLinks::No, status));
    // Ends the run, so the next Remove cannot reuse the folder opened through the old link and
    // must reach the root by name again.
    remover.EndRun();

    // The link now leads to elsewhere, which has its own x; Remove must answer FolderChanged and
    // that x must survive.
    ASSERT_EQ(::unlink((tree.Path() + "named").c_str()), 0);
    root.Link("elsewhere", "named");
    EXPECT_EQ(remover.Remove(scanned, "x"), FolderChanged);
    EXPECT_TRUE(Exists(tree.Path() + "elsewhere/x"));
}

// A folder opened in one run is not trusted in the next: it may have been swapped in between.
TEST(FileRemoverTest, NoFolderOutlivesItsRun)
{
    TempTree tree;
    testing_tree::Folder root = tree.Root();
    root.MakeFolder("b").WriteFile("x");
    root.MakeFolder("outside").WriteFile("x");
    const ScannedAt scanned(tree.Path() + "b/", tree.Path());
    platform::SystemFileRemover remover;
    platform::FileStatus status;
    // Opens b within this run; after EndRun, b and outside are swapped, so the same path names
    // another folder, and the next Probe must detect it.
    ASSERT_FALSE(remover.Probe(scanned, "x", platform::FollowLinks::No, status));
    remover.EndRun();
    ASSERT_EQ(std::system(("mv '" + tree.Path() + "b' '" + tree.Path() + "b.old' && mv '" + tree.Path() +
                           "outside' '" + tree.Path() + "b'")
                              .c_str()),
              0);
    EXPECT_EQ(remover.Probe(scanned, "x", platform::FollowLinks::No, status), FolderChanged);
}
