#include "platform/TrashFileRemover.h"

namespace platform
{

std::error_code TrashFileRemover::RemoveEntry(int folderFd, const ScannedFolder& folder, const char* name)
{
    // Read anew for every file unless fixed: the user's data folder may be set after the remover was made.
    return MoveToTrash(folderFd, folder.key, name, fixedOwner ? owner : TrashOwner::FromEnvironment());
}

} // namespace platform
