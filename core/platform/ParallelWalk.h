#pragma once

#include "platform/DirectoryWalker.h"
#include "platform/OpenFolderBudget.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace platform
{

// One folder tree walked by several walkers at once, so that one root keeps several folder listings and status
// queries in flight: the disk or the file server serves them side by side, and the processor's cores share
// the work. The first walker starts at the root on the calling thread; each of the others runs on a helper
// thread of its own, started only once a folder waits that no idle walker can take, and takes folders from a
// queue shared by the walk. A walker that meets a folder to enter hands it to that queue while it holds fewer
// folders than there are helpers allowed to start, and enters it itself otherwise. Helpers are allowed up to
// StartFreely's count at once and the others one at a time, as the walk asks for them.
//
// Each walker reports to its own visitor on its own thread, so a visitor needs no lock for its own state; what
// the visitors share, they must guard. The walk reaches the same entries as one DirectoryWalker, only in another
// order, with the same rules for vanished, replaced and unreadable folders, and every walker takes its
// descriptors from the one budget. When any visitor ends the walk (false from OnEntry or OnUnreadableFolder,
// or true from StopRequested while it waits for descriptors), every walker ends after its current entry.
// OnRootOpened goes to the first visitor only, before any other visitor hears of an entry.
class ParallelWalk
{
public:
    // `budget` defaults to the process's one; `maxOpenFolders` is each walker's own cap.
    explicit ParallelWalk(std::size_t maxOpenFolders = DirectoryWalker::DefaultMaxOpenFolders,
                          OpenFolderBudget* budget = nullptr);

    // Of the walkers, `walkers` (the first one included) start as soon as there are folders for them; each
    // further one only when a full queue asks and `mayAddWalker` answers true (asked under the walk's lock, so
    // it must be quick). By default every walker starts freely.
    void StartFreely(std::size_t walkers, std::function<bool()> mayAddWalker);
    // Each helper gives itself a descriptor table of its own when it starts (UseOwnDescriptorTable), so its
    // visitor must need no descriptor it did not open. The first walker runs on the caller's thread, whose table
    // is the caller's to choose.
    void GiveHelpersOwnDescriptorTables() { helpersOwnDescriptors = true; }

    // One walker per visitor (at least one); the helpers are joined before it returns. An exception thrown by
    // any visitor ends the walk and is thrown again here once every walker has stopped.
    WalkOutcome Walk(const std::string& rootPath, const std::vector<WalkVisitor*>& visitors);

private:
    std::size_t maxOpenFolders;
    OpenFolderBudget* budget;
    std::size_t walkersStartedFreely = std::numeric_limits<std::size_t>::max();
    std::function<bool()> mayAddWalker;
    bool helpersOwnDescriptors = false;
};

} // namespace platform
