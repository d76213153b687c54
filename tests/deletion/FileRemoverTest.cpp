/*
 * Tests SystemFileRemover: which names it accepts, and that it unlinks files and links but not
 * folders or link targets. Probe follows links. The remover copes with more folders than it keeps
 * open and with paths beyond PATH_MAX, and reports a folder it fails to open. Calls return
 * std::error_code, false on success, and failures are checked against std::errc values.
 */
#include "platform/FileRemover.h"
#include "platform/SystemCalls.h"

#include "../platform/TempTree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using testing_tree::TempTree;

namespace
{

// lstat rather than stat, so a link counts as present by itself and not through its target.
bool Exists(const std::string& path)
{
    struct stat buffer {
    };
    return ::lstat(path.c_str(), &buffer) == 0;
}

// Installed as openAt through ScopedSystemCalls, so every call fails with EMFILE.
int FailingOpenAt(int, const char*, int)
{
    errno = EMFILE;
    return -1;
}

} // namespace

TEST(FileRemoverTest, OnlyPlainNamesAreAccepted)
{
    // Only the shape of a name matters: bytes that are not UTF-8, a newline, "..." and a 255-byte
    // name pass, while empty, ".", "..", a slash or an embedded NUL are refused.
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
    EXPECT_EQ(remover.Remove(tree.Path(), ".."), std::errc::invalid_argument);
    EXPECT_EQ(remover.Remove(tree.Path(), "x/y"), std::errc::invalid_argument);
}

TEST(FileRemoverTest, RemovesFilesAndLinksButNeverFoldersOrLinkTargets)
{
    TempTree tree;
    testing_tree::Folder root = tree.Root();
    root.WriteFile("file.txt", "12345");
    root.Link("file.txt", "link.txt");
    root.MakeFolder("folder");
    platform::SystemFileRemover remover;

    platform::FileStatus status;
    ASSERT_FALSE(remover.Probe(tree.Path(), "link.txt", status));
    // Probe follows the link, reporting the target's type, its 5 bytes and the same inode.
    EXPECT_EQ(status.type, platform::FileType::Regular); // links are followed
    EXPECT_EQ(status.size, 5u);
    platform::FileStatus target;
    ASSERT_FALSE(remover.Probe(tree.Path(), "file.txt", target));
    EXPECT_EQ(status.inode, target.inode);

    EXPECT_FALSE(remover.Remove(tree.Path(), "link.txt"));
    EXPECT_FALSE(Exists(tree.Path() + "link.txt"));
    EXPECT_TRUE(Exists(tree.Path() + "file.txt"));
    EXPECT_EQ(remover.Remove(tree.Path(), "folder"), std::errc::is_a_directory);
    EXPECT_TRUE(Exists(tree.Path() + "folder"));
    EXPECT_EQ(remover.Remove(tree.Path(), "missing"), std::errc::no_such_file_or_directory);
    EXPECT_EQ(remover.Remove(tree.Path() + "nowhere/", "file.txt"), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(remover.Remove(tree.Path(), "file.txt"));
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
        // 30 levels of 200-character names plus slashes give about 6030 bytes, past PATH_MAX.
        for (int level = 0; level < 30; ++level) {
            const std::string name(200, static_cast<char>('a' + level % 26));
            folder = folder.MakeFolder(name);
            deep += name + "/";
        }
        folder.WriteFile("x.txt");
    }
    ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
    platform::SystemFileRemover remover;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < folders; ++i) {
            const std::error_code error = remover.Remove(tree.Path() + "f" + std::to_string(i) + "/", "x.txt");
            // The second round expects no_such_file_or_directory for each folder, showing the
            // first round really removed the files.
            EXPECT_EQ(error,
                      round == 0 ? std::error_code() : std::make_error_code(std::errc::no_such_file_or_directory));
        }
    }
    platform::FileStatus status;
    EXPECT_FALSE(remover.Probe(deep, "x.txt", status));
    EXPECT_FALSE(remover.Remove(deep, "x.txt"));
    EXPECT_EQ(remover.Probe(deep, "x.txt", status), std::errc::no_such_file_or_directory);
}

TEST(FileRemoverTest, AFolderThatCannotBeOpenedIsReported)
{
    TempTree tree;
    tree.Root().WriteFile("file.txt");
    platform::SystemCalls calls = platform::RealSystemCalls();
    calls.openAt = &FailingOpenAt;
    platform::ScopedSystemCalls failing(calls);
    platform::SystemFileRemover remover;
    // The EMFILE from opening the folder comes back as too_many_files_open, and the file stays.
    EXPECT_EQ(remover.Remove(tree.Path(), "file.txt"), std::errc::too_many_files_open);
    EXPECT_TRUE(Exists(tree.Path() + "file.txt"));
}
