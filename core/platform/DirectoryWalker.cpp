#include "platform/DirectoryWalker.h"

#include "platform/SystemCalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

namespace platform
{

namespace
{

// O_NOFOLLOW: a folder swapped for a link between listing and opening is not followed.
constexpr int FolderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::size_t ListingBufferSize = 64 * 1024;

void CloseDescriptor(int fd)
{
    // Not retried on EINTR: the descriptor is released either way.
    if (fd >= 0)
        ::close(fd);
}

std::error_code LastError()
{
    return std::error_code(errno, std::generic_category());
}

// The entry went away (or its path no longer leads to it) since the folder was listed.
bool IsGone(const std::error_code& error)
{
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// Also passed over where a folder is expected: a folder swapped for a link since it was listed.
bool IsGoneOrSwapped(const std::error_code& error)
{
    return IsGone(error) || error == std::errc::too_many_symbolic_link_levels;
}

struct OpenFolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool mountRoot = false;
};

std::error_code IdentifyOpenFolder(int fd, OpenFolderIdentity& identity)
{
    FileStatus status;
    if (const std::error_code error = QueryFileStatus(fd, "", FollowLinks::No, status))
        return error;
    identity.device = status.device;
    identity.inode = status.inode;
    identity.mountRoot = status.mountRoot;
    return {};
}

} // namespace

DirectoryWalker::DirectoryWalker(std::size_t maxOpenFolders, OpenFolderBudget* budget)
    : maxOpenFolders(std::max<std::size_t>(maxOpenFolders, 2)),
      budget(budget != nullptr ? *budget : ProcessOpenFolderBudget()), buffer(ListingBufferSize)
{
}

DirectoryWalker::~DirectoryWalker()
{
    CloseAll();
    ReturnDescriptors();
}

void DirectoryWalker::ReturnDescriptors()
{
    budget.Release(descriptorsHeld);
    descriptorsHeld = 0;
}

void DirectoryWalker::KeepOpenLevelsWithinBudget()
{
    // Two descriptors stay free for the moments when an ancestor is reopened while the deepest folder is open.
    const std::size_t allowed = std::min(maxOpenFolders, descriptorsHeld - 2);
    if (OpenLevelCount() <= allowed)
        return;
    if (allowed < maxOpenFolders && budget.TryAcquireOne()) {
        ++descriptorsHeld;
        return;
    }
    // Keep the root and the deepest folders open; the ones between are reopened on the way back up.
    CloseDescriptor(levels[firstOpenLevel].fd);
    levels[firstOpenLevel].fd = -1;
    ++firstOpenLevel;
}

void DirectoryWalker::CloseAll()
{
    for (Level& level : levels)
        CloseDescriptor(level.fd);
    levels.clear();
    firstOpenLevel = 1;
}

std::error_code DirectoryWalker::PushLevel(int fd, std::uint64_t device, std::uint64_t inode)
{
    Level level;
    level.fd = fd;
    level.keyLength = folderKey.size();
    level.device = device;
    level.inode = inode;
    level.listingNumber = ++listingsStarted;
    const std::error_code listError = ReadListing(fd, level.listing);
    levels.push_back(std::move(level));
    return listError;
}

std::error_code DirectoryWalker::ReadListing(int fd, std::string& listing)
{
    const SystemCalls& calls = CurrentSystemCalls();
    for (;;) {
        const long length = calls.readEntries(fd, buffer.data(), buffer.size());
        if (length < 0)
            return LastError();
        if (length == 0)
            return {};
        for (long offset = 0; offset < length;) {
            const char* record = buffer.data() + offset;
            unsigned short recordLength = 0;
            std::memcpy(&recordLength, record + offsetof(struct dirent64, d_reclen), sizeof recordLength);
            if (recordLength == 0)
                return std::make_error_code(std::errc::io_error);
            const unsigned char type = static_cast<unsigned char>(record[offsetof(struct dirent64, d_type)]);
            const char* name = record + offsetof(struct dirent64, d_name);
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
                listing.push_back(static_cast<char>(type));
                listing.append(name);
                listing.push_back('\0');
            }
            offset += recordLength;
        }
    }
}

