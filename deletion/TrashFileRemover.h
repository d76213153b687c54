#pragma once

#include "platform/FileRemover.h"

// Moves files to the desktop's Trash (the freedesktop Trash of the file's own file system, as Qt picks it),
// so that a deletion can be undone from the file manager. Looks files up like the real remover. A file whose
// name cannot be handed to the Trash exactly (bytes that are not valid in the file-name encoding) is refused
// rather than guessed at. Interface thread.
class TrashFileRemover final : public platform::FileRemover
{
public:
    std::error_code Probe(std::string_view folderKey, std::string_view name, platform::FileStatus& status) override;
    std::error_code Remove(std::string_view folderKey, std::string_view name) override;
    std::string_view RemovedLinePrefix() const override { return "Moved to Trash: "; }

private:
    platform::SystemFileRemover lookup;
};
