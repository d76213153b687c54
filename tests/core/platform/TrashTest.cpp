/*
 * Tests MoveToTrash, which takes an open folder descriptor, that folder's absolute path ending in
 * "/", a name inside it and a TrashOwner, and returns an error code. The TrashTest fixture gives
 * each test its own TempTree, moves the working folder into it, and points the owner's home Trash
 * at a folder inside the tree that does not exist yet. Helpers read back files, .trashinfo lines
 * and whole-tree snapshots, so each test can check both what was written and that nothing else
 * was. Some cases swap single system calls through ScopedSystemCalls to make a folder vanish or a
 * file disappear during the move. Others mount a tmpfs or a bind mount, which needs root, and skip
 * without it; TearDown undoes mounts and permission changes.
 */
#include "platform/Trash.h"

#include "TempTree.h"
#include "platform/SystemCalls.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using platform::MoveToTrash;
using platform::TrashError;
using platform::TrashOwner;
using testing_tree::TempTree;

namespace fs = std::filesystem;

namespace
{

// ---- Looking at the tree ----

bool Exists(const std::string& path)
{
    // lstat does not follow links, so a dangling link still counts as existing. The tests rely on
    // this to check that a link's own name left its folder.
    struct stat status {
    };
    return ::lstat(path.c_str(), &status) == 0;
}

// A missing path and a path with no permission bits both return 0.
mode_t PermissionsOf(const std::string& path)
{
    struct stat status {
    };
    if (::lstat(path.c_str(), &status) != 0)
        return 0;
    // The 07777 mask keeps the permission bits plus the setuid, setgid and sticky bits and drops
    // the file type, so results compare directly with literals such as 0700u.
    return status.st_mode & 07777;
}

// A file that cannot be opened reads as an empty string, so a missing file fails a content
// comparison and throws nothing.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Throws so that a failed setup step cannot pass for a result of the code under test.
void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    // The error_code overloads turn a missing folder into an empty list instead of an exception.
    // The tests compare info/ and files/ against an empty vector even when the move never created
    // them.
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    // Sorted because directory order is unspecified, which keeps comparisons with fixed vectors
    // stable.
    std::sort(names.begin(), names.end());
    return names;
}

// Every entry below `folder` with its type and size, to see that a failed move wrote nothing anywhere.
std::string Snapshot(const std::string& folder)
{
    std::vector<std::string> lines;
    std::error_code error;
    // Any iteration error ends the walk quietly. The recursive iterator does not descend through
    // links to folders, so a link is recorded once, as itself.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // symlink_status describes a link itself rather than its target, so a link replaced by a
        // folder or file changes the line.
        const fs::file_status status = it->symlink_status();
        // Each line has the relative path, the numeric file type and the permission bits; a
        // regular file also gets its content. For example, "docs/report.txt 1 420 content" is a
        // 0644 regular file, because type 1 is fs::file_type::regular and 420 is decimal for 0644.
        std::string line = it->path().lexically_relative(folder).string() + " " +
                           std::to_string(static_cast<int>(status.type())) + " " +
                           std::to_string(static_cast<unsigned>(status.permissions()));
        if (status.type() == fs::file_type::regular)
            line += " " + ReadFile(it->path().string());
        lines.push_back(line);
    }
    // Sorted so that two snapshots of an unchanged tree compare equal whatever order the walk
    // took.
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// The lines of a .trashinfo, or nothing when it does not have the three lines it must.
struct TrashInfo {
    // The raw Path= value, still percent-encoded.
    std::string path;
    std::string deletionDate;
};

std::optional<TrashInfo> ReadTrashInfo(const std::string& infoFile)
{
    // regex_match must match the whole text. An empty file, a missing final newline, an extra line
    // or lines in another order all give nullopt. This is how an empty .trashinfo left after a
    // failed write is caught.
    static const std::regex Format("\\[Trash Info\\]\nPath=([^\n]*)\nDeletionDate=([^\n]*)\n");
    const std::string text = ReadFile(infoFile);
    std::smatch match;
    if (!std::regex_match(text, match, Format))
        return std::nullopt;
    return TrashInfo{match[1], match[2]};
}

// Only for the temporary folder's own path; the encoding itself is checked against written-out cases.
std::string UriPath(std::string_view path)
{
    // Works byte by byte, so each byte of a multi-byte or non-UTF-8 character is escaped on its
    // own. With the default C locale only ASCII letters and digits stay as they are. For example,
    // "/tmp/my docs" becomes "/tmp/my%20docs".
    std::string encoded;
    for (const char c : path) {
        if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~/", c) != nullptr) {
            encoded += c;
        } else {
            // Four bytes hold "%", two uppercase hex digits and the terminating NUL.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
            encoded += escape;
        }
    }
    return encoded;
}

