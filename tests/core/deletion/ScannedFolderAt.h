#pragma once

// Folders as a scan would have recorded them, read off the disk at the moment of the call.

#include "platform/FileRemover.h"
#include "platform/FileStatus.h"

#include <unistd.h>

#include <string>
#include <utility>

namespace deletion_test
{

// Read through a descriptor, so that folders deeper than PATH_MAX have one too; {0, 0} when it cannot be opened.
inline platform::FolderIdentity FolderIdentityOf(const std::string& path)
{
    std::error_code error;
    const int fd = platform::OpenFolderForCalls(path, error);
    if (fd < 0)
        return {};
    platform::FileStatus status;
    const bool known = !platform::QueryFileStatus(fd, "", platform::FollowLinks::No, status);
    ::close(fd);
    return known ? platform::FolderIdentity{status.device, status.inode} : platform::FolderIdentity{};
}

// The folder `key` as scanned from `root` (by default "/", so no link at all is followed on the way).
class ScannedAt
{
public:
    explicit ScannedAt(std::string key, std::string root = "/") : key(std::move(key)), root(std::move(root))
    {
        folder.key = this->key;
        folder.rootPath = this->root;
        folder.folder = FolderIdentityOf(this->key);
        folder.root = FolderIdentityOf(this->root);
    }
    ScannedAt(const ScannedAt&) = delete;
    ScannedAt& operator=(const ScannedAt&) = delete;
    operator const platform::ScannedFolder&() const { return folder; }

private:
    std::string key;
    std::string root;
    platform::ScannedFolder folder;
};

} // namespace deletion_test
