/*
 * Builds the General Options page: checkboxes in group boxes that carry the application's icon,
 * followed by a form for scan exclusions and one for scan speed. The page neither reads nor writes
 * settings itself; its flag members carry the values in and out. SetBoxesFromFlags copies the
 * flags into the controls, and ReadBoxesIntoFlags copies the controls back into the flags. So the
 * owner sets the flags, calls the first method, shows the page, and calls the second to collect
 * the choices. box() also finds each checkbox by its control id.
 */
#include "dialogs/CGeneralOptions.h"

#include "project/ScanExclusions.h"
#include "scan/RootScanner.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <initializer_list>
#include <limits>

namespace
{

constexpr int GroupIconSize = 32;

// The object name, "box" followed by the id, is what box() searches for. If two boxes were made
// with the same id, box() would only ever return the first of them in its list.
QCheckBox* MakeBox(int controlId, const QString& text, QWidget* parent)
{
    auto* checkBox = new QCheckBox(text, parent);
    checkBox->setObjectName(QStringLiteral("box%1").arg(controlId));
    return checkBox;
}

// A titled group with the application's icon on the left and its boxes stacked beside it.
QGroupBox* MakeGroup(const QString& title, std::initializer_list<QCheckBox*> boxes, QWidget* parent)
{
    // Every group shows the application's window icon, and screen readers name it after the
    // application's display name.
    const QIcon icon = QApplication::windowIcon();
    auto* group = new QGroupBox(title, parent);
    // Groups keep their height when the sheet grows; the page's free space goes below them.
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(group);
    auto* iconLabel = new QLabel(group);
    iconLabel->setObjectName(QStringLiteral("groupIcon"));
    iconLabel->setAccessibleName(QApplication::applicationDisplayName());
    iconLabel->setPixmap(icon.pixmap(GroupIconSize, GroupIconSize));
    iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    iconLabel->setFixedWidth(GroupIconSize + 8);
    row->addWidget(iconLabel);
    auto* column = new QVBoxLayout;
    // The boxes were created with the page as their parent; setParent moves them into the group,
    // and they keep the order of the list.
    for (QCheckBox* checkBox : boxes) {
        checkBox->setParent(group);
        column->addWidget(checkBox);
    }
    // A stretch of 1 gives the column all the width left over beside the fixed-width icon.
    row->addLayout(column, 1);
    return group;
}

} // namespace

// Every control is created in the initializer list, so box() and both flag methods can rely on the
// members; the body below only places the controls and labels them.
CGeneralOptions::CGeneralOptions(QWidget* parent)
    : QWidget(parent), showProductTourBox(MakeBox(IdShowProductTour, tr("Display Product Tour at Startup"), this)),
      showScanSheetBox(MakeBox(IdShowScanSheet, tr("Display Add Drives and Folders at StartUp"), this)),
      deleteSelectedBox(MakeBox(IdDisplayDeleteSelected, tr("Display Delete Selected Dialog"), this)),
      deleteAllSelectedBox(MakeBox(IdDisplayDeleteAllSelected, tr("Display Delete All Selected Dialog"), this)),
      deleteAllBox(MakeBox(IdDisplayDeleteAll, tr("Display Delete All Dialog"), this)),
      restartScanBox(MakeBox(IdRestartScan, tr("Automatically restart Scan after Delete All duplicates"), this)),
      deleteOnlyIdenticalBox(
          MakeBox(IdDeleteOnlyIdentical, tr("Delete only duplicates identical to their original"), this)),
      moveToTrashBox(MakeBox(IdMoveToTrash, tr("Move deleted files to the Trash"), this)),
      patternsEdit(new QLineEdit(this)), minimumSizeSpin(new QSpinBox(this)), foldersInFlightSpin(new QSpinBox(this))
{
    setWindowTitle(tr("General Options"));
    // "Delete All Duplicates" always asks, so its question cannot be switched off here.
    deleteAllBox->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeGroup(tr("StartUp"), {showProductTourBox, showScanSheetBox}, this));
    layout->addWidget(MakeGroup(tr("Show Dialogs"), {deleteSelectedBox, deleteAllSelectedBox, deleteAllBox}, this));
    // Two groups share the title "Show Dialogs", and the restart box is alone in the second one.
    layout->addWidget(MakeGroup(tr("Show Dialogs"), {restartScanBox}, this));
    deleteOnlyIdenticalBox->setToolTip(
        tr("Before a duplicate is deleted its content is compared with its original's, byte for byte; a file that "
           "is not proven identical is kept."));
    moveToTrashBox->setToolTip(tr("Deleted duplicates go to the desktop's Trash, from where they can be restored."));
    layout->addWidget(MakeGroup(tr("Safety"), {deleteOnlyIdenticalBox, moveToTrashBox}, this));

    auto* exclusions = new QGroupBox(tr("Leave Out of Scans"), this);
    exclusions->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* form = new QFormLayout(exclusions);
    patternsEdit->setObjectName(QStringLiteral("excludedFolderPatterns"));
    patternsEdit->setPlaceholderText(tr("for example: node_modules; .cache; *.tmp"));
    patternsEdit->setToolTip(tr("Folders whose name matches one of these patterns (separated by \";\"; * and ? as "
                                "wildcards) are not entered."));
    patternsEdit->setAccessibleName(tr("Folders not to enter"));
    minimumSizeSpin->setObjectName(QStringLiteral("minimumFileSize"));
    // The range allows any non-negative int, so minimumFileSize cannot go past the int range. The
    // group separator shows a value such as 1048576 with the locale's separators.
    minimumSizeSpin->setRange(0, std::numeric_limits<int>::max());
    minimumSizeSpin->setSuffix(tr(" bytes"));
    minimumSizeSpin->setGroupSeparatorShown(true);
    minimumSizeSpin->setAccessibleName(tr("Smallest file to scan"));
    form->addRow(tr("Folders not to enter:"), patternsEdit);
    form->addRow(tr("Smallest file to scan:"), minimumSizeSpin);
    layout->addWidget(exclusions);

    auto* speed = new QGroupBox(tr("Scan Speed"), this);
    speed->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* speedForm = new QFormLayout(speed);
    foldersInFlightSpin->setObjectName(QStringLiteral("foldersInFlight"));
    // The upper limit is cast to int for setRange. The lowest value, AutomaticFoldersInFlight, is
    // the one shown as "Automatic".
    foldersInFlightSpin->setRange(AutomaticFoldersInFlight, static_cast<int>(MaxFoldersInFlight));
    // The lowest value reads as a word: 0 folders at once would mean no scan at all.
    foldersInFlightSpin->setSpecialValueText(tr("Automatic"));
    foldersInFlightSpin->setAccessibleName(tr("Folders read at once per drive or folder"));
    // The counts in the tooltip are filled in from the same constants the text describes, so the
    // text stays in step with them.
    foldersInFlightSpin->setToolTip(
        tr("How many folders of each drive or folder are read at the same time. Network shares scan faster with "
           "more, because every read waits on the network. Automatic reads %1 at once on network file systems "
           "(NFS, SMB, SSHFS), and on local disks one per processor core, shared by the drives and folders "
           "scanned at the same time, and up to %2 each while the disk is read.")
            .arg(NetworkFoldersInFlight)
            .arg(DefaultFoldersInFlight));
    speedForm->addRow(tr("Folders read at once per drive or folder:"), foldersInFlightSpin);
    layout->addWidget(speed);
    // The final stretch takes the page's spare height, because every group above it has a fixed
    // vertical policy.
    layout->addStretch();
}