bool IsMissingFileError(std::error_code error)
{
    // These are the two errno values a caller would read as "the file is missing". Tests about a
    // broken or lost Trash assert that their error is neither.
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// ---- Fixture ----

// Each test gets a tree with a working folder of its own (a Trash that falls back into the working folder
// shows up in the tree's snapshot), and a home Trash inside the tree that does not exist yet.
class TrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An O_PATH descriptor of the starting folder lets TearDown return there even though the
        // tree is removed afterwards.
        savedWorkingFolder = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        fs::create_directories(tree.Path() + "work");
        // With the tree's own work folder as the working folder, anything written to a relative
        // path lands inside the tree and shows up in its snapshot.
        ASSERT_EQ(::chdir((tree.Path() + "work").c_str()), 0);
        // The home Trash sits three levels below a home folder that does not exist yet. This lets
        // the first test check that every folder made on demand gets mode 0700.
        owner.homeTrash = tree.Path() + "home/.local/share/Trash";
        owner.uid = ::getuid();
    }

    void TearDown() override
    {
        // Reverse order detaches a mount stacked on another, such as a bind mount inside a tmpfs,
        // before the one below it. MNT_DETACH does not wait for the mount to become unused.
        for (auto it = mounts.rbegin(); it != mounts.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
        // Gives back write permission so that TempTree's rm -rf can empty these folders.
        for (const std::string& folder : lockedFolders)
            ::chmod(folder.c_str(), 0700);
        if (savedWorkingFolder >= 0) {
            // Going back before the tree is removed keeps the next test from starting inside a
            // deleted folder.
            if (::fchdir(savedWorkingFolder) != 0) {
                // The next test changes the working folder again; nothing to restore to.
            }
            ::close(savedWorkingFolder);
        }
    }

    // tree.Path() ends in "/", so `relative` must not start with one. PathOf("") is the tree
    // itself with its trailing "/".
    std::string PathOf(const std::string& relative) const { return tree.Path() + relative; }

    // `folder` is relative to the tree and ends in "/" (or is empty for the tree itself).
    void MakeFile(const std::string& folder, const std::string& name, const std::string& content = "content")
    {
        fs::create_directories(PathOf(folder));
        WriteFile(PathOf(folder + name), content);
    }

    std::error_code Move(const std::string& folder, const std::string& name, const TrashOwner& trashOwner)
    {
        const std::string key = PathOf(folder);
        // The descriptor and the key passed below name the same folder, as MoveToTrash expects. A
        // folder that cannot be opened throws, so a setup fault is never reported as a move error.
        const int folderFd = ::open(key.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0)
            throw std::runtime_error("cannot open " + key);
        const std::error_code error = MoveToTrash(folderFd, key, name, trashOwner);
        ::close(folderFd);
        return error;
    }
    std::error_code Move(const std::string& folder, const std::string& name) { return Move(folder, name, owner); }

    // Mounting needs root; each returns false where it cannot be done, and the test skips.
    bool MountTmpfs(const std::string& relative, const std::string& options = "size=1m")
    {
        fs::create_directories(PathOf(relative));
        // The tmpfs is a separate file system, so a file on it lives on a device other than the
        // home Trash's.
        return Mount("tmpfs", PathOf(relative), "tmpfs", 0, options.c_str());
    }
    bool Bind(const std::string& sourceRelative, const std::string& targetRelative)
    {
        fs::create_directories(PathOf(targetRelative));
        // Mount with an empty source target; the bind mount shares the source's device but is a
        // separate mount.
        return Mount(PathOf(sourceRelative), PathOf(targetRelative), nullptr, MS_BIND, nullptr);
    }
    bool RemountReadOnly(const std::string& relative, unsigned long extraFlags)
    {
        // With MS_BIND in extraFlags only this bind mount turns read-only. With 0, as for the
        // tmpfs disks, the whole file system is remounted read-only.
        return ::mount(nullptr, PathOf(relative).c_str(), nullptr, MS_REMOUNT | MS_RDONLY | extraFlags, nullptr) == 0;
    }
    // Made read-only the way that stops this process: a read-only bind mount for root (whom permission bits
    // don't stop), the permission bits for anyone else.
    bool MakeReadOnly(const std::string& relative)
    {
        // The folder is recorded before chmod so TearDown restores it even if a later step fails.
        if (::geteuid() != 0) {
            lockedFolders.push_back(PathOf(relative));
            return ::chmod(PathOf(relative).c_str(), 0555) == 0;
        }
        // Binding a folder onto itself makes a mount that can then be made read-only on its own,
        // without touching the rest of the tree.
        return Bind(relative, relative) && RemountReadOnly(relative, MS_BIND);
    }

    TempTree tree;
    TrashOwner owner;
    // The decimal uid, used to build the ".Trash-<uid>" and ".Trash/<uid>" names on other file
    // systems.
    std::string uidName = std::to_string(::getuid());

private:
    bool Mount(const std::string& source, const std::string& target, const char* type, unsigned long flags,
               const char* options)
    {
        // A non-root process gets false without trying, and the caller skips. Only mounts that
        // succeeded are recorded for TearDown.
        if (::geteuid() != 0 || ::mount(source.c_str(), target.c_str(), type, flags, options) != 0)
            return false;
        mounts.push_back(target);
        return true;
    }

    int savedWorkingFolder = -1;
    std::vector<std::string> mounts;
    std::vector<std::string> lockedFolders;
};

// ---- The home Trash ----

