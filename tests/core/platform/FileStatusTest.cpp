/*
 * Tests platform::GetFileStatus against a temporary tree. The first test checks the type reported
 * for a file, a folder, a link (followed and not followed) and a fifo, then checks the size and
 * the access and modification times set through utimensat. The second test checks the error
 * reported for a missing path, for an empty path, and for a status query swapped through
 * ScopedSystemCalls for one that always fails.
 */
#include "platform/FileStatus.h"

#include "TempTree.h"
#include "platform/SystemCalls.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

using platform::FileType;
using platform::FollowLinks;
using testing_tree::TempTree;

namespace
{

// Stands in for the status query call: it sets errno to EACCES and returns -1, so the test sees
// the error GetFileStatus builds from errno.
int DenyingQueryStatus(int, const char*, int, unsigned int, struct statx*)
{
    errno = EACCES;
    return -1;
}

TEST(FileStatusTest, ReadsTypeSizeAndTimes)
{
    TempTree tree;
    auto root = tree.Root();
    root.WriteFile("file.txt", "hello");
    root.MakeFolder("folder");
    root.Link("file.txt", "link");
    root.MakeFifo("fifo");
    // The nonzero nanosecond parts check that fractions of a second also reach the converted
    // times.
    const timespec times[2]{{1'000'000'000, 500}, {1'200'000'000, 700'000'000}}; // access, modification
    ASSERT_EQ(::utimensat(root.Descriptor(), "file.txt", times, 0), 0);

    struct Case {
        std::string name;
        FollowLinks follow;
        FileType type;
    };
    const Case cases[]{
        {"file.txt", FollowLinks::Yes, FileType::Regular}, {"folder", FollowLinks::Yes, FileType::Directory},
        {"link", FollowLinks::No, FileType::Symlink},      {"link", FollowLinks::Yes, FileType::Regular},
        {"fifo", FollowLinks::Yes, FileType::Other},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.name);
        std::error_code error;
        const auto status = platform::GetFileStatus(tree.Path() + expected.name, expected.follow, error);
        ASSERT_TRUE(status.has_value()) << error.message();
        EXPECT_EQ(status->type, expected.type);
    }

    std::error_code error;
    const auto status = platform::GetFileStatus(tree.Path() + "file.txt", FollowLinks::Yes, error);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->size, 5u);
    EXPECT_EQ(status->accessed, platform::FileTimeFromUnix(1'000'000'000, 500));
    EXPECT_EQ(status->modified, platform::FileTimeFromUnix(1'200'000'000, 700'000'000));
    // A file system without birth times is expected to report created equal to modified.
    if (status->hasBirthTime)
        EXPECT_GT(status->created, status->modified); // made just now, long after the time set above
    else
        EXPECT_EQ(status->created, status->modified);
}

TEST(FileStatusTest, ReportsWhyAQueryFailed)
{
    TempTree tree;
    tree.Root().WriteFile("file.txt");
    std::error_code error;

    EXPECT_FALSE(platform::GetFileStatus(tree.Path() + "missing", FollowLinks::Yes, error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(platform::GetFileStatus("", FollowLinks::Yes, error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);

    // Starting from the real calls replaces only the status query, and the override holds while
    // scoped lives.
    platform::SystemCalls calls = platform::RealSystemCalls();
    calls.queryStatus = &DenyingQueryStatus;
    platform::ScopedSystemCalls scoped(calls);
    EXPECT_FALSE(platform::GetFileStatus(tree.Path() + "file.txt", FollowLinks::Yes, error));
    EXPECT_EQ(error.message(), "Permission denied");
}

} // namespace
