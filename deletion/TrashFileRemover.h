#pragma once

#include "platform/FileRemover.h"

// Moves files to the desktop's Trash instead of unlinking them. Looks files up like the real remover.
class TrashFileRemover final : public platform::SystemFileRemover
{
public:
    std::string_view RemovedLinePrefix() const override { return "Moved to Trash: "; }

protected:
    std::error_code RemoveEntry(int folderFd, const platform::ScannedFolder& folder, const char* name) override;
};