TEST_F(TrashTest, MovesAFileIntoAHomeTrashMadeOnDemand)
{
    MakeFile("docs/", "report.txt");
    // Read before the move, so the deletion date can be checked against it within five seconds.
    const std::time_t before = std::time(nullptr);

    const std::error_code error = Move("docs/", "report.txt");
    ASSERT_FALSE(error) << error.message();

    EXPECT_FALSE(Exists(PathOf("docs/report.txt")));
    const std::string& trash = owner.homeTrash;
    EXPECT_EQ(ReadFile(trash + "/files/report.txt"), "content");
    // Every folder the move had to create, from home down to files/ and info/, must be 0700.
    for (const std::string& folder : {PathOf("home"), PathOf("home/.local"), PathOf("home/.local/share"), trash,
                                      trash + "/files", trash + "/info"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(PermissionsOf(folder), 0700u);
    }
    EXPECT_EQ(PermissionsOf(trash + "/info/report.txt.trashinfo"), 0600u);
    const auto info = ReadTrashInfo(trash + "/info/report.txt.trashinfo");
    ASSERT_TRUE(info.has_value()) << ReadFile(trash + "/info/report.txt.trashinfo");
    // For the home Trash, Path= holds the absolute path of the file, percent-encoded.
    EXPECT_EQ(info->path, UriPath(PathOf("docs/report.txt")));

    // Local time, to the second, so the Trash shows the time the user saw.
    std::tm date{};
    char rest = 0;
    // The trailing %c only matches if a character follows the seconds. A result of exactly 6
    // therefore rules out a time zone suffix such as "Z" or "+01:00".
    ASSERT_EQ(std::sscanf(info->deletionDate.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &date.tm_year, &date.tm_mon,
                          &date.tm_mday, &date.tm_hour, &date.tm_min, &date.tm_sec, &rest),
              6)
        << info->deletionDate;
    // "YYYY-MM-DDTHH:MM:SS" is 19 characters, so this also rules out fields without leading zeros.
    EXPECT_EQ(info->deletionDate.size(), 19u);
    // struct tm counts years from 1900 and months from 0. tm_isdst = -1 lets mktime decide whether
    // daylight saving applies, so the date is read as local time.
    date.tm_year -= 1900;
    date.tm_mon -= 1;
    date.tm_isdst = -1;
    EXPECT_LE(std::abs(std::difftime(std::mktime(&date), before)), 5.0) << info->deletionDate;
}

TEST_F(TrashTest, PathLineBringsBackAnyNameOnRestore)
{
    struct Case {
        std::string name;
        std::string encoded;
    };
    // Each expected string escapes every byte outside letters, digits and "-._~", including "%"
    // itself (100% becomes 100%25). A single non-UTF-8 byte is escaped as it is.
    const Case cases[]{
        {"line\nfeed", "line%0Afeed"},
        {"100%", "100%25"},
        {"a b", "a%20b"},
        {"caf\xE9.txt", "caf%E9.txt"},        // Latin-1, not UTF-8
        {"\xC3\xBC-umlaut", "%C3%BC-umlaut"}, // UTF-8
        {"#?&+=;,'\"[]@!$()*:", "%23%3F%26%2B%3D%3B%2C%27%22%5B%5D%40%21%24%28%29%2A%3A"},
        {"Az09-._~", "Az09-._~"},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.encoded);
        // Every case uses the same "my docs/" folder, so the space in the folder name shows up as
        // %20 in each Path= line. The names differ, so none gets a number.
        MakeFile("my docs/", expected.name);
        const std::error_code error = Move("my docs/", expected.name);
        ASSERT_FALSE(error) << error.message();
        // The file keeps its bytes in files/; only the Path= line is encoded.
        EXPECT_EQ(ReadFile(owner.homeTrash + "/files/" + expected.name), "content");
        const auto info = ReadTrashInfo(owner.homeTrash + "/info/" + expected.name + ".trashinfo");
        ASSERT_TRUE(info.has_value());
        // PathOf("") ends in "/", so the expected value is the encoded tree path followed by
        // "my%20docs/" and the encoded name.
        EXPECT_EQ(info->path, UriPath(PathOf("")) + "my%20docs/" + expected.encoded);
    }
}

TEST_F(TrashTest, MovesALinkItselfAndLeavesItsTargetAlone)
{
    MakeFile("docs/", "target.txt", "target");
    struct Case {
        std::string name;
        std::string target;
    };
    // A dangling link must move as well, which it can only do if the link itself is moved and
    // never followed.
    const Case cases[]{{"link", "target.txt"}, {"dangling", "nowhere"}};
    for (const Case& link : cases) {
        SCOPED_TRACE(link.name);
        ASSERT_EQ(::symlink(link.target.c_str(), PathOf("docs/" + link.name).c_str()), 0);
        const std::error_code error = Move("docs/", link.name);
        ASSERT_FALSE(error) << error.message();
        EXPECT_FALSE(Exists(PathOf("docs/" + link.name)));
        const std::string moved = owner.homeTrash + "/files/" + link.name;
        ASSERT_TRUE(fs::is_symlink(moved));
        EXPECT_EQ(fs::read_symlink(moved).string(), link.target);
        EXPECT_TRUE(Exists(owner.homeTrash + "/info/" + link.name + ".trashinfo"));
    }
    EXPECT_EQ(ReadFile(PathOf("docs/target.txt")), "target");
    // Exactly these two entries are in files/, so the target was not moved or copied alongside
    // either link.
    EXPECT_EQ(Names(owner.homeTrash + "/files"), (std::vector<std::string>{"dangling", "link"}));
}

TEST_F(TrashTest, FilesOfTheSameNameGetTheirOwnNames)
{
    struct Case {
        std::string name;
        std::string second;
        std::string third;
    };
    // The number goes before the last extension: "archive.tar.gz" becomes "archive.tar.2.gz". A
    // name whose only dot is its first character, like ".profile", has its number appended, as
    // does a name with no dot.
    const Case cases[]{
        {"report.pdf", "report.2.pdf", "report.3.pdf"},
        {"notes", "notes.2", "notes.3"},
        {".profile", ".profile.2", ".profile.3"},
        {"archive.tar.gz", "archive.tar.2.gz", "archive.tar.3.gz"},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.name);
        const std::string folders[]{"a/", "b/", "c/"};
        for (const std::string& folder : folders) {
            // The content is the source folder's name, so each copy in the Trash shows where it
            // came from. Moves run in the order a, b, c.
            MakeFile(folder, expected.name, folder);
            const std::error_code error = Move(folder, expected.name);
            ASSERT_FALSE(error) << error.message();
        }
        const std::string trashNames[]{expected.name, expected.second, expected.third};
        for (int i = 0; i < 3; ++i) {
            // The i-th move must get the i-th name, and its Path= must point back to its own
            // folder.
            EXPECT_EQ(ReadFile(owner.homeTrash + "/files/" + trashNames[i]), folders[i]);
            const auto info = ReadTrashInfo(owner.homeTrash + "/info/" + trashNames[i] + ".trashinfo");
            ASSERT_TRUE(info.has_value()) << trashNames[i];
            EXPECT_EQ(info->path, UriPath(PathOf(folders[i] + expected.name)));
        }
    }
}

