/*
 * Implements the scan dialog around one CSearchLocations_LogicalDrives page. OK and Cancel both go
 * through a one-way closing flag. Each disables the buttons, lets the page finish or stop its
 * scans, and sets the two counts before the dialog closes. Both are ignored while the page is
 * still waiting on workers.
 */
#include "dialogs/CPropertySheetScan.h"

#include "settings/Settings.h"
#include "dialogs/CSearchLocations_LogicalDrives.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
constexpr const char* PlacementName = "CPropertySheetScan";
}

CPropertySheetScan::CPropertySheetScan(ScanController& controller, LogSink& log, CIniFile* projectFile,
                                       QWidget* parent)
    : QDialog(parent), pages(new QTabWidget(this)),
      searchPage(new CSearchLocations_LogicalDrives(controller, log, projectFile)),
      buttonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("CPropertySheetScan"));
    setWindowTitle(tr("Ferrulo"));
    setSizeGripEnabled(true);
    pages->addTab(searchPage, searchPage->windowTitle());
    pages->setAccessibleName(tr("Scan pages"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &CPropertySheetScan::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &CPropertySheetScan::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addWidget(buttonBox);

    // The 700 by 620 starting size is grown to the size hint when that is larger, and a saved
    // placement then replaces it.
    resize(QSize(700, 620).expandedTo(sizeHint()));
    restoreGeometry(SavedWindowPlacement(QString::fromLatin1(PlacementName)));
}

void CPropertySheetScan::accept()
{
    // A second OK while the workers are being stopped, or OK during a deletion's wait, waits for its turn.
    if (closing || searchPage->IsWaiting())
        return;
    // Set before the page's work starts, so a click arriving while OnOK runs is turned away by the
    // check above; it is never reset, because the dialog closes right after.
    closing = true;
    buttonBox->setEnabled(false);
    // The page finishes its workers and saves its folders before the counts are read from it.
    searchPage->OnOK();
    drivesSelected = searchPage->CheckedDriveCount();
    foldersSelected = searchPage->CheckedFolderCount();
    QDialog::accept();
}

void CPropertySheetScan::reject()
{
    if (closing || searchPage->IsWaiting())
        return;
    closing = true;
    buttonBox->setEnabled(false);
    searchPage->OnCancel();
    // A cancelled scan reports no selection, whatever rows are still checked.
    drivesSelected = 0;
    foldersSelected = 0;
    QDialog::reject();
}

void CPropertySheetScan::done(int result)
{
    // Saved on every close, by OK or by Cancel.
    SaveWindowPlacement(QString::fromLatin1(PlacementName), saveGeometry());
    QDialog::done(result);
}
