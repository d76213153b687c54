#include "scan/ContentCheck.h"

#include "FileTreeTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <time.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{

class ContentCheckTest : public FileTreeTest
{
};

// A few blocks and a bit: differences at the very start, across a block boundary and in the very last byte.
std::string LargeContent()
{
    std::string content(3 * 256 * 1024 + 4321, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 7919) % 251);
    return content;
}

TEST_F(ContentCheckTest, TellsIdenticalFromDifferentFiles)
{
    const std::string content = LargeContent();
    std::string lastByte = content;
    lastByte.back() = static_cast<char>(lastByte.back() + 1);
    std::string firstByte = content;
    firstByte.front() = static_cast<char>(firstByte.front() + 1);
    std::string atBoundary = content;
    atBoundary[256 * 1024] = static_cast<char>(atBoundary[256 * 1024] + 1);

    root.WriteFile("original", content);
    struct Case {
        std::string name;
        std::string content;
        ContentState expected;
    };
    const std::vector<Case> cases{
        {"same", content, ContentState::Identical},
        {"last-byte", lastByte, ContentState::Differs},
        {"first-byte", firstByte, ContentState::Differs},
        {"at-boundary", atBoundary, ContentState::Differs},
        {"shorter", content.substr(0, content.size() - 1), ContentState::Differs},
        {"longer", content + "x", ContentState::Differs},
        {"same-again", content, ContentState::Identical},
    };
    std::vector<std::string> paths;
    for (const Case& test : cases) {
        root.WriteFile(test.name, test.content);
        paths.push_back(Path(test.name));
    }
    const std::vector<ContentVerdict> verdicts = CompareWithOriginal(Path("original"), paths);
    ASSERT_EQ(verdicts.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(verdicts[i].state, cases[i].expected) << verdicts[i].reason;
        EXPECT_TRUE(verdicts[i].reason.empty());
    }
    // Identical files carry the same hash; that hash is of their bytes.
    EXPECT_TRUE(verdicts[0].hashed);
    EXPECT_EQ(verdicts[0].hash, verdicts[6].hash);
    EXPECT_FALSE(verdicts[1].hashed);
}

TEST_F(ContentCheckTest, FilesThatCannotBeReadAreNeverIdentical)
{
    root.WriteFile("original", "same bytes");
    root.WriteFile("empty-original", "");
    root.WriteFile("empty", "");
    root.MakeFolder("now-a-folder");
    root.Link("nowhere", "broken-link");
    const std::vector<std::string> paths{Path("missing"), Path("now-a-folder"), Path("broken-link")};
    const std::vector<ContentVerdict> verdicts = CompareWithOriginal(Path("original"), paths);
    EXPECT_EQ(verdicts[0].state, ContentState::Unreadable);
    EXPECT_NE(verdicts[0].reason.find("No such file or directory"), std::string::npos) << verdicts[0].reason;
    // A folder has another size than the file, or is no regular file: either way not identical.
    EXPECT_NE(verdicts[1].state, ContentState::Identical);
    EXPECT_EQ(verdicts[2].state, ContentState::Unreadable);

    EXPECT_EQ(CompareWithOriginal(Path("empty-original"), {Path("empty")})[0].state, ContentState::Identical);

    const std::vector<ContentVerdict> noOriginal = CompareWithOriginal(Path("gone"), {Path("original")});
    EXPECT_EQ(noOriginal[0].state, ContentState::Unreadable);
    EXPECT_NE(noOriginal[0].reason.find("original"), std::string::npos);
}