// Whatever holds a name in the Trash (an info file whose file is gone, a file whose info file is gone) stays
// as it is; the new file takes the next name and leaves no info file under the name it could not have.
TEST_F(TrashTest, LeftoversInTheTrashAreNeverOverwritten)
{
    struct Case {
        std::string label;
        std::string leftover; // relative to the Trash
    };
    // One leftover is an info file without its file, the other a file without its info file. Both
    // have the name "report.pdf" would take first.
    const Case cases[]{{"info-only", "info/report.pdf.trashinfo"}, {"file-only", "files/report.pdf"}};
    for (const Case& taken : cases) {
        SCOPED_TRACE(taken.label);
        TrashOwner trashOwner = owner;
        // Each case gets its own Trash so that the first case's leftover cannot affect the second.
        trashOwner.homeTrash = PathOf(taken.label + "/Trash");
        fs::create_directories(trashOwner.homeTrash + "/files");
        fs::create_directories(trashOwner.homeTrash + "/info");
        WriteFile(trashOwner.homeTrash + "/" + taken.leftover, "leftover");
        MakeFile(taken.label + "/docs/", "report.pdf", "new");

        const std::error_code error = Move(taken.label + "/docs/", "report.pdf", trashOwner);
        ASSERT_FALSE(error) << error.message();

        EXPECT_EQ(ReadFile(trashOwner.homeTrash + "/" + taken.leftover), "leftover");
        EXPECT_EQ(ReadFile(trashOwner.homeTrash + "/files/report.2.pdf"), "new");
        EXPECT_TRUE(ReadTrashInfo(trashOwner.homeTrash + "/info/report.2.pdf.trashinfo").has_value());
        const std::vector<std::string> files = Names(trashOwner.homeTrash + "/files");
        const std::vector<std::string> infos = Names(trashOwner.homeTrash + "/info");
        // Three entries in all prove that no "report.pdf.trashinfo" was made for the file-only
        // case and that nothing else was added.
        EXPECT_EQ(files.size() + infos.size(), 3u) << "the leftover and the new file with its info file";
    }
}

TEST_F(TrashTest, LongNamesAreCutToKeepTheInfoFileNameWithinNameMax)
{
    // 125 two-byte letters make 250 bytes.
    std::string twoByteLetters; // "é" 125 times
    for (int i = 0; i < 125; ++i)
        twoByteLetters += "\xC3\xA9";
    struct Case {
        std::string label;
        std::string name;
        std::string extension; // kept at the end of the name in the Trash
    };
    // ".trashinfo" is 10 bytes, so a name in the Trash can have at most 245 of the 255 bytes a
    // name may have. The ASCII name is 251 + 4 = 255 bytes and must be cut by at least ten.
    const Case cases[]{
        {"ascii", std::string(251, 'a') + ".txt", ".txt"},
        {"utf-8 with extension", twoByteLetters + ".txt", ".txt"},
        {"utf-8 without extension", twoByteLetters + "\xC3\xA9\xC3\xA9x", ""}, // a character starts at 244
        {"not utf-8", std::string(255, '\xE9'), ""},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.label);
        ASSERT_LE(expected.name.size(), 255u);
        TrashOwner trashOwner = owner;
        // The case's index in `cases` gives each case a Trash of its own.
        trashOwner.homeTrash = PathOf("trash-" + std::to_string(&expected - cases));
        for (const std::string folder : {"first/", "second/"}) {
            MakeFile(folder, expected.name, folder);
            const std::error_code error = Move(folder, expected.name, trashOwner);
            ASSERT_FALSE(error) << error.message();
        }

        const std::vector<std::string> names = Names(trashOwner.homeTrash + "/files");
        ASSERT_EQ(names.size(), 2u);
        for (const std::string& name : names) {
            // The info file's name must itself fit in 255 bytes.
            EXPECT_LE(name.size() + std::strlen(".trashinfo"), 255u);
            EXPECT_TRUE(name.size() >= expected.extension.size() &&
                        name.compare(name.size() - expected.extension.size(), std::string::npos, expected.extension) ==
                            0)
                << name;
            // The cut falls between characters: what is kept of the name is followed by the start of one.
            std::size_t kept = 0;
            // `kept` is the length of the prefix shared with the original name. For a numbered
            // copy it stops where the number starts.
            while (kept < name.size() && kept < expected.name.size() && name[kept] == expected.name[kept])
                ++kept;
            // rfind with position 0 tests whether the label starts with "utf-8". The "not utf-8"
            // case is left out because it has no characters whose bounds could be broken.
            if (expected.label.rfind("utf-8", 0) == 0) {
                // A byte of the form 10xxxxxx continues a UTF-8 character. The byte where the cut
                // name stops must not be one, or the cut split a character.
                EXPECT_NE(static_cast<unsigned char>(expected.name[kept]) & 0xC0, 0x80) << name;
            }
            const auto info = ReadTrashInfo(trashOwner.homeTrash + "/info/" + name + ".trashinfo");
            ASSERT_TRUE(info.has_value()) << name;
            // Path= holds the whole uncut name, encoded, so a restore brings back the original
            // name even though the Trash copy is shorter.
            EXPECT_NE(info->path.find(UriPath(expected.name)), std::string::npos);
        }
    }
}

// ---- A Trash that cannot be used ----

