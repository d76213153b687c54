// The scan commands of the main frame: the modal scan dialog and the totals it hands back.

#include "frame/CMainFrame.h"

#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "panes/COutputWnd.h"
#include "models/OutputLogModel.h"
#include "controllers/ScanController.h"
#include "session/ResultsSession.h"
#include "dialogs/CPropertySheetScan.h"
#include "dialogs/CSearchLocations_LogicalDrives.h"
#include "chrome/CommandIds.h"

#include <memory>

void CMainFrame::OnScanForDuplicates()
{
    RunScanSheet(IDC_BUTTON_SCAN_FOR_DUPLICATES);
}

void CMainFrame::OnAddAdditionalFolders()
{
    RunScanSheet(IDC_BUTTON_ADD_ADDITIONAL_FOLDERS);
}

void CMainFrame::RunScanSheet(int commandId)
{
    int checkedDriveCount = 0;
    int checkedFolderCount = 0;
    // Opening the sheet empties the index the panes read, and they may repaint behind it: they let go of it
    // first.
    if (membersView() != nullptr)
        membersView()->ClearMembers();
    if (duplicatesList() != nullptr) {
        duplicatesList()->FreeItemData();
        duplicatesList()->RemoveAllRows();
    }
    {
        const std::unique_ptr<CPropertySheetScan> sheet(NewScanSheet());
        sheet->page()->addFolderAtStart = commandId == IDC_BUTTON_ADD_ADDITIONAL_FOLDERS;
        // The scans, the project file and the totals are all dealt with inside; whatever happened, the panes
        // follow the index afterwards.
        sheet->exec();
        checkedDriveCount = sheet->drivesSelected;
        checkedFolderCount = sheet->foldersSelected;
    }
    RefillPanesAfterScan(checkedDriveCount, checkedFolderCount);
}

CPropertySheetScan* CMainFrame::NewScanSheet()
{
    OutputLogModel& log = *outputWnd()->mainModel();
    auto* controller = new ScanController(resultsSession->index(), log);
    auto* sheet = new CPropertySheetScan(*controller, log, projectFile(), this);
    // Made a child last, the controller goes after the page that shows its rows and joins the workers then.
    controller->setParent(sheet);
    connect(controller, &ScanController::ScanFinished, this, &CMainFrame::StoreScanTotals);
    return sheet;
}

void CMainFrame::StoreScanTotals(qint64 groups, qint64 duplicates, quint64 originalBytes, quint64 allBytes)
{
    resultsSession->StoreScanTotals({groups, duplicates, originalBytes, allBytes});
}