void DirectoryWalker::ClassifyEntry(int dirFd, unsigned char type, const char* name, WalkEntry& entry,
                                    FileStatus& status)
{
    entry.kind = EntryKind::PassedOver;
    if (type != DT_REG && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
        return; // FIFOs, sockets and devices: not even queried

    std::error_code error;
    bool isLink = type == DT_LNK;
    if (!isLink) {
        error = QueryFileStatus(dirFd, name, FollowLinks::No, status);
        if (error) {
            if (!IsGone(error)) {
                entry.kind = EntryKind::Failed;
                entry.error = error;
            }
            return;
        }
        isLink = status.type == FileType::Symlink;
    }
    if (isLink) {
        // A link stands for its target; a broken or looping link, or one whose target cannot be reached, is
        // passed over like a vanished file.
        if (QueryFileStatus(dirFd, name, FollowLinks::Yes, status))
            return;
        if (status.type == FileType::Regular) {
            entry.kind = EntryKind::RegularFile;
            entry.status = &status;
            entry.isLink = true;
        }
        return;
    }
    if (status.type == FileType::Regular) {
        entry.kind = EntryKind::RegularFile;
        entry.status = &status;
    } else if (status.type == FileType::Directory && status.device == rootDevice && !status.mountRoot) {
        entry.kind = EntryKind::Directory;
        entry.status = &status;
    }
}

bool DirectoryWalker::EnterFolder(std::string_view name, const FileStatus& status, WalkVisitor& visitor)
{
    const std::size_t parentKeyLength = folderKey.size();
    folderKey.append(name);
    folderKey.push_back('/');
    const std::string childName(name);

    const int fd = CurrentSystemCalls().openAt(levels.back().fd, childName.c_str(), FolderOpenFlags);
    if (fd < 0) {
        const std::error_code error = LastError();
        // Gone, or swapped for a link since it was listed: passed over like any vanished entry.
        const bool goOn = IsGoneOrSwapped(error) ? true : visitor.OnUnreadableFolder(folderKey, error);
        folderKey.resize(parentKeyLength);
        return goOn;
    }

    OpenFolderIdentity identity;
    if (const std::error_code error = IdentifyOpenFolder(fd, identity)) {
        CloseDescriptor(fd);
        const bool goOn = visitor.OnUnreadableFolder(folderKey, error);
        folderKey.resize(parentKeyLength);
        return goOn;
    }
    if (identity.device != rootDevice || identity.inode != status.inode || identity.mountRoot) {
        // Something was mounted on it, or it was replaced, since it was listed.
        CloseDescriptor(fd);
        folderKey.resize(parentKeyLength);
        return true;
    }

    const std::error_code listError = PushLevel(fd, identity.device, identity.inode);
    KeepOpenLevelsWithinBudget();

    // What could be listed before the failure is still walked. A folder removed while it was being listed
    // reads as "no such file": it is gone, not unreadable.
    return listError && !IsGone(listError) ? visitor.OnUnreadableFolder(folderKey, listError) : true;
}

std::error_code DirectoryWalker::ReopenLevel(std::size_t index, int childFd)
{
    const SystemCalls& calls = CurrentSystemCalls();
    Level& target = levels[index];
    auto isTarget = [&target](int fd) {
        OpenFolderIdentity identity;
        return !IdentifyOpenFolder(fd, identity) && identity.device == target.device && identity.inode == target.inode;
    };

    int fd = childFd >= 0 ? calls.openAt(childFd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (fd >= 0 && !isTarget(fd)) {
        CloseDescriptor(fd);
        fd = -1;
    }
    // Replaced by another folder since it was entered: what it held is gone as well.
    std::error_code error = std::make_error_code(std::errc::no_such_file_or_directory);
    if (fd < 0) {
        // The child was moved elsewhere: come down from the root one name at a time instead, each step
        // short enough for any path length.
        int current = levels[0].fd;
        for (std::size_t i = 1; i <= index && current >= 0; ++i) {
            const std::size_t start = levels[i - 1].keyLength;
            const std::string name = folderKey.substr(start, levels[i].keyLength - start - 1);
            const int next = calls.openAt(current, name.c_str(), FolderOpenFlags);
            if (next < 0)
                error = LastError();
            if (current != levels[0].fd)
                CloseDescriptor(current);
            current = next;
        }
        if (current >= 0 && isTarget(current)) {
            fd = current;
        } else if (current >= 0) {
            CloseDescriptor(current);
        }
    }
    target.fd = fd;
    return fd >= 0 ? std::error_code() : error;
}

bool DirectoryWalker::TakeLeastDescriptors(WalkVisitor& visitor)
{
    if (!budget.Acquire(LeastDescriptors, [&visitor] { return visitor.StopRequested(); }))
        return false;
    descriptorsHeld = std::min(LeastDescriptors, budget.Capacity());
    return true;
}

WalkOutcome DirectoryWalker::Walk(const std::string& rootPath, WalkVisitor& visitor)
{
    CloseAll();
    WalkOutcome outcome;
    if (rootPath.empty()) {
        outcome.result = WalkResult::RootFailed;
        outcome.rootError = std::make_error_code(std::errc::no_such_file_or_directory);
        return outcome;
    }
    folderKey = rootPath;
    if (folderKey.back() != '/')
        folderKey.push_back('/');

    if (!TakeLeastDescriptors(visitor)) {
        outcome.result = WalkResult::Stopped;
        return outcome;
    }

    // The root itself may be reached through a link: the user named it.
    const int rootFd = CurrentSystemCalls().openAt(AT_FDCWD, folderKey.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    OpenFolderIdentity rootIdentity;
    std::error_code rootError = rootFd < 0 ? LastError() : IdentifyOpenFolder(rootFd, rootIdentity);
    if (rootError) {
        CloseDescriptor(rootFd);
        ReturnDescriptors();
        outcome.result = WalkResult::RootFailed;
        outcome.rootError = rootError;
        return outcome;
    }
    rootDevice = rootIdentity.device;
    visitor.OnRootOpened(rootIdentity.device, rootIdentity.inode);

    const std::error_code listError = PushLevel(rootFd, rootIdentity.device, rootIdentity.inode);
    const bool goOn = !listError || IsGone(listError) || visitor.OnUnreadableFolder(folderKey, listError);
    if (!WalkLevels(goOn, visitor))
        outcome.result = WalkResult::Stopped;
    CloseAll();
    ReturnDescriptors();
    return outcome;
}

WalkOutcome DirectoryWalker::WalkSubfolder(const std::string& subfolderKey, std::uint64_t device, std::uint64_t inode,
                                           WalkVisitor& visitor)
{
    CloseAll();
    WalkOutcome outcome;
    folderKey = subfolderKey;
    rootDevice = device;
    if (!TakeLeastDescriptors(visitor)) {
        outcome.result = WalkResult::Stopped;
        return outcome;
    }

    // The same checks as for a folder entered from its parent, only by path.
    bool goOn = true;
    const int fd = CurrentSystemCalls().openAt(AT_FDCWD, folderKey.c_str(), FolderOpenFlags);
    OpenFolderIdentity identity;
    const std::error_code openError = fd < 0 ? LastError() : IdentifyOpenFolder(fd, identity);
    if (openError) {
        CloseDescriptor(fd);
        if (fd >= 0 || !IsGoneOrSwapped(openError))
            goOn = visitor.OnUnreadableFolder(folderKey, openError);
    } else if (identity.device != device || identity.inode != inode || identity.mountRoot) {
        CloseDescriptor(fd);
    } else {
        const std::error_code listError = PushLevel(fd, identity.device, identity.inode);
        goOn = listError && !IsGone(listError) ? visitor.OnUnreadableFolder(folderKey, listError) : true;
        goOn = WalkLevels(goOn, visitor);
    }
    if (!goOn)
        outcome.result = WalkResult::Stopped;
    CloseAll();
    ReturnDescriptors();
    return outcome;
}

bool DirectoryWalker::WalkLevels(bool goOn, WalkVisitor& visitor)
{
    while (goOn && !levels.empty()) {
        const std::size_t top = levels.size() - 1;
        Level& level = levels[top];
        if (level.cursor >= level.listing.size()) {
            if (top > 0 && top - 1 >= 1 && top - 1 < firstOpenLevel) {
                const std::error_code reopenError = ReopenLevel(top - 1, level.fd);
                if (reopenError) {
                    // Its remaining entries cannot be reached any more. Only a folder that is still there but
                    // could not be opened is worth a report; one that was removed or replaced is simply gone.
                    levels[top - 1].cursor = levels[top - 1].listing.size();
                    if (!IsGoneOrSwapped(reopenError))
                        goOn = visitor.OnUnreadableFolder(
                            std::string_view(folderKey).substr(0, levels[top - 1].keyLength), reopenError);
                }
                firstOpenLevel = top - 1;
            }
            CloseDescriptor(levels[top].fd);
            levels.pop_back();
            if (!levels.empty())
                folderKey.resize(levels.back().keyLength);
            continue;
        }

        const unsigned char type = static_cast<unsigned char>(level.listing[level.cursor]);
        const char* name = level.listing.data() + level.cursor + 1;
        const std::size_t nameLength = std::strlen(name);
        level.cursor += nameLength + 2;

        FileStatus status;
        WalkEntry entry;
        entry.folderKey = folderKey;
        entry.name = std::string_view(name, nameLength);
        entry.folderDevice = level.device;
        entry.folderInode = level.inode;
        entry.folderListing = level.listingNumber;
        ClassifyEntry(level.fd, type, name, entry, status);
        goOn = visitor.OnEntry(entry);
        if (goOn && entry.kind == EntryKind::Directory && visitor.ShouldEnter(entry))
            goOn = EnterFolder(entry.name, status, visitor);
    }

    return goOn;
}

} // namespace platform