// Qt put the files into the working folder when the Trash was a plain file. Here nothing is written anywhere,
// the file stays, and the error names the folder at fault without reading as "file missing".
TEST_F(TrashTest, BrokenHomeTrashIsRefused)
{
    struct Case {
        std::string label;
        std::function<void(const std::string& base)> make; // base is the case's folder, ending in "/"
        std::string atFault;                               // relative to base
    };
    const Case cases[]{
        {"Trash is a plain file",
         [](const std::string& base) {
             fs::create_directories(base + "share");
             WriteFile(base + "share/Trash", "");
         },
         "share/Trash"},
        {"Trash is a link to a folder",
         [](const std::string& base) {
             fs::create_directories(base + "share");
             fs::create_symlink(base + "elsewhere", base + "share/Trash");
         },
         "share/Trash"},
        {"Trash is a dangling link",
         [](const std::string& base) {
             fs::create_directories(base + "share");
             fs::create_symlink(base + "nowhere", base + "share/Trash");
         },
         "share/Trash"},
        {"Trash's parent is a plain file", [](const std::string& base) { WriteFile(base + "share", ""); }, "share"},
        {"files/ is a plain file",
         [](const std::string& base) {
             fs::create_directories(base + "share/Trash/info");
             WriteFile(base + "share/Trash/files", "");
         },
         "share/Trash/files"},
        {"info/ is a link to a folder",
         [](const std::string& base) {
             fs::create_directories(base + "share/Trash/files");
             fs::create_directory_symlink(base + "elsewhere", base + "share/Trash/info");
         },
         "share/Trash/info"},
        {"info/ is a plain file",
         [](const std::string& base) {
             fs::create_directories(base + "share/Trash/files");
             WriteFile(base + "share/Trash/info", "");
         },
         "share/Trash/info"},
    };
    MakeFile("docs/", "report.txt");
    for (const Case& broken : cases) {
        SCOPED_TRACE(broken.label);
        // Each case builds its broken Trash in its own folder, with an "elsewhere" folder ready as
        // a link target.
        const std::string base = PathOf("case-" + std::to_string(&broken - cases) + "/");
        fs::create_directories(base + "elsewhere");
        broken.make(base);
        TrashOwner trashOwner = owner;
        trashOwner.homeTrash = base + "share/Trash";
        // The snapshot covers the whole tree, including the working folder. A move that fell back
        // to writing there would show up as a change.
        const std::string before = Snapshot(PathOf(""));

        const std::error_code error = Move("docs/", "report.txt", trashOwner);

        // Compares against the TrashError enumerator through the error's category, not only its
        // numeric value.
        EXPECT_EQ(error, TrashError::UnusableFolder) << error.message();
        EXPECT_FALSE(IsMissingFileError(error));
        // The message names the full path of the first entry that is not a usable folder, not the
        // Trash as a whole.
        EXPECT_EQ(error.message(), "the Trash folder is not a usable folder: " + base + broken.atFault);
        EXPECT_EQ(Snapshot(PathOf("")), before);
    }
    EXPECT_EQ(ReadFile(PathOf("docs/report.txt")), "content");
}

// These are globals because FailingOpenAt is a plain function pointer and cannot capture the
// current case.
int failingOpenErrno = 0;
const char* failingOpenName = "";

int FailingOpenAt(int dirFd, const char* path, int flags)
{
    // Only a call whose path is exactly the chosen name fails. Every other openAt goes to the real
    // call.
    if (std::strcmp(path, failingOpenName) == 0) {
        errno = failingOpenErrno;
        return -1;
    }
    return platform::RealSystemCalls().openAt(dirFd, path, flags);
}

// A Trash folder that vanishes or is swapped for a link between its check and its use.
TEST_F(TrashTest, TrashFolderLostAfterItsCheckIsNotReportedAsAMissingFile)
{
    struct Case {
        const char* folder;
        int failure;
    };
    // ENOENT, ENOTDIR and ELOOP stand for a folder that was removed, replaced by a file, or
    // replaced by a link after it was checked.
    const Case cases[]{{"info", ENOENT}, {"info", ENOTDIR}, {"files", ELOOP}, {"Trash", ENOENT}};
    MakeFile("docs/", "report.txt");
    // A copy of the real call table with only openAt replaced.
    platform::SystemCalls calls = platform::RealSystemCalls();
    calls.openAt = &FailingOpenAt;
    for (const Case& lost : cases) {
        SCOPED_TRACE(std::string(lost.folder) + " " + std::strerror(lost.failure));
        failingOpenName = lost.folder;
        failingOpenErrno = lost.failure;
        std::error_code error;
        {
            // The replacement lasts only for the Move call; the checks below run with the real
            // calls.
            const platform::ScopedSystemCalls failing(calls);
            error = Move("docs/", "report.txt");
        }
        EXPECT_EQ(error, TrashError::UnusableFolder) << error.message();
        EXPECT_TRUE(Exists(PathOf("docs/report.txt")));
        // No info file may be left behind when the Trash folder is lost partway through.
        EXPECT_EQ(Names(owner.homeTrash + "/info"), std::vector<std::string>{});
    }
}

// Set only once the simulated removal really happened, so the test can prove the hook fired.
bool entryRemoved = false;

// Stands for another program that removes the file right after it was found.
int RemovingQueryStatus(int dirFd, const char* path, int flags, unsigned int mask, struct statx* buffer)
{
    // The real status query runs first, so the caller sees the file as present. Then the file is
    // removed behind its back, once.
    const int result = platform::RealSystemCalls().queryStatus(dirFd, path, flags, mask, buffer);
    if (!entryRemoved && std::strcmp(path, "report.txt") == 0)
        entryRemoved = ::unlinkat(dirFd, path, 0) == 0;
    return result;
}