// A script that deletes every "Identical" copy would delete the original through any other name of its file.
TEST_F(ContentCheckTest, TheOriginalUnderAnotherNameIsTheSameFileNeverIdentical)
{
    root.WriteFile("original", LargeContent());
    root.WriteFile("copy", LargeContent());
    ASSERT_EQ(::link(Path("original").c_str(), Path("hard-link").c_str()), 0);
    root.Link("original", "symbolic-link");
    root.Link("hard-link", "link-to-hard-link");
    root.MakeFolder("folder").Link("..", "up");
    struct Case {
        std::string original;
        std::string duplicate;
        ContentState expected;
    };
    const std::vector<Case> cases{
        {"original", "original", ContentState::SameFile},
        {"original", "hard-link", ContentState::SameFile},
        {"original", "symbolic-link", ContentState::SameFile},
        {"original", "link-to-hard-link", ContentState::SameFile},
        {"original", "folder/up/original", ContentState::SameFile},
        {"symbolic-link", "hard-link", ContentState::SameFile},
        {"hard-link", "copy", ContentState::Identical},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.original + " / " + test.duplicate);
        const std::vector<ContentVerdict> verdicts = CompareWithOriginal(Path(test.original), {Path(test.duplicate)});
        EXPECT_EQ(verdicts[0].state, test.expected) << verdicts[0].reason;
        EXPECT_EQ(verdicts[0].hashed, test.expected == ContentState::Identical);
    }

    // Told from the status alone: a cancelled check, which reads nothing, still tells it.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(CompareWithOriginal(Path("original"), {Path("hard-link")}, &cancel)[0].state, ContentState::SameFile);
    // A stored verdict holds while the names still lead to the one file.
    ContentVerdictCache cache;
    EXPECT_EQ(cache.Check(Path("original"), Path("symbolic-link")).state, ContentState::SameFile);
    EXPECT_EQ(cache.StateFor(Path("original"), Path("symbolic-link")), ContentState::SameFile);
    // The link made to point at a true copy: no longer the same file.
    ASSERT_EQ(::unlink(Path("symbolic-link").c_str()), 0);
    root.Link("copy", "symbolic-link");
    EXPECT_EQ(cache.StateFor(Path("original"), Path("symbolic-link")), ContentState::Unchecked);
    EXPECT_EQ(cache.Check(Path("original"), Path("symbolic-link")).state, ContentState::Identical);
}

TEST_F(ContentCheckTest, ManySameSizeDuplicatesAreComparedInBatches)
{
    root.WriteFile("original", LargeContent());
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        std::string content = LargeContent();
        if (i % 3 == 0)
            content[content.size() - 1 - static_cast<std::size_t>(i)] ^= 1;
        root.WriteFile("copy" + std::to_string(i), content);
        paths.push_back(Path("copy" + std::to_string(i)));
    }
    std::size_t progressCalls = 0;
    const auto verdicts =
        CompareWithOriginal(Path("original"), paths, nullptr, [&](const ContentCheckProgress&) { ++progressCalls; });
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(verdicts[i].state, i % 3 == 0 ? ContentState::Differs : ContentState::Identical) << i;
    EXPECT_GT(progressCalls, 0u);
}

