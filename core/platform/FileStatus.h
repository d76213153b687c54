#pragma once

#include "platform/FileTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

struct statx;

namespace platform
{

enum class FileType : std::uint8_t { Regular, Directory, Symlink, Other };
enum class FollowLinks : std::uint8_t { No, Yes };

// What the scan saw of a folder: its device and inode. {0, 0} where nothing was recorded.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool Known() const { return device != 0 || inode != 0; }
    friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

struct FileStatus {
    FileType type = FileType::Other;
    std::uint64_t size = 0;
    // Birth time; the last-write time stands in where the file system keeps none.
    FileTime created = 0;
    FileTime accessed = 0;
    FileTime modified = 0;
    // The same two times at full resolution, for elections and fingerprints.
    Instant createdAt;
    Instant modifiedAt;
    bool hasBirthTime = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // The root of a mount: another file system, or a bind mount of a folder of the same one (which shares the
    // device number, so only this tells it apart).
    bool mountRoot = false;
};

// The statx flags every query uses: don't make network file systems fetch fresh attributes, and don't mount
// an automount point just because a walk passed by it.
int StatusQueryFlags(FollowLinks follow);
// Everything FileStatus holds.
unsigned int StatusQueryMask();

FileStatus FileStatusFromStatx(const struct statx& buffer);

// A 32-bit digest of what tells one file from another at the same path: device, inode, size, and the
// modification and birth times at full resolution. A file replaced since it was seen (a new inode, or the same
// inode number reused) or rewritten in place almost surely digests differently; by chance the same in about one
// case of four billion.
std::uint32_t FileFingerprint(const FileStatus& status);

// Status of `path` relative to the folder open as `dirFd` (AT_FDCWD for the working folder); an empty `path`
// describes what `dirFd` itself is open as. Returns the failure of the query, leaving `status` as it was.
std::error_code QueryFileStatus(int dirFd, const char* path, FollowLinks follow, FileStatus& status);

// Status of `path`; nullopt with `error` set when the query fails.
std::optional<FileStatus> GetFileStatus(const std::string& path, FollowLinks follow, std::error_code& error);

} // namespace platform
