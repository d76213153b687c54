#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace platform
{

// Whose Trash is used and where the home Trash is.
struct TrashOwner {
    std::string homeTrash; // absolute path of the home Trash folder, without a trailing "/"
    uid_t uid = 0;
    // $XDG_DATA_HOME/Trash when that variable is set to an absolute path, else $HOME/.local/share/Trash
    // (getpwuid's home when HOME is unset); the process's real uid.
    static TrashOwner FromEnvironment();
};

// Failures of the Trash that no errno value describes without misleading the reader. In particular a Trash
// folder that is missing, a plain file or a link is never reported as ENOENT or ENOTDIR, which callers take
// for "the file is gone". Compare with `error == TrashError::UnusableFolder`; the message names the folder.
enum class TrashError {
    UnusableFolder = 1, // the Trash, its files/ or info/ is a link, a plain file, not ours, or vanished
    NoTrash,            // the file's file system has no Trash and none can be made there
    OtherFileSystem,    // the Trash chosen for the file turned out to be on another mount
    NoFreeName,         // every name tried in the Trash was taken
};

const std::error_category& TrashCategory();
std::error_condition make_error_condition(TrashError error);

// Moves the entry `name` (a plain file name: no "/", not "." or "..", no NUL) of the folder open as `folderFd`
// into the Trash. `folderFd` is an O_PATH|O_DIRECTORY descriptor; `folderKey` is that folder's absolute path
// with exactly one trailing "/" (bytes, maybe not UTF-8, maybe longer than PATH_MAX), used only for the Path=
// line. The entry may be a regular file or a symbolic link (a link is moved itself, never its target).
// Returns {} on success; on any failure the entry is left where it was and no stray .trashinfo remains.
// ENOENT means the entry itself is missing, never that the Trash is.
//
// Hand-written rather than Qt's QFile::moveToTrash (Qt 6.4), which falls back into the working folder when
// the Trash is a plain file, retries forever on a read-only info/, leaves an empty .trashinfo on a full disk
// and writes Path= unescaped. Safe to call from several threads at once.
std::error_code MoveToTrash(int folderFd, std::string_view folderKey, std::string_view name, const TrashOwner& owner);

} // namespace platform

template <> struct std::is_error_condition_enum<platform::TrashError> : std::true_type {
};