// Here ENOENT is the truth the caller needs ("the file is gone"), and the .trashinfo written for it goes too.
TEST_F(TrashTest, FileRemovedDuringTheMoveIsReportedGone)
{
    MakeFile("docs/", "report.txt");
    entryRemoved = false;
    platform::SystemCalls calls = platform::RealSystemCalls();
    calls.queryStatus = &RemovingQueryStatus;
    std::error_code error;
    {
        const platform::ScopedSystemCalls removing(calls);
        error = Move("docs/", "report.txt");
    }
    // Without this the test could pass without the file ever being removed during the move.
    ASSERT_TRUE(entryRemoved);
    // Unlike a lost Trash folder, a lost source file must be reported as "no such file".
    EXPECT_EQ(error, std::errc::no_such_file_or_directory) << error.message();
    EXPECT_EQ(Names(owner.homeTrash + "/info"), std::vector<std::string>{});
    EXPECT_EQ(Names(owner.homeTrash + "/files"), std::vector<std::string>{});
}

TEST_F(TrashTest, ReadOnlyTrashFailsAndLeavesNothingBehind)
{
    struct Case {
        std::string label;
        std::string readOnly; // relative to the case's folder
        bool makeTrash;       // the Trash exists, with files/ and info/
    };
    const Case cases[]{
        {"info/ read-only", "share/Trash/info", true},
        {"Trash read-only", "share/Trash", true},
        {"Trash missing in a read-only folder", "share", false},
    };
    for (const Case& readOnly : cases) {
        SCOPED_TRACE(readOnly.label);
        const std::string base = "case-" + std::to_string(&readOnly - cases) + "/";
        fs::create_directories(PathOf(base + "share"));
        if (readOnly.makeTrash) {
            fs::create_directories(PathOf(base + "share/Trash/files"));
            fs::create_directories(PathOf(base + "share/Trash/info"));
        }
        MakeFile(base + "docs/", "report.txt");
        if (::geteuid() != 0 && readOnly.readOnly == "share/Trash")
            continue; // the bits of the Trash itself don't stop writes into its info/
        // A skip here also skips any remaining cases.
        if (!MakeReadOnly(base + readOnly.readOnly))
            GTEST_SKIP() << "cannot make a folder read-only here";
        TrashOwner trashOwner = owner;
        trashOwner.homeTrash = PathOf(base + "share/Trash");
        const std::string before = Snapshot(PathOf(""));

        const std::error_code error = Move(base + "docs/", "report.txt", trashOwner);

        // A read-only mount gives EROFS to root; permission bits give EACCES to everyone else.
        EXPECT_TRUE(error == std::errc::read_only_file_system || error == std::errc::permission_denied)
            << error.message();
        EXPECT_EQ(ReadFile(PathOf(base + "docs/report.txt")), "content");
        EXPECT_EQ(Snapshot(PathOf("")), before);
    }
}

// Qt left an empty .trashinfo behind when the disk was full.
TEST_F(TrashTest, FullDiskFailsAndLeavesNoEmptyInfoFile)
{
    if (!MountTmpfs("disk", "size=64k"))
        GTEST_SKIP() << "needs root to mount a tmpfs";
    owner.homeTrash = PathOf("disk/Trash");
    fs::create_directories(owner.homeTrash + "/files");
    fs::create_directories(owner.homeTrash + "/info");
    // The file is written before the disk is filled, so it exists with its full content.
    MakeFile("disk/docs/", "report.txt");
    {
        // Writes 4 KiB blocks until one fails. Flushing after each block makes a failed write show
        // on the stream right away, leaving the tmpfs full.
        std::ofstream filler(PathOf("disk/filler"), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()))
            filler.flush();
    }

    const std::error_code error = Move("disk/docs/", "report.txt");

    // Running out of space must be reported as ENOSPC, not as a missing file or an unusable
    // folder.
    EXPECT_EQ(error, std::errc::no_space_on_device) << error.message();
    EXPECT_EQ(ReadFile(PathOf("disk/docs/report.txt")), "content");
    EXPECT_EQ(Names(owner.homeTrash + "/info"), std::vector<std::string>{});
    EXPECT_EQ(Names(owner.homeTrash + "/files"), std::vector<std::string>{});
}

// ---- Other file systems ----

