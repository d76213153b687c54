/*
 * Reads file status through statx relative to a folder descriptor and converts it into FileStatus,
 * with times as FileTime values and as full-resolution instants. QueryFileStatus builds the flags
 * and mask from StatusQueryFlags and StatusQueryMask, calls statx through CurrentSystemCalls, and
 * fills the status only on success; GetFileStatus wraps it for plain paths. FileFingerprint folds
 * a FileStatus's identity and time fields into 32 bits.
 */
#include "platform/FileStatus.h"

#include "platform/SystemCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#ifndef STATX_ATTR_MOUNT_ROOT
// Used only where the system headers lack the flag.
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

namespace platform
{

namespace
{

FileTime FromTimestamp(const struct statx_timestamp& timestamp)
{
    return FileTimeFromUnix(timestamp.tv_sec, timestamp.tv_nsec);
}

Instant ExactInstant(const struct statx_timestamp& timestamp)
{
    // The remainder keeps nanoseconds below one second even if a larger value comes back.
    return Instant{timestamp.tv_sec, timestamp.tv_nsec % 1'000'000'000u};
}

// splitmix64's finaliser: every input bit reaches every output bit.
std::uint64_t Mix(std::uint64_t value)
{
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ULL;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebULL;
    value ^= value >> 31;
    return value;
}

FileType TypeOf(std::uint16_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return FileType::Regular;
    case S_IFDIR:
        return FileType::Directory;
    case S_IFLNK:
        return FileType::Symlink;
    default:
        return FileType::Other;
    }
}

} // namespace

int StatusQueryFlags(FollowLinks follow)
{
    // Only FollowLinks::No adds AT_SYMLINK_NOFOLLOW, so that a link then describes itself.
    return AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT | (follow == FollowLinks::No ? AT_SYMLINK_NOFOLLOW : 0);
}

unsigned int StatusQueryMask()
{
    return STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_INO | STATX_ATIME | STATX_MTIME | STATX_BTIME;
}

FileStatus FileStatusFromStatx(const struct statx& buffer)
{
    FileStatus status;
    status.type = TypeOf(buffer.stx_mode);
    status.size = buffer.stx_size;
    // Times the kernel did not fill in, as stx_mask reports, come out as 0.
    status.accessed = (buffer.stx_mask & STATX_ATIME) != 0 ? FromTimestamp(buffer.stx_atime) : 0;
    const bool hasModified = (buffer.stx_mask & STATX_MTIME) != 0;
    status.modified = hasModified ? FromTimestamp(buffer.stx_mtime) : 0;
    status.modifiedAt = hasModified ? ExactInstant(buffer.stx_mtime) : InstantFromFileTime(0);
    status.hasBirthTime = (buffer.stx_mask & STATX_BTIME) != 0;
    // Without a birth time, both created values take the modification time, a zero one included.
    status.created = status.hasBirthTime ? FromTimestamp(buffer.stx_btime) : status.modified;
    status.createdAt = status.hasBirthTime ? ExactInstant(buffer.stx_btime) : status.modifiedAt;
    status.device = makedev(buffer.stx_dev_major, buffer.stx_dev_minor);
    status.inode = buffer.stx_ino;
    // The mount-root bit counts only when stx_attributes_mask says the kernel reports it;
    // otherwise mountRoot stays false.
    status.mountRoot = (buffer.stx_attributes_mask & buffer.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return status;
}

std::uint32_t FileFingerprint(const FileStatus& status)
{
    std::uint64_t digest = 0x6a09e667f3bcc909ULL;
    // Each part is xored into the running digest, mixed and offset by a constant, so the order of
    // the parts changes the result.
    for (const std::uint64_t part :
         {status.device, status.inode, status.size, static_cast<std::uint64_t>(status.modifiedAt.seconds),
          std::uint64_t{status.modifiedAt.nanoseconds}, static_cast<std::uint64_t>(status.createdAt.seconds),
          std::uint64_t{status.createdAt.nanoseconds}})
        digest = Mix(digest ^ part) + 0x9e3779b97f4a7c15ULL;
    // The two 32-bit halves are xored together to fold 64 bits into 32.
    return static_cast<std::uint32_t>(digest ^ (digest >> 32));
}

std::error_code QueryFileStatus(int dirFd, const char* path, FollowLinks follow, FileStatus& status)
{
    struct statx buffer {
    };
    // An empty path adds AT_EMPTY_PATH, so the query describes what dirFd itself is open as.
    const int flags = StatusQueryFlags(follow) | (*path == '\0' ? AT_EMPTY_PATH : 0);
    if (CurrentSystemCalls().queryStatus(dirFd, path, flags, StatusQueryMask(), &buffer) != 0)
        return std::error_code(errno, std::generic_category());
    // `status` is written only after a successful query.
    status = FileStatusFromStatx(buffer);
    return {};
}

std::optional<FileStatus> GetFileStatus(const std::string& path, FollowLinks follow, std::error_code& error)
{
    FileStatus status;
    // statx("") would name the working folder only with AT_EMPTY_PATH; an empty path names no file.
    error = path.empty() ? std::make_error_code(std::errc::no_such_file_or_directory)
                         : QueryFileStatus(AT_FDCWD, path.c_str(), follow, status);
    if (error)
        return std::nullopt;
    return status;
}

} // namespace platform
