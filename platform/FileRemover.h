#pragma once

#include "platform/FileStatus.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace platform
{

// How the deletion engine reaches the disk: a file is named by its folder key (the folder with one trailing "/")
// and its name, both exactly the bytes of the index. Tests put a replacement in front of the real one to make
// any query or removal fail.
class FileRemover
{
public:
    virtual ~FileRemover() = default;
    // Status of the file, symbolic links followed (so a link answers with its target's device and inode).
    virtual std::error_code Probe(std::string_view folderKey, std::string_view name, FileStatus& status) = 0;
    // Removes the directory entry itself; a symbolic link is removed, never its target. Folders are refused.
    virtual std::error_code Remove(std::string_view folderKey, std::string_view name) = 0;
    // The start of the line written for each file this remover took away.
    virtual std::string_view RemovedLinePrefix() const { return "Deleting file: "; }
};

// The real removal: every call is relative to an open folder (openat / statx / unlinkat), and a folder whose key
// is too long for one system call is opened one component at a time, so no path is ever cut short. Nothing goes
// through a shell. Folders stay open for the remover's lifetime (a few at a time), because a deletion run
// visits the same folders again and again. One thread at a time.
class SystemFileRemover final : public FileRemover
{
public:
    static constexpr std::size_t MaxOpenFolders = 256;

    SystemFileRemover() = default;
    ~SystemFileRemover() override;
    SystemFileRemover(const SystemFileRemover&) = delete;
    SystemFileRemover& operator=(const SystemFileRemover&) = delete;

    std::error_code Probe(std::string_view folderKey, std::string_view name, FileStatus& status) override;
    std::error_code Remove(std::string_view folderKey, std::string_view name) override;

private:
    // An open descriptor of the folder, or -1 with `error` set.
    int OpenFolder(std::string_view folderKey, std::error_code& error);
    // The folder of the file `name`, with the name refused unless it is a plain file name and, once the folder
    // is open, copied into nameBuffer for the call that follows; -1 and `error` on failure.
    int OpenFolderOfFile(std::string_view folderKey, std::string_view name, std::error_code& error);

    void CloseAll();

    // Folder key -> open descriptor. When it is full it is emptied at once: cheaper than tracking use, and a
    // run that visits more folders than it holds opens them again either way.
    std::unordered_map<std::string, int> openFolders;
    std::string lookupKey;
    std::string nameBuffer;
};

// Opens the folder `folderKey` (absolute, or relative to the working folder) for use as the base of *at calls.
// Keys of PATH_MAX bytes or more are opened component by component. Returns the descriptor, or -1 with
// `error` set. The caller closes it.
int OpenFolderForCalls(std::string_view folderKey, std::error_code& error);

// Whether `name` can name a file inside a folder: not empty, not "." or "..", no "/" and no NUL byte.
bool IsPlainFileName(std::string_view name);

} // namespace platform
