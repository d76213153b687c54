#pragma once

#include "platform/FileStatus.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <unordered_map>

namespace platform
{

// Failures of a deletion that no errno value describes.
enum class RemovalError {
    FolderChanged = 1, // the folder's path no longer leads to the folder the scan saw
    FileChanged,       // the file at the path is not the file the scan saw
    FolderNotRecorded, // the scan kept no identity for the folder, so it cannot be recognised
};
const std::error_category& RemovalCategory();
std::error_code make_error_code(RemovalError error);

} // namespace platform

template <> struct std::is_error_code_enum<platform::RemovalError> : std::true_type {
};

namespace platform
{

// A folder as a scan recorded it, for a deletion to find again.
struct ScannedFolder {
    std::string_view key; // the folder's path with one trailing "/", exactly the bytes of the index
    // The root the scan started at, a prefix of `key` ending in "/"; "" when none was recorded. The root is
    // reached as the user named it (links followed); below it, no link is followed.
    std::string_view rootPath;
    FolderIdentity root;   // {0, 0} when not recorded
    FolderIdentity folder; // what the scan saw at `key`
};

// Opens the folder for use as the base of *at calls (O_PATH), making sure it is the very folder the scan saw: the
// root, reached as named, must still be the scanned root, and the rest of the path is resolved below it without
// following any link or crossing into another mount, down to a folder of the recorded device and inode. Returns
// the descriptor, or -1 with `error` set (RemovalError::FolderChanged when something else is there now; ENOENT
// or ENOTDIR when the folder is gone). The caller closes it.
int OpenScannedFolder(const ScannedFolder& folder, std::error_code& error);

// How the deletion engine reaches the disk. A file is named by its scanned folder and its name, both exactly the
// bytes of the index. Folders opened during a run are kept until EndRun, so that a status query and the removal
// that follows it act in the same folder, and no folder outlives the run it was checked for. Tests put a
// replacement in front of the real one to make any query or removal fail.
class FileRemover
{
public:
    virtual ~FileRemover() = default;
    // Status of the entry `name` of the folder; with FollowLinks::Yes a symbolic link answers for its target.
    virtual std::error_code Probe(const ScannedFolder& folder, std::string_view name, FollowLinks follow,
                                  FileStatus& status) = 0;
    // Removes the entry `name` itself: a symbolic link is removed, never its target. Folders are refused.
    virtual std::error_code Remove(const ScannedFolder& folder, std::string_view name) = 0;
    // Forgets every folder opened since the last call: the next run checks each folder anew.
    virtual void EndRun() {}
    // The start of the line written for each file this remover took away.
    virtual std::string_view RemovedLinePrefix() const { return "Deleting file: "; }
};

// The real removal: every call is relative to a folder opened by OpenScannedFolder (statx / unlinkat), and no
// path is ever cut short. Nothing goes through a shell. One thread at a time.
class SystemFileRemover : public FileRemover
{
public:
    static constexpr std::size_t MaxOpenFolders = 256;

    SystemFileRemover() = default;
    ~SystemFileRemover() override;
    SystemFileRemover(const SystemFileRemover&) = delete;
    SystemFileRemover& operator=(const SystemFileRemover&) = delete;

    std::error_code Probe(const ScannedFolder& folder, std::string_view name, FollowLinks follow,
                          FileStatus& status) override;
    std::error_code Remove(const ScannedFolder& folder, std::string_view name) override;
    void EndRun() override { CloseAll(); }

protected:
    // Takes the entry `name` (a plain file name) of the open folder `folderFd` away.
    virtual std::error_code RemoveEntry(int folderFd, const ScannedFolder& folder, const char* name);

private:
    // An open descriptor of the folder, or -1 with `error` set.
    int OpenFolder(const ScannedFolder& folder, std::error_code& error);
    // The folder of the file `name`, with the name refused unless it is a plain file name and, once the folder
    // is open, copied into nameBuffer for the call that follows; -1 and `error` on failure.
    int OpenFolderOfFile(const ScannedFolder& folder, std::string_view name, std::error_code& error);

    void CloseAll();

    // Folder key -> open descriptor. When it is full it is emptied at once: cheaper than tracking use, and a
    // run that visits more folders than it holds opens them again either way.
    std::unordered_map<std::string, int> openFolders;
    std::string lookupKey;
    std::string nameBuffer;
};

// Opens the folder `folderKey` (absolute, or relative to the working folder) for use as the base of *at calls,
// following links as the path names them. Keys of PATH_MAX bytes or more are opened component by component.
// Returns the descriptor, or -1 with `error` set. The caller closes it.
int OpenFolderForCalls(std::string_view folderKey, std::error_code& error);

// Whether `name` can name a file inside a folder: not empty, not "." or "..", no "/" and no NUL byte.
bool IsPlainFileName(std::string_view name);

} // namespace platform
