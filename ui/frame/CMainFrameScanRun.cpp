// The scan commands of the main frame: the modal scan dialog and the totals it hands back.

#include "frame/CMainFrame.h"

#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "panes/CPropertiesWnd.h"
#include "dialogs/CPropertySheetScan.h"
#include "dialogs/CSearchLocations_LogicalDrives.h"
#include "chrome/CommandIds.h"

#include <algorithm>
#include <cstdint>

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
        CPropertySheetScan sheet(this);
        sheet.page()->addFolderAtStart = commandId == IDC_BUTTON_ADD_ADDITIONAL_FOLDERS;
        // The scans, the project file and the totals are all dealt with inside; whatever happened, the panes
        // follow the index afterwards.
        sheet.exec();
        checkedDriveCount = sheet.drivesSelected;
        checkedFolderCount = sheet.foldersSelected;
    }
    RefillPanesAfterScan(checkedDriveCount, checkedFolderCount);
}

void CMainFrame::StoreScanTotals(qint64 groups, qint64 duplicates, quint64 originalBytes, quint64 allBytes)
{
    scanGroups = groups;
    scanDuplicates = duplicates;
    scanOriginalBytes = originalBytes;
    scanAllBytes = allBytes;
    if (membersView() != nullptr)
        membersView()->ShowScanTotals(groups, duplicates, allBytes);
    if (propertiesWnd() != nullptr)
        propertiesWnd()->SetScanTotals(static_cast<std::int32_t>(std::min<qint64>(groups, INT32_MAX)),
                                       static_cast<std::int32_t>(std::min<qint64>(duplicates, INT32_MAX)),
                                       originalBytes, allBytes);
    emit ScanTotalsStored(groups, duplicates, originalBytes, allBytes);
}
