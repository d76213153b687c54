#pragma once

#include "platform/FileStatus.h"
#include "platform/OpenFolderBudget.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform
{

enum class EntryKind : std::uint8_t {
    RegularFile, // a regular file, or a link to one (status then describes the target)
    Directory,   // a folder that the walk enters right after this entry
    PassedOver,  // links to folders, broken links, mount points, FIFOs, sockets, devices, vanished entries
    Failed,      // the status query failed for another reason than the entry being gone
};

struct WalkEntry {
    std::string_view folderKey; // the parent folder with one trailing "/" ("/" for entries of "/")
    std::string_view name;      // the bytes the file system gives, unconverted
    EntryKind kind = EntryKind::PassedOver;
    const FileStatus* status = nullptr; // for RegularFile and Directory
    std::error_code error;              // for Failed
    bool isLink = false;                // a RegularFile reached through a symbolic link
    // The folder being listed, as opened by the walk.
    std::uint64_t folderDevice = 0;
    std::uint64_t folderInode = 0;
    // The same for every entry of one listing by one walker and different for any other listing it walks, so a
    // visitor can tell that an entry comes from another folder than the one before without comparing paths.
    std::uint64_t folderListing = 0;
};

// Receives the walk's entries on the walking thread. Returning false from either function ends the walk.
class WalkVisitor
{
public:
    virtual ~WalkVisitor() = default;
    virtual bool OnEntry(const WalkEntry& entry) = 0;
    // A folder that could not be opened or listed; the walk goes on with its next sibling.
    virtual bool OnUnreadableFolder(std::string_view folderKey, std::error_code error) = 0;
    // The root is open: its device and inode, before any of its entries.
    virtual void OnRootOpened(std::uint64_t device, std::uint64_t inode)
    {
        (void)device;
        (void)inode;
    }
    // Asked while the walk waits for descriptors that other walkers hold; true ends the walk (Stopped).
    virtual bool StopRequested() { return false; }
    // Asked for each Directory entry after OnEntry accepted it; false passes over the folder.
    virtual bool ShouldEnter(const WalkEntry& entry)
    {
        (void)entry;
        return true;
    }
};

enum class WalkResult : std::uint8_t { Completed, Stopped, RootFailed };

struct WalkOutcome {
    WalkResult result = WalkResult::Completed;
    std::error_code rootError; // for RootFailed
};

// Depth-first walk of a folder tree that stays on the root's file system and never follows links to folders.
// Each folder is listed whole before its entries are reported, and a subfolder is entered right after its own
// entry. Every call is relative to an open folder, so neither the depth of a tree nor the length of its paths
// is limited by PATH_MAX or the C++ stack; at most `maxOpenFolders` folders are held open at once (ancestors
// beyond that are reopened through "..", checked by device and inode, when the walk climbs back to them), and
// never more than the walker can take from the budget it shares with every other walker. Folders that vanish
// while they are walked (before they are opened, while they are listed, before the walk climbs back to them)
// are passed over like any vanished entry. Each regular file costs one statx. Special files are never opened.
class DirectoryWalker
{
public:
    static constexpr std::size_t DefaultMaxOpenFolders = 64;

    // The root, the deepest folder, and two while an ancestor is reopened from the root down.
    static constexpr std::size_t LeastDescriptors = 4;

    // `budget` defaults to the process's one.
    explicit DirectoryWalker(std::size_t maxOpenFolders = DefaultMaxOpenFolders, OpenFolderBudget* budget = nullptr);
    ~DirectoryWalker();
    DirectoryWalker(const DirectoryWalker&) = delete;
    DirectoryWalker& operator=(const DirectoryWalker&) = delete;

    // `rootPath` is a folder, with or without its trailing "/" (links to it are followed).
    WalkOutcome Walk(const std::string& rootPath, WalkVisitor& visitor);

    // Walks one folder of a larger walk that another walker listed and handed over: `folderKey` (with its
    // trailing "/") must still lead, without a link at its end, to the folder `inode` on `device`, the device the
    // larger walk stays on. Reported like a folder this walker entered itself: one that vanished or was replaced
    // since it was listed is passed over, one that cannot be opened or listed goes to OnUnreadableFolder, and
    // OnRootOpened is not called. The path must be shorter than PATH_MAX.
    WalkOutcome WalkSubfolder(const std::string& folderKey, std::uint64_t device, std::uint64_t inode,
                              WalkVisitor& visitor);

private:
    struct Level {
        int fd = -1;         // -1 while closed to keep descriptors bounded
        std::string listing; // per entry: the d_type byte, the name, a NUL
        std::size_t cursor = 0;
        std::size_t keyLength = 0; // length of folderKey while this level is being listed
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t listingNumber = 0; // WalkEntry::folderListing
    };

    // Lists the open folder fd (folderKey names it) as the new deepest level; the listing's error, if any.
    std::error_code PushLevel(int fd, std::uint64_t device, std::uint64_t inode);
    std::error_code ReadListing(int fd, std::string& listing);
    void ClassifyEntry(int dirFd, unsigned char type, const char* name, WalkEntry& entry, FileStatus& status);
    bool EnterFolder(std::string_view name, const FileStatus& status, WalkVisitor& visitor);
    std::error_code ReopenLevel(std::size_t index, int childFd);
    // Takes the descriptors a walk cannot do without; false when the walk was stopped while waiting.
    bool TakeLeastDescriptors(WalkVisitor& visitor);
    // Walks the levels pushed so far down to the last one; false when the visitor ended the walk.
    bool WalkLevels(bool goOn, WalkVisitor& visitor);
    // Makes room for one more open level: takes another descriptor from the budget when it has one and the
    // walker's own cap allows, else closes the shallowest open folder below the root.
    void KeepOpenLevelsWithinBudget();
    std::size_t OpenLevelCount() const { return levels.size() - firstOpenLevel + 1; }
    void CloseAll();
    void ReturnDescriptors();

    std::size_t maxOpenFolders;
    OpenFolderBudget& budget;
    std::size_t descriptorsHeld = 0;
    std::vector<Level> levels;
    std::size_t firstOpenLevel = 1; // levels 1 .. firstOpenLevel-1 are closed; level 0 (the root) stays open
    std::string folderKey;
    std::uint64_t rootDevice = 0;
    std::uint64_t listingsStarted = 0; // never reset, so listings stay told apart across walks
    std::vector<char> buffer;
};

} // namespace platform