TEST_F(TrashTest, FileOnAnotherFileSystemGoesToItsTopFolderTrash)
{
    const std::string ownTrash = ".Trash-" + uidName;
    const std::string sharedTrash = ".Trash/" + uidName;
    struct Case {
        std::string label;
        std::function<void(const std::string& disk)> make; // disk ends in "/"
        std::string folder;                                // of the file, relative to the disk
        std::string trash;                                 // expected, relative to the disk
        std::vector<std::string> topEntries;               // of the disk afterwards
    };
    // A shared ".Trash" is used, through a "<uid>" subfolder, only if it is a real folder with the
    // sticky bit. That subfolder must be ours and not a link. In every other case the move falls
    // back to ".Trash-<uid>" at the top folder.
    const Case cases[]{
        {"no Trash yet", [](const std::string&) {}, "a/b/", ownTrash, {ownTrash, "a"}},
        {"file at the top folder", [](const std::string&) {}, "", ownTrash, {ownTrash}},
        {"shared .Trash with the sticky bit",
         [](const std::string& disk) {
             fs::create_directory(disk + ".Trash");
             ::chmod((disk + ".Trash").c_str(), 01777);
         },
         "a/b/",
         sharedTrash,
         {".Trash", "a"}},
        {"shared .Trash without the sticky bit",
         [](const std::string& disk) {
             fs::create_directory(disk + ".Trash");
             ::chmod((disk + ".Trash").c_str(), 0777);
         },
         "a/b/",
         ownTrash,
         {".Trash", ownTrash, "a"}},
        {"shared .Trash is a link to a sticky folder",
         [](const std::string& disk) {
             fs::create_directory(disk + "shared");
             ::chmod((disk + "shared").c_str(), 01777);
             fs::create_directory_symlink("shared", disk + ".Trash");
         },
         "a/b/",
         ownTrash,
         {".Trash", ownTrash, "a", "shared"}},
        {"our folder in the shared .Trash is another user's",
         [&](const std::string& disk) {
             fs::create_directories(disk + sharedTrash);
             ::chmod((disk + ".Trash").c_str(), 01777);
             // Gives the folder a uid other than the test's own. This needs root, which the mount
             // before it already required.
             if (::chown((disk + sharedTrash).c_str(), 4242, 4242) != 0)
                 throw std::runtime_error("chown");
         },
         "a/b/",
         ownTrash,
         {".Trash", ownTrash, "a"}},
        {"our folder in the shared .Trash is a link",
         [&](const std::string& disk) {
             fs::create_directories(disk + "mine");
             fs::create_directory(disk + ".Trash");
             ::chmod((disk + ".Trash").c_str(), 01777);
             fs::create_directory_symlink(disk + "mine", disk + sharedTrash);
         },
         "a/b/",
         ownTrash,
         {".Trash", ownTrash, "a", "mine"}},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.label);
        // Each case gets a fresh tmpfs, so folders left by one case cannot steer the next.
        const std::string diskName = "disk-" + std::to_string(&expected - cases) + "/";
        if (!MountTmpfs(diskName))
            GTEST_SKIP() << "needs root to mount a tmpfs";
        const std::string disk = PathOf(diskName);
        expected.make(disk);
        MakeFile(diskName + expected.folder, "report.txt");

        const std::error_code error = Move(diskName + expected.folder, "report.txt");
        ASSERT_FALSE(error) << error.message();

        const std::string trash = disk + expected.trash;
        EXPECT_EQ(ReadFile(trash + "/files/report.txt"), "content");
        // Whichever Trash is chosen, its folder must end up with mode 0700.
        EXPECT_EQ(PermissionsOf(trash), 0700u);
        const auto info = ReadTrashInfo(trash + "/info/report.txt.trashinfo");
        ASSERT_TRUE(info.has_value());
        // Relative to the top folder, so the disk can be restored from wherever it is mounted next time.
        EXPECT_EQ(info->path, expected.folder + "report.txt");
        // The disk's top entries after the move show which Trash folder was created and that
        // nothing else was.
        EXPECT_EQ(Names(disk), expected.topEntries);
        // A file on another file system never causes the home Trash to be created.
        EXPECT_FALSE(Exists(owner.homeTrash));
    }
}

// A bind mount of a folder shares the device of the disk it comes from, even when mounted inside that disk,
// but files cannot be renamed out of it: its own root is its top folder.
TEST_F(TrashTest, TopFolderOfABindMountIsItsOwnRoot)
{
    if (!MountTmpfs("disk"))
        GTEST_SKIP() << "needs root to mount a tmpfs";
    MakeFile("disk/sub/x/", "report.txt");
    // The bind mount sits inside the same tmpfs, so it has the same device as its source.
    if (!Bind("disk/sub", "disk/bound"))
        GTEST_SKIP() << "cannot bind-mount here";

    const std::error_code error = Move("disk/bound/x/", "report.txt");
    ASSERT_FALSE(error) << error.message();

    // The Trash is made at the bind mount's root, which is seen here through its source folder
    // disk/sub. Path= is relative to that root.
    const std::string trash = PathOf("disk/sub/.Trash-" + uidName);
    EXPECT_EQ(ReadFile(trash + "/files/report.txt"), "content");
    const auto info = ReadTrashInfo(trash + "/info/report.txt.trashinfo");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->path, "x/report.txt");
    EXPECT_FALSE(Exists(PathOf("disk/.Trash-" + uidName)));
}

// Never a copy: with no Trash the file can be renamed into, the move fails and the file stays.
TEST_F(TrashTest, NoUsableTrashOnTheFilesDeviceFails)
{
    const std::string ownTrash = ".Trash-" + uidName;
    struct Case {
        std::string label;
        std::function<bool(const std::string& diskName)> make; // false: cannot be set up here
        std::error_condition expected;
    };
    const Case cases[]{
        {".Trash-uid is a link to a folder",
         [&](const std::string& diskName) {
             fs::create_directory(PathOf(diskName + "elsewhere"));
             fs::create_directory_symlink(PathOf(diskName + "elsewhere"), PathOf(diskName + ownTrash));
             return true;
         },
         TrashError::UnusableFolder},
        {".Trash-uid is a plain file",
         [&](const std::string& diskName) {
             WriteFile(PathOf(diskName + ownTrash), "");
             return true;
         },
         TrashError::UnusableFolder},
        {".Trash-uid is another user's",
         [&](const std::string& diskName) {
             fs::create_directory(PathOf(diskName + ownTrash));
             // chown only succeeds for root; otherwise the case skips.
             return ::chown(PathOf(diskName + ownTrash).c_str(), 4242, 4242) == 0;
         },
         TrashError::UnusableFolder},
        {"read-only disk", [&](const std::string& diskName) { return RemountReadOnly(diskName, 0); },
         std::errc::read_only_file_system},
    };
    for (const Case& noTrash : cases) {
        SCOPED_TRACE(noTrash.label);
        const std::string diskName = "disk-" + std::to_string(&noTrash - cases) + "/";
        if (!MountTmpfs(diskName))
            GTEST_SKIP() << "needs root to mount a tmpfs";
        MakeFile(diskName + "docs/", "report.txt");
        // Setup runs after the file is made, so the file already exists when the disk is remounted
        // read-only.
        if (!noTrash.make(diskName))
            GTEST_SKIP() << "cannot set up " << noTrash.label;
        const std::string before = Snapshot(PathOf(""));

        const std::error_code error = Move(diskName + "docs/", "report.txt");

        // Compares an error_code with an error_condition, so the error only needs to be equivalent
        // to the expected one.
        EXPECT_EQ(error, noTrash.expected) << error.message();
        EXPECT_FALSE(IsMissingFileError(error));
        EXPECT_EQ(Snapshot(PathOf("")), before);
    }
}