TEST_F(ContentCheckTest, AVerdictHoldsOnlyWhileBothFilesStayAsTheyWere)
{
    root.WriteFile("original", "abc");
    root.WriteFile("copy", "abc");
    root.WriteFile("other", "abc");
    const auto verdicts = CompareWithOriginal(Path("original"), {Path("copy"), Path("other")});
    ASSERT_EQ(verdicts[0].state, ContentState::Identical);
    EXPECT_TRUE(VerdictStillHolds(verdicts[0], Path("original"), Path("copy")));

    // Rewritten with the same size: the times tell.
    const struct timespec later[2] = {{0, UTIME_OMIT}, {2'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path("copy").c_str(), later, 0), 0);
    EXPECT_FALSE(VerdictStillHolds(verdicts[0], Path("original"), Path("copy")));
    // Replaced by another file under the same name.
    ASSERT_EQ(::rename(Path("other").c_str(), Path("copy").c_str()), 0);
    EXPECT_FALSE(VerdictStillHolds(verdicts[0], Path("original"), Path("copy")));
    // The original gone.
    EXPECT_FALSE(VerdictStillHolds(verdicts[1], Path("missing"), Path("other")));
}

// A file written to while it is compared may match block by block and still not be what was compared at the
// start: it is never called identical.
TEST_F(ContentCheckTest, AFileThatChangesWhileItIsReadIsUnreadable)
{
    const std::string content = LargeContent();
    root.WriteFile("original", content);
    root.WriteFile("copy", content);
    bool written = false;
    const auto verdicts = CompareWithOriginal(Path("original"), {Path("copy")}, nullptr, [&](const ContentCheckProgress&) {
        if (written)
            return;
        written = true;
        // The same byte written back: the content stays equal, but the file was touched mid-read.
        const int fd = ::open(Path("copy").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const struct timespec pause{0, 20'000'000};
        ::nanosleep(&pause, nullptr); // the change time has a coarse clock on some file systems
        EXPECT_EQ(::pwrite(fd, content.data() + content.size() - 1, 1, static_cast<off_t>(content.size() - 1)), 1);
        ::close(fd);
    });
    ASSERT_TRUE(written);
    EXPECT_EQ(verdicts[0].state, ContentState::Unreadable);
    EXPECT_NE(verdicts[0].reason.find("changed while they were compared"), std::string::npos);
}

// Reading stops where a file's size said it ends, so a file that grows or shrinks while it is compared is told by
// its status afterwards: same bytes up to the old end must not make it identical. Small files (one read) and
// large ones (many blocks) alike.
TEST_F(ContentCheckTest, AFileWhoseSizeChangesDuringTheCheckIsNeverIdentical)
{
    struct Case {
        const char* what;
        std::string content;
        const char* changed; // which file the change hits
        bool grow;           // append a byte, else cut the last one
    };
    const std::vector<Case> cases{
        {"small copy grows", "abc", "copy", true},
        {"small original grows", "abc", "original", true},
        {"large copy grows", LargeContent(), "copy", true},
        {"large original grows", LargeContent(), "original", true},
        {"large copy shrinks", LargeContent(), "copy", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        root.WriteFile("original", test.content);
        root.WriteFile("copy", test.content);
        bool changed = false;
        const auto verdicts =
            CompareWithOriginal(Path("original"), {Path("copy")}, nullptr, [&](const ContentCheckProgress&) {
                if (changed)
                    return;
                changed = true;
                const std::string path = Path(test.changed);
                if (test.grow) {
                    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                    ASSERT_GE(fd, 0);
                    EXPECT_EQ(::write(fd, "x", 1), 1);
                    ::close(fd);
                } else {
                    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(test.content.size() - 1)), 0);
                }
            });
        ASSERT_TRUE(changed);
        EXPECT_NE(verdicts[0].state, ContentState::Identical) << verdicts[0].reason;
        EXPECT_FALSE(verdicts[0].hashed);
    }
    // Unchanged, both sizes are proven by their bytes.
    for (const std::string& content : {std::string("abc"), LargeContent(), std::string()}) {
        root.WriteFile("original", content);
        root.WriteFile("copy", content);
        EXPECT_EQ(CompareWithOriginal(Path("original"), {Path("copy")})[0].state, ContentState::Identical)
            << content.size();
    }
}

TEST_F(ContentCheckTest, ACancelledCheckLeavesUnfinishedFilesUnchecked)
{
    root.WriteFile("original", LargeContent());
    root.WriteFile("copy", LargeContent());
    root.WriteFile("short", "x");
    std::atomic<bool> cancel{true};
    const auto verdicts = CompareWithOriginal(Path("original"), {Path("copy"), Path("short")}, &cancel);
    EXPECT_EQ(verdicts[0].state, ContentState::Unchecked);
    // Sizes cost nothing and are still told.
    EXPECT_EQ(verdicts[1].state, ContentState::Differs);
}

// A deletion that keeps only proven copies reuses a verdict only while both files are as they were compared.
TEST_F(ContentCheckTest, TheCacheReusesOnlyVerdictsThatStillHold)
{
    root.WriteFile("original", "abc");
    root.WriteFile("copy", "abc");
    ContentVerdictCache cache;
    EXPECT_EQ(cache.Find(Path("original"), Path("copy")), nullptr);
    EXPECT_EQ(cache.Check(Path("original"), Path("copy")).state, ContentState::Identical);
    ASSERT_NE(cache.Find(Path("original"), Path("copy")), nullptr);

    // Changed to other bytes of the same size after the check: the stored "Identical" no longer counts.
    const struct timespec pause{0, 20'000'000};
    ::nanosleep(&pause, nullptr);
    root.WriteFile("copy", "abd");
    EXPECT_EQ(cache.Find(Path("original"), Path("copy")), nullptr);
    EXPECT_EQ(cache.Check(Path("original"), Path("copy")).state, ContentState::Differs);
    EXPECT_EQ(cache.size(), 1u);

    // Gone since: never identical.
    ASSERT_EQ(::unlink(Path("copy").c_str()), 0);
    EXPECT_EQ(cache.Check(Path("original"), Path("copy")).state, ContentState::Unreadable);
}

} // namespace
