/*
 * Builds the General Options dialog around one CGeneralOptions page and moves its values between
 * the settings store and that page. The constructor fills the page's flags with ReadOptions and
 * then mirrors them into the check boxes. OK first runs WriteOptions, which pulls the boxes back
 * into the flags and writes every flag, the exclusion patterns, the minimum file size and the
 * folder concurrency to the store. The window placement is restored and saved under one name, and
 * it is saved only when the dialog closes with OK.
 */
#include "dialogs/CMyPropertySheet.h"

#include "dialogs/CGeneralOptions.h"
#include "project/ScanExclusions.h"
#include "settings/Settings.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
// Key for both SavedWindowPlacement and SaveWindowPlacement, so the placement restored at
// construction is the one saved by the last accepted sheet.
constexpr const char* PlacementName = "CMyPropertySheet";
}

// The dialog's Qt parent is the given parent or, when that is nullptr, the frame; the page is
// created without a parent and is owned by the tab widget once addTab takes it.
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

    // The size hint is first grown to at least 460 by 400; restoreGeometry then replaces that size
    // when a placement was saved, and leaves it as it is when the saved data is empty or unusable.
    resize(sizeHint().expandedTo(QSize(460, 400)));
    restoreGeometry(SavedWindowPlacement(QString::fromLatin1(PlacementName)));

    // The flags must be read before SetBoxesFromFlags, or the boxes would show the page's default
    // false values.
    ReadOptions();
    page->SetBoxesFromFlags();
}

void CMyPropertySheet::ReadOptions()
{
    page->restartScan = ReadSetting(QStringLiteral("RestartScan"), 0) != 0;
    page->showProductTour = ReadSetting(QStringLiteral("ShowProductTour"), 0) != 0;
    page->showScanSheet = ReadSetting(QStringLiteral("ShowFoldersAndDrivesDlgOnStartup"), 0) != 0;
    page->hideDeleteSelected = ReadSetting(QStringLiteral("DoNotShowAgain_DeleteSelected"), 0) != 0;
    page->hideDeleteAllSelected = ReadSetting(QStringLiteral("DoNotShowAgain_DeleteAllSelected"), 0) != 0;
    page->deleteOnlyIdentical = ReadSetting(QStringLiteral("DeleteOnlyIdenticalCopies"), 0) != 0;
    page->moveToTrash = ReadSetting(QStringLiteral("MoveToTrash"), 0) != 0;
    page->excludedFolderPatterns = StoredExclusionPatterns();
    page->minimumFileSize = StoredMinimumFileSize();
    page->foldersInFlight = StoredFoldersInFlight();
    // "Delete All Duplicates" always asks, whatever its stored value says.
    page->hideDeleteAll = false;
}

void CMyPropertySheet::WriteOptions()
{
    // The boxes hold the user's edits, so pulling them into the flags first is what makes the
    // writes below store the edited values.
    page->ReadBoxesIntoFlags();
    WriteSetting(QStringLiteral("DoNotShowAgain_DeleteAll"), page->hideDeleteAll ? 1 : 0);
    WriteSetting(QStringLiteral("DoNotShowAgain_DeleteSelected"), page->hideDeleteSelected ? 1 : 0);
    WriteSetting(QStringLiteral("DoNotShowAgain_DeleteAllSelected"), page->hideDeleteAllSelected ? 1 : 0);
    WriteSetting(QStringLiteral("ShowProductTour"), page->showProductTour ? 1 : 0);
    WriteSetting(QStringLiteral("ShowFoldersAndDrivesDlgOnStartup"), page->showScanSheet ? 1 : 0);
    WriteSetting(QStringLiteral("RestartScan"), page->restartScan ? 1 : 0);
    WriteSetting(QStringLiteral("DeleteOnlyIdenticalCopies"), page->deleteOnlyIdentical ? 1 : 0);
    WriteSetting(QStringLiteral("MoveToTrash"), page->moveToTrash ? 1 : 0);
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
        SaveWindowPlacement(QString::fromLatin1(PlacementName), saveGeometry());
    QDialog::done(result);
}
