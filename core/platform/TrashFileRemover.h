#pragma once

#include "platform/FileRemover.h"
#include "platform/Trash.h"

namespace platform
{

// Moves files to the freedesktop Trash instead of unlinking them, so that a deletion can be undone from the file
// manager. The move starts from the very folder the status query was made in (the run's open folder), so what
// was checked is what goes; a link goes as itself. A Trash that cannot take the file is a failure with its
// reason, and the file stays.
class TrashFileRemover final : public SystemFileRemover
{
public:
    // Whose Trash, and where the home Trash is; by default from the environment at the time of each move.
    TrashFileRemover() = default;
    explicit TrashFileRemover(TrashOwner owner) : owner(std::move(owner)), fixedOwner(true) {}

    std::string_view RemovedLinePrefix() const override { return "Moved to Trash: "; }

protected:
    std::error_code RemoveEntry(int folderFd, const ScannedFolder& folder, const char* name) override;

private:
    TrashOwner owner;
    bool fixedOwner = false;
};

} // namespace platform
