#include "dialogs/CMyPropertySheet.h"

#include "dialogs/CGeneralOptions.h"
#include "project/ScanExclusions.h"
#include "settings/Settings.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
constexpr const char* PlacementName = "CMyPropertySheet";
}

CMyPropertySheet::CMyPropertySheet(QWidget* frame, QWidget* parent)
    : QDialog(parent != nullptr ? parent : frame), mainFrame(frame), pages(new QTabWidget(this)),
      page(new CGeneralOptions)
{
    setWindowTitle(tr("Ferrulo"));
    setSizeGripEnabled(true);

    pages->addTab(page, page->windowTitle());
    pages->setAccessibleName(tr("Settings pages"));
    pages->setCurrentIndex(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMyPropertySheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMyPropertySheet::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addWidget(buttons);

    resize(sizeHint().expandedTo(QSize(460, 400)));
    restoreGeometry(Settings::WindowPlacement(QString::fromLatin1(PlacementName)));

    ReadOptions();
    page->SetBoxesFromFlags();
}

void CMyPropertySheet::ReadOptions()
{
    page->restartScan = Settings::DoNotAsk(Settings::Question::RestartScan);
    page->showProductTour = Settings::ShowProductTour();
    page->showScanSheet = Settings::ScanSheetAtStartupBoxChecked();
    page->hideDeleteSelected = Settings::DoNotAsk(Settings::Question::DeleteSelected);
    page->hideDeleteAllSelected = Settings::DoNotAsk(Settings::Question::DeleteAllSelected);
    page->deleteOnlyIdentical = Settings::DeleteOnlyIdenticalCopies();
    page->moveToTrash = Settings::MoveToTrash();
    page->excludedFolderPatterns = StoredExclusionPatterns();
    page->minimumFileSize = StoredMinimumFileSize();
    page->foldersInFlight = StoredFoldersInFlight();
    // "Delete All Duplicates" always asks, whatever its stored value says.
    page->hideDeleteAll = false;
}

void CMyPropertySheet::WriteOptions()
{
    page->ReadBoxesIntoFlags();
    Settings::SetDoNotAsk(Settings::Question::DeleteAll, page->hideDeleteAll);
    Settings::SetDoNotAsk(Settings::Question::DeleteSelected, page->hideDeleteSelected);
    Settings::SetDoNotAsk(Settings::Question::DeleteAllSelected, page->hideDeleteAllSelected);
    Settings::SetShowProductTour(page->showProductTour);
    Settings::SetShowFoldersAndDrivesDlgOnStartup(page->showScanSheet);
    Settings::SetDoNotAsk(Settings::Question::RestartScan, page->restartScan);
    Settings::SetDeleteOnlyIdenticalCopies(page->deleteOnlyIdentical);
    Settings::SetMoveToTrash(page->moveToTrash);
    StoreExclusions(page->excludedFolderPatterns, page->minimumFileSize);
    StoreFoldersInFlight(page->foldersInFlight);
}

void CMyPropertySheet::accept()
{
    WriteOptions();
    QDialog::accept();
}

void CMyPropertySheet::done(int result)
{
    // Cancel leaves the store as it was, the placement included.
    if (result == QDialog::Accepted)
        Settings::SetWindowPlacement(QString::fromLatin1(PlacementName), saveGeometry());
    QDialog::done(result);
}