// The home Trash is on the file's device but behind another mount: a rename cannot cross that, and a copy is
// never made instead.
TEST_F(TrashTest, HomeTrashBehindAnotherMountOfTheSameDeviceFails)
{
    MakeFile("docs/", "report.txt");
    // docs and bound are on the same device but on different mounts, so the home Trash inside the
    // tree is out of reach of a rename from bound/.
    if (!Bind("docs", "bound"))
        GTEST_SKIP() << "cannot bind-mount here";

    const std::error_code error = Move("bound/", "report.txt");

    EXPECT_EQ(error, TrashError::OtherFileSystem) << error.message();
    // The message names the home Trash's files folder, the rename target that could not be
    // reached.
    EXPECT_EQ(error.message(), "the Trash is on another file system than the file: " + owner.homeTrash + "/files");
    EXPECT_EQ(ReadFile(PathOf("docs/report.txt")), "content");
    EXPECT_EQ(Names(owner.homeTrash + "/info"), std::vector<std::string>{});
    EXPECT_EQ(Names(owner.homeTrash + "/files"), std::vector<std::string>{});
}

// ---- Calls that cannot move anything ----

TEST_F(TrashTest, RefusesWhatItCannotMove)
{
    MakeFile("docs/", "report.txt");
    fs::create_directories(PathOf("docs/folder"));
    struct Case {
        std::string folderKey;
        std::string name;
        std::errc expected;
    };
    const std::string key = PathOf("docs/");
    // The name must be one entry of the folder: empty, ".", "..", a name containing "/", and a
    // name with an embedded NUL are all refused. The NUL name is 12 bytes, and C string calls
    // would cut it to the existing "report.txt".
    const Case cases[]{
        {key, "", std::errc::invalid_argument},
        {key, ".", std::errc::invalid_argument},
        {key, "..", std::errc::invalid_argument},
        {key, "sub/report.txt", std::errc::invalid_argument},
        {key, std::string("report.txt\0x", 12), std::errc::invalid_argument},
        {"docs/", "report.txt", std::errc::invalid_argument},        // not absolute
        {PathOf("docs"), "report.txt", std::errc::invalid_argument}, // no trailing "/"
        {key, "missing", std::errc::no_such_file_or_directory},      // the file itself is gone
        {key, "folder", std::errc::is_a_directory},
    };
    // One descriptor serves every case. Cases that give the wrong key therefore show that the key
    // is checked on its own, apart from the descriptor.
    const int folderFd = ::open(key.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.folderKey + " " + refused.name);
        EXPECT_EQ(MoveToTrash(folderFd, refused.folderKey, refused.name, owner), refused.expected);
    }
    ::close(folderFd);
    EXPECT_TRUE(Exists(PathOf("docs/report.txt")));
    // Every refused call, including a missing name and a folder, must fail before any Trash folder
    // is made.
    EXPECT_FALSE(Exists(PathOf("home"))) << "a Trash was made for nothing";
}

// ---- Where the home Trash is ----

class ScopedVariable
{
public:
    // Only the pointer to the name is kept, so it must outlive this object; the tests pass string
    // literals. A null value unsets the variable for the object's lifetime.
    ScopedVariable(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name))
            saved = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable()
    {
        // Puts back the old value, or unsets a variable that was not set before.
        if (saved)
            ::setenv(name, saved->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name;
    std::optional<std::string> saved;
};

TEST(TrashOwnerTest, FindsTheHomeTrashLikeTheDesktopDoes)
{
    struct Case {
        const char* dataHome;
        const char* home;
        std::string expected; // empty: the user database's home folder + "/.local/share/Trash"
    };
    // XDG_DATA_HOME is used only when it is absolute, with any trailing "/" dropped. Otherwise
    // HOME plus "/.local/share/Trash" is used, again without a doubled "/". When HOME is unset or
    // empty, the home folder comes from the user database.
    const Case cases[]{
        {"/data", "/home/ann", "/data/Trash"},
        {"/data/", "/home/ann", "/data/Trash"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/Trash"},
        {"", "/home/ann/", "/home/ann/.local/share/Trash"},
        {nullptr, "/home/ann", "/home/ann/.local/share/Trash"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const Case& environment : cases) {
        SCOPED_TRACE(std::string(environment.dataHome ? environment.dataHome : "(unset)") + " " +
                     (environment.home ? environment.home : "(unset)"));
        // Both variables are set before FromEnvironment runs and are restored when the loop
        // iteration ends.
        const ScopedVariable dataHome("XDG_DATA_HOME", environment.dataHome);
        const ScopedVariable home("HOME", environment.home);
        const TrashOwner owner = TrashOwner::FromEnvironment();
        if (environment.expected.empty()) {
            const passwd* user = ::getpwuid(::getuid());
            ASSERT_NE(user, nullptr);
            EXPECT_EQ(owner.homeTrash, std::string(user->pw_dir) + "/.local/share/Trash");
        } else {
            EXPECT_EQ(owner.homeTrash, environment.expected);
        }
        // Whatever the environment, the uid is the process's real user id.
        EXPECT_EQ(owner.uid, ::getuid());
    }
}

} // namespace
