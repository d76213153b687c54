// The relay that moves results and selections between the panes.

#include "shell/CMainFrame.h"

#include "results/COutputWnd.h"

void CMainFrame::RefillPanesAfterScan(int checkedDriveCount, int checkedFolderCount)
{
    // FIXME: empty the category list, the group list and the members view and refill them from the index.
    if (checkedDriveCount <= 0 && checkedFolderCount <= 0 && output != nullptr)
        output->InsertMainLine(tr("No Logical Disk Drives or Additional Folders Selected!"));
}