// Returns nullptr for an id that none of the eight boxes was made with. The search compares object
// names, so each call builds one string per box it checks.
QCheckBox* CGeneralOptions::box(int controlId) const
{
    for (QCheckBox* checkBox : {showProductTourBox, showScanSheetBox, deleteSelectedBox, deleteAllSelectedBox,
                                deleteAllBox, restartScanBox, deleteOnlyIdenticalBox, moveToTrashBox}) {
        if (checkBox->objectName() == QStringLiteral("box%1").arg(controlId))
            return checkBox;
    }
    return nullptr;
}

void CGeneralOptions::SetBoxesFromFlags()
{
    // The "Display" boxes are the inverse of the hide flags: hideDeleteSelected false shows
    // "Display Delete Selected Dialog" as checked.
    restartScanBox->setChecked(restartScan);
    deleteSelectedBox->setChecked(!hideDeleteSelected);
    deleteAllSelectedBox->setChecked(!hideDeleteAllSelected);
    deleteAllBox->setChecked(!hideDeleteAll);
    showProductTourBox->setChecked(showProductTour);
    showScanSheetBox->setChecked(showScanSheet);
    deleteOnlyIdenticalBox->setChecked(deleteOnlyIdentical);
    moveToTrashBox->setChecked(moveToTrash);
    // The patterns are joined with "; ", so {node_modules, .cache} becomes "node_modules; .cache",
    // and ReadBoxesIntoFlags parses the text back with ParseExclusionPatterns.
    patternsEdit->setText(excludedFolderPatterns.join(QStringLiteral("; ")));
    // setValue clamps to the spin box's range. A flag outside that range is shown as the nearest
    // limit, and ReadBoxesIntoFlags then stores that limit.
    minimumSizeSpin->setValue(minimumFileSize);
    foldersInFlightSpin->setValue(foldersInFlight);
}

void CGeneralOptions::ReadBoxesIntoFlags()
{
    showProductTour = showProductTourBox->isChecked();
    showScanSheet = showScanSheetBox->isChecked();
    hideDeleteSelected = !deleteSelectedBox->isChecked();
    hideDeleteAllSelected = !deleteAllSelectedBox->isChecked();
    // The box is disabled, so hideDeleteAll gets back whatever SetBoxesFromFlags put into it.
    hideDeleteAll = !deleteAllBox->isChecked();
    restartScan = restartScanBox->isChecked();
    deleteOnlyIdentical = deleteOnlyIdenticalBox->isChecked();
    moveToTrash = moveToTrashBox->isChecked();
    excludedFolderPatterns = ParseExclusionPatterns(patternsEdit->text());
    minimumFileSize = minimumSizeSpin->value();
    foldersInFlight = foldersInFlightSpin->value();
}
