/*
 * Implements the page where the user picks drives and folders to scan. Drives come from an
 * inventory that a caller can replace, and they fill a read-only list. A double-click or Enter on
 * a drive opens the folder chooser there, and each chosen folder becomes a checked row whose row
 * id ties it to a worker started through ScanController. Controller signals update a row by that
 * id, a polling timer keeps the checked-count text and the delete link current, and OnOK or
 * OnCancel finish or stop the workers before the sheet closes. Folder, message and confirm boxes
 * go through a process-wide set of replaceable functions, and the folder list is read from and
 * written to the project file.
 */
#include "dialogs/CSearchLocations_LogicalDrives.h"

#include "project/CIniFile.h"
#include "project/ProjectFolders.h"
#include "project/ScanExclusions.h"
#include "settings/Settings.h"
#include "report/Format.h"
#include "scan/RootScanner.h"
#include "controls/CEmptyDrivesListCtrl.h"
#include "desktop/MakerLinks.h"
#include "controls/CPlimsaHyperCtrl.h"
#include "controls/CSystemImageList.h"
#include "controllers/LogSink.h"
#include "controllers/ScanController.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <utility>

namespace
{

// Kinds given to the two links with SetKind and told apart in OnLinkActivated; the two values only
// need to differ.
constexpr int UWM_LINK_CLICKED_ADD = 7;
constexpr int UWM_LINK_CLICKED_DELETE = 8;

// Delays in milliseconds: the first count poll after 300, each later poll 200 after the one
// before, the drive list and project folders after 400, and the automatic chooser after 250.
constexpr int TIMER_FOLDER_COUNT_FIRST = 300;
constexpr int TIMER_FOLDER_COUNT_PERIOD = 200;
constexpr int TIMER_LOAD_PERIOD = 400;
constexpr int TIMER_ADD_FOLDER_PERIOD = 250;

// The %1 is filled with the online documentation address in ToolTipText.
const QString ToolTipDescription = QStringLiteral("Press F1 or access more information at %1");

ScanPageDialogs& CurrentDialogs()
{
    // One function-local static is shared by every page in the process, so SetDialogs also changes
    // the boxes of pages already open; it starts out holding the Qt dialogs.
    static ScanPageDialogs dialogs = CSearchLocations_LogicalDrives::DefaultDialogs();
    return dialogs;
}

std::function<std::vector<DriveInfo>()>& DriveSource()
{
    // Empty until SetDriveInventorySource gives it a function; while it is empty, the page reads
    // the system inventory.
    static std::function<std::vector<DriveInfo>()> source;
    return source;
}

QString ToolTipText(const QString& label)
{
    // The label and the filled description are each HTML-escaped before they go into the rich-text
    // template, so markup characters in either show as plain text.
    return QStringLiteral("<b>%1</b><hr/><table width=\"200\"><tr><td>%2</td></tr></table>")
        .arg(label.toHtmlEscaped(), ToolTipDescription.arg(MakerLinks::OnlineDocumentation()).toHtmlEscaped());
}

QString FromBytes(const std::string& text)
{
    // Turns the bytes of a path or message into a QString with Qt's file name decoding, the
    // counterpart of the QFile::encodeName used when folders are added.
    return QFile::decodeName(QByteArray::fromStdString(text));
}

QLabel* IconLabel(const QIcon& icon, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAccessibleName(name);
    // A fixed 32 by 32 pixmap and a fixed size policy keep the icon column of the grid as wide as
    // the icon.
    label->setPixmap(icon.pixmap(32, 32));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

QString FolderText(const QByteArray& path)
{
    return QFile::decodeName(path);
}

// Grid lines between the cells of the folders list, in the drives list's grid colour.
class GridLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        // A colour slightly darker than the button colour; drawing only each cell's right and
        // bottom edges gives one line between neighbours instead of two, and save and restore keep
        // the pen from carrying over to the next cell.
        painter->setPen(option.palette.color(QPalette::Button).darker(108));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

} // namespace

// Status text of a row whose worker could not be started.
const char* const CSearchLocations_LogicalDrives::NotScannedLabel = "NOT SCANNED";

ScanPageDialogs CSearchLocations_LogicalDrives::DefaultDialogs()
{
    ScanPageDialogs dialogs;
    dialogs.chooseFolder = [](QWidget* parent, const QString& title, const QString& startFolder) {
        return QFileDialog::getExistingDirectory(parent, title, startFolder, QFileDialog::ShowDirsOnly);
    };
    dialogs.inform = [](QWidget* parent, const QString& caption, const QString& text) {
        QMessageBox::information(parent, caption, text, QMessageBox::Ok);
    };
    dialogs.confirm = [](QWidget* parent, const QString& caption, const QString& text) {
        return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    return dialogs;
}

ScanPageDialogs CSearchLocations_LogicalDrives::SetDialogs(ScanPageDialogs dialogs)
{
    // The previous set is returned so that a caller can put it back with a second call.
    ScanPageDialogs previous = CurrentDialogs();
    const ScanPageDialogs defaults = DefaultDialogs();
    // A slot left empty is filled with the Qt default, so the stored set never holds an empty
    // std::function, which would throw if called.
    if (!dialogs.chooseFolder)
        dialogs.chooseFolder = defaults.chooseFolder;
    if (!dialogs.inform)
        dialogs.inform = defaults.inform;
    if (!dialogs.confirm)
        dialogs.confirm = defaults.confirm;
    CurrentDialogs() = std::move(dialogs);
    return previous;
}

void CSearchLocations_LogicalDrives::SetDriveInventorySource(std::function<std::vector<DriveInfo>()> source)
{
    // Passing an empty function switches the page back to the system inventory.
    DriveSource() = std::move(source);
}

CSearchLocations_LogicalDrives::CSearchLocations_LogicalDrives(ScanController& scanController, LogSink& logSink,
                                                               CIniFile* projectFile, QWidget* parent)
    : QWidget(parent), controller(scanController), log(logSink), project(projectFile)
{
    setObjectName(QStringLiteral("CSearchLocations_LogicalDrives"));
    setWindowTitle(tr("Select Logical Disk Drives and Folders to Scan"));
    CreateControls();
    // Controller signals carry the row id given in AppendFolderRow; the slots map it back to an
    // item and ignore ids that are no longer listed.
    connect(&controller, &ScanController::RowChanged, this, &CSearchLocations_LogicalDrives::OnRowChanged);
    connect(&controller, &ScanController::RootFilteredOut, this, &CSearchLocations_LogicalDrives::OnRootFilteredOut);
    connect(&controller, &ScanController::RootEnded, this, &CSearchLocations_LogicalDrives::RootEnded);
}

bool CSearchLocations_LogicalDrives::IsWaiting() const
{
    // True while this page is stopping rows in DeleteCheckedFolders or while the controller
    // reports a wait of its own; the sheet refuses OK and Cancel in either case.
    return waiting || controller.IsWaiting();
}

const WorkerTable& CSearchLocations_LogicalDrives::workers() const
{
    return controller.workers();
}

void CSearchLocations_LogicalDrives::CreateControls()
{
    titleFont = QFont(QStringLiteral("Tahoma"));
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::Normal);
    titleFont.setStyleStrategy(QFont::PreferAntialias);

    drivesTitle = new QLabel(tr("Select Logical Disk Drives to Scan"), this);
    drivesTitle->setObjectName(QStringLiteral("staticDrivesTitle"));
    drivesTitle->setFont(titleFont);
    auto* drivesHint =
        new QLabel(tr("Double click the Logical Disk drive(s) you would like to add to the current Scan!"), this);
    drivesHint->setWordWrap(true);

    drivesView = new CEmptyDrivesListCtrl(this);
    drivesView->setObjectName(QStringLiteral("drivesList"));
    drivesView->setAccessibleName(tr("Logical Disk Drives"));
    // Seven columns, matched by the seven header labels, the seven widths below and the seven
    // texts from DriveColumnTexts; columns 2 to 6 hold numbers and are right-aligned.
    drivesModel = new QStandardItemModel(0, 7, drivesView);
    drivesModel->setHorizontalHeaderLabels({tr("Logical Drive"), tr("Disk Type"), tr("Bytes Total"), tr("Bytes Used"),
                                            tr("Bytes Available"), tr("% Available"), tr("System File")});
    for (int column = 2; column <= 6; ++column)
        drivesModel->horizontalHeaderItem(column)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    drivesView->setModel(drivesModel);
    drivesView->setRootIsDecorated(false);
    drivesView->setUniformRowHeights(true);
    drivesView->setSelectionMode(QAbstractItemView::SingleSelection);
    drivesView->setSelectionBehavior(QAbstractItemView::SelectRows);
    drivesView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    drivesView->setIconSize(CSystemImageList::SmallIconSize());
    drivesView->setMouseTracking(true);
    drivesView->setToolTip(
        ToolTipText(tr("Double-click on any Logical Disk Drive to perform Duplicate File(s) Scan!")));
    const int driveWidths[] = {76, 110, 85, 85, 85, 85, 70};
    for (int column = 0; column < 7; ++column)
        drivesView->header()->resizeSection(column, driveWidths[column]);
    drivesView->setMinimumHeight(120);
    // The list stays between 120 and 150 pixels high under a Fixed vertical policy, so any extra
    // height goes to the folders list.
    drivesView->setMaximumHeight(150);
    drivesView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Hover selection: the row under the pointer is the selected one.
    connect(drivesView, &QAbstractItemView::entered, drivesView,
            [this](const QModelIndex& index) { drivesView->setCurrentIndex(index); });
    // A double-click does not add the drive itself; it opens the folder chooser starting at that
    // drive.
    connect(drivesView, &QAbstractItemView::doubleClicked, this, &CSearchLocations_LogicalDrives::OnDriveDoubleClicked);
    // Enter on a drive does what a double-click does, for the keyboard.
    auto* openDrive = new QAction(drivesView);
    openDrive->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // WidgetShortcut makes Enter act only while the drives list has focus; elsewhere Enter still
    // reaches the dialog's default button.
    openDrive->setShortcutContext(Qt::WidgetShortcut);
    drivesView->addAction(openDrive);
    connect(openDrive, &QAction::triggered, this, [this] { OnDriveDoubleClicked(drivesView->currentIndex()); });

    foldersTitle = new QLabel(tr("Additional Folders to Scan:"), this);
    foldersTitle->setObjectName(QStringLiteral("staticFoldersTitle"));
    foldersTitle->setFont(titleFont);
    auto* foldersHint = new QLabel(tr("You may add additional folders to include in the current Scan:"), this);
    foldersHint->setWordWrap(true);

    foldersView = new QTreeWidget(this);
    foldersView->setObjectName(QStringLiteral("foldersList"));
    foldersView->setAccessibleName(tr("Additional Folders"));
    foldersView->setColumnCount(4);
    foldersView->setHeaderLabels({tr("Additional Path to Scan"), tr("Total Files"), tr("Total Size"), tr("Status")});
    // The column constants index both the header and the items; the right alignment of the counts
    // is set again on each item in AppendFolderRow.
    foldersView->headerItem()->setTextAlignment(FilesColumn, Qt::AlignRight | Qt::AlignVCenter);
    foldersView->headerItem()->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    foldersView->header()->resizeSection(PathColumn, 200);
    foldersView->header()->resizeSection(FilesColumn, 120);
    foldersView->header()->resizeSection(SizeColumn, 120);
    foldersView->header()->resizeSection(StatusColumn, 150);
    foldersView->setRootIsDecorated(false);
    foldersView->setUniformRowHeights(true);
    foldersView->setSelectionMode(QAbstractItemView::SingleSelection);
    foldersView->setSelectionBehavior(QAbstractItemView::SelectRows);
    foldersView->setIconSize(CSystemImageList::SmallIconSize());
    foldersView->setMouseTracking(true);
    foldersView->setToolTip(ToolTipText(tr("Additional Folders added to current Duplicate Files Scan!")));
    // The delegate is parented to the view because setItemDelegate does not take ownership; it is
    // freed along with the view.
    foldersView->setItemDelegate(new GridLineDelegate(foldersView));
    connect(foldersView, &QAbstractItemView::entered, foldersView,
            [this](const QModelIndex& index) { foldersView->setCurrentIndex(index); });

    addFolderLink = new CPlimsaHyperCtrl(tr("Add Additional Folder"), this);
    addFolderLink->setObjectName(QStringLiteral("addFolderLink"));
    addFolderLink->SetKind(UWM_LINK_CLICKED_ADD);
    addFolderLink->setToolTip(
        ToolTipText(tr("Click to add another Additional Folder to current Duplicate Files Scan!")));
    deleteFoldersLink = new CPlimsaHyperCtrl(tr("Delete Additional Folder(s)"), this);
    deleteFoldersLink->setObjectName(QStringLiteral("deleteFoldersLink"));
    deleteFoldersLink->SetKind(UWM_LINK_CLICKED_DELETE);
    deleteFoldersLink->setToolTip(ToolTipText(tr("Click to delete all checked Additional Folder(s)!")));
    // Hidden until OnFolderCountTimer finds at least one checked row.
    deleteFoldersLink->hide();
    connect(addFolderLink, &CPlimsaHyperCtrl::LinkActivated, this, &CSearchLocations_LogicalDrives::OnLinkActivated);
    connect(deleteFoldersLink, &CPlimsaHyperCtrl::LinkActivated, this,
            &CSearchLocations_LogicalDrives::OnLinkActivated);

    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("folderCountText"));
    countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    showAtStartupBox = new QCheckBox(tr("Show this dialog at Startup"), this);
    showAtStartupBox->setObjectName(QStringLiteral("showAtStartupBox"));
    showAtStartupBox->setToolTip(ToolTipText(tr("Check the box to open this dialog at Startup!")));

    // Titles and hints stretch sideways beside their fixed icons; the drives list stretches sideways only, the
    // folders list takes all the height; the links and the box keep to the bottom corners.
    auto* layout = new QGridLayout(this);
    // Column 0 holds the icons and column 1 takes all the extra width.
    layout->setColumnStretch(1, 1);
    layout->addWidget(
        IconLabel(CSystemImageList::DriveIcon(QStringLiteral("Fixed Volume")), tr("Logical Disk Drives"), this), 0, 0,
        2, 1);
    layout->addWidget(drivesTitle, 0, 1);
    layout->addWidget(drivesHint, 1, 1);
    layout->addWidget(drivesView, 2, 0, 1, 2);
    layout->addWidget(IconLabel(CSystemImageList::FolderIcon(), tr("Additional Folders"), this), 3, 0, 2, 1);
    layout->addWidget(foldersTitle, 3, 1);
    layout->addWidget(foldersHint, 4, 1);
    layout->addWidget(foldersView, 5, 0, 1, 2);
    // Row 5, the folders list, is the only row that stretches.
    layout->setRowStretch(5, 1);
    auto* links = new QHBoxLayout;
    links->addWidget(addFolderLink);
    links->addSpacing(12);
    links->addWidget(deleteFoldersLink);
    links->addStretch(1);
    links->addWidget(countLabel);
    layout->addLayout(links, 6, 0, 1, 2);
    layout->addWidget(showAtStartupBox, 7, 0, 1, 2);

    folderCountTimer = new QTimer(this);
    folderCountTimer->setObjectName(QStringLiteral("TIMER_FOLDER_COUNT"));
    // All three timers are single-shot: the count timer restarts itself in OnFolderCountTimer,
    // which makes it a poll, and the other two fire once per opening.
    folderCountTimer->setSingleShot(true);
    connect(folderCountTimer, &QTimer::timeout, this, &CSearchLocations_LogicalDrives::OnFolderCountTimer);
    loadTimer = new QTimer(this);
    loadTimer->setObjectName(QStringLiteral("TIMER_LOAD"));
    loadTimer->setSingleShot(true);
    connect(loadTimer, &QTimer::timeout, this, &CSearchLocations_LogicalDrives::OnLoadTimer);
    addFolderTimer = new QTimer(this);
    addFolderTimer->setObjectName(QStringLiteral("TIMER_ADD_FOLDER"));
    addFolderTimer->setSingleShot(true);
    // Called with no start folder, so the chooser opens at currentFolder.
    connect(addFolderTimer, &QTimer::timeout, this, [this] { AddAdditionalFolder(); });
}

void CSearchLocations_LogicalDrives::showEvent(QShowEvent* event)
{
    // Runs before the base handler; InitialisePage does its work only on the first show.
    InitialisePage();
    QWidget::showEvent(event);
}

void CSearchLocations_LogicalDrives::InitialisePage()
{
    // A page that is hidden and shown again keeps its rows and timers instead of loading
    // everything a second time.
    if (initialised)
        return;
    initialised = true;
    // The inventory is read at once but is only put into the list when the load timer fires, after
    // the page is on screen.
    LoadDriveInventory();
    showAtStartupBox->setChecked(ReadSetting(QStringLiteral("ShowFoldersAndDrivesDlgOnStartup"), 0) != 0);
    // The index is emptied when the first scan of this opening starts, not here: Cancel before any scan must
    // leave the window's results whole.
    folderCountTimer->start(TIMER_FOLDER_COUNT_FIRST);
    loadTimer->start(TIMER_LOAD_PERIOD);
    if (addFolderAtStart)
        addFolderTimer->start(TIMER_ADD_FOLDER_PERIOD);
}

void CSearchLocations_LogicalDrives::LoadDriveInventory()
{
    // A hook, when set, replaces the system inventory entirely; the unqualified call is the global
    // ::LoadDriveInventory, not this member.
    drives = DriveSource() ? DriveSource()() : ::LoadDriveInventory();
}

void CSearchLocations_LogicalDrives::FillDrivesList()
{
    for (const DriveInfo& drive : drives) {
        // Drives whose volume could not be read are left out, so a model row number need not equal
        // the drive's index in drives.
        if (!drive.volumeOk)
            continue;
        const std::array<std::string, 7> texts = DriveColumnTexts(drive);
        QList<QStandardItem*> row;
        for (int column = 0; column < 7; ++column) {
            auto* item = new QStandardItem(FromBytes(texts[static_cast<std::size_t>(column)]));
            if (column >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row.append(item);
        }
        row[0]->setIcon(CSystemImageList::DriveIcon(FromBytes(drive.typeText)));
        row[0]->setToolTip(row[0]->text());
        // The percentage goes under the list control's own role, and the drive's root path is kept
        // as raw bytes beside the decoded display text.
        row[0]->setData(DriveAvailablePercent(drive), CEmptyDrivesListCtrl::PercentageRole);
        row[0]->setData(QByteArray::fromStdString(drive.rootPath), RawPathRole);
        drivesModel->appendRow(row);
    }
}

void CSearchLocations_LogicalDrives::OnLoadTimer()
{
    FillDrivesList();
    // Runs once: drives first, then the stored folders, each of which starts its worker through
    // AppendFolderRow.
    LoadProjectFolders();
}

void CSearchLocations_LogicalDrives::OnFolderCountTimer()
{
    const int count = CheckedFolderCount();
    // The delete link shows only while something is checked; for example, two of three rows
    // checked shows the link and the text "2 additional folder(s) selected.".
    deleteFoldersLink->setVisible(count > 0);
    countLabel->setText(count == 0 ? tr("No additional folders selected!")
                                   : QStringLiteral("%1 additional folder(s) selected.").arg(count));
    // Restarting at the end turns the single-shot timer into a 200 ms poll that runs until
    // StopTimers.
    folderCountTimer->start(TIMER_FOLDER_COUNT_PERIOD);
}

void CSearchLocations_LogicalDrives::OnLinkActivated(int code)
{
    // Codes other than the two link kinds are ignored.
    if (code == UWM_LINK_CLICKED_ADD)
        AddAdditionalFolder();
    else if (code == UWM_LINK_CLICKED_DELETE)
        DeleteCheckedFolders();
}

void CSearchLocations_LogicalDrives::OnDriveDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The root is taken from the decoded display text of column 0, not from the raw bytes kept in
    // RawPathRole.
    const QString root = index.siblingAtColumn(0).data(Qt::DisplayRole).toString();
    // An empty root leaves the chooser closed.
    if (!root.isEmpty())
        AddAdditionalFolder(root);
}

int CSearchLocations_LogicalDrives::CheckedDriveCount() const
{
    int count = 0;
    for (int row = 0; row < drivesModel->rowCount(); ++row) {
        // Counts the check state of each item in column 0 of the drives model.
        if (drivesModel->item(row, 0)->checkState() == Qt::Checked)
            ++count;
    }
    return count;
}

int CSearchLocations_LogicalDrives::CheckedFolderCount() const
{
    int count = 0;
    for (int row = 0; row < foldersView->topLevelItemCount(); ++row) {
        if (foldersView->topLevelItem(row)->checkState(PathColumn) == Qt::Checked)
            ++count;
    }
    return count;
}

QStringList CSearchLocations_LogicalDrives::FolderPaths() const
{
    QStringList paths;
    for (int row = 0; row < foldersView->topLevelItemCount(); ++row)
        paths << foldersView->topLevelItem(row)->text(PathColumn);
    return paths;
}

bool CSearchLocations_LogicalDrives::IsFolderPresent(const QByteArray& path) const
{
    for (int row = 0; row < foldersView->topLevelItemCount(); ++row) {
        const QByteArray listed = foldersView->topLevelItem(row)->data(PathColumn, RawPathRole).toByteArray();
        // A listed folder that is a byte prefix of the new path means the new path is that folder
        // or lies inside it. Paths added here end in '/', so "/data/a/" does not match
        // "/data/ab/". Adding a parent of a listed folder is allowed: "/data/" does not start with
        // "/data/a/".
        if (listed.size() <= path.size() && path.startsWith(listed))
            return true;
    }
    return false;
}

void CSearchLocations_LogicalDrives::AddAdditionalFolder(const QString& startFolder)
{
    // A drive's root becomes the current folder even if the chooser is then cancelled.
    if (!startFolder.isEmpty())
        currentFolder = startFolder;
    // A drive unmounted since it was listed: start where the chooser still finds something.
    QString start = currentFolder;
    while (!start.isEmpty() && !QFileInfo(start).isDir()) {
        const QString parent = QFileInfo(QDir::cleanPath(start)).path();
        // Climbs one parent at a time, for example from "/media/usb/photos" to "/media/usb" to
        // "/media"; when a path is its own parent, the start becomes empty and the chooser picks
        // its own place.
        start = parent == start ? QString() : parent;
    }
    const QString chosen = CurrentDialogs().chooseFolder(this, tr("Add Additional Folder to Scan"), start);
    // An empty result means the chooser was cancelled, and nothing is added.
    if (chosen.isEmpty())
        return;
    currentFolder = chosen;
    QByteArray path = QFile::encodeName(chosen);
    // The trailing slash keeps the prefix test in IsFolderPresent from matching a sibling whose
    // name only begins the same way.
    if (!path.endsWith('/'))
        path.append('/');
    if (IsFolderPresent(path)) {
        // A duplicate or a subfolder of a listed folder is reported in a message box and not
        // added.
        CurrentDialogs().inform(this, tr("Folder or SubFolder already present!"), FolderText(path));
        return;
    }
    AppendFolderRow(path);
    // The new row takes the focus: an Enter pressed next answers the dialog instead of opening the chooser
    // again from the link or the drive that was used.
    foldersView->setCurrentItem(foldersView->topLevelItem(foldersView->topLevelItemCount() - 1));
    foldersView->setFocus(Qt::OtherFocusReason);
}

void CSearchLocations_LogicalDrives::AppendFolderRow(const QByteArray& path)
{
    auto* item = new QTreeWidgetItem;
    item->setText(PathColumn, FolderText(path));
    // The column is narrow; the whole path shows when the pointer rests on it.
    item->setToolTip(PathColumn, FolderText(path));
    item->setIcon(PathColumn, CSystemImageList::FolderIcon());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // New rows start checked, so each added folder counts as selected until the user unchecks it.
    item->setCheckState(PathColumn, Qt::Checked);
    item->setTextAlignment(FilesColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    // The id, not the row number, identifies the row in the controller's signals, because rows
    // move up when rows above them are deleted.
    const std::uint64_t rowId = controller.MakeRowId();
    item->setData(PathColumn, RowIdRole, QVariant::fromValue<quint64>(rowId));
    item->setData(PathColumn, RawPathRole, path);
    foldersView->addTopLevelItem(item);
    // The map entry is in place before the worker starts, so a report the controller sends during
    // StartRoot still finds the row.
    rowsById.insert(rowId, item);

    const int row = foldersView->topLevelItemCount() - 1;
    // Without a worker the row would sit there looking untouched; the log says why it is not scanned.
    if (!controller.StartRoot(row, path, rowId))
        item->setText(StatusColumn, QString::fromLatin1(NotScannedLabel));
}

QTreeWidgetItem* CSearchLocations_LogicalDrives::RowOf(std::uint64_t rowId) const
{
    // Null for ids that were never listed or whose rows are deleted.
    return rowsById.value(rowId, nullptr);
}

void CSearchLocations_LogicalDrives::OnRowChanged(quint64 rowId, qint32 state, quint64 filesFound,
                                                  quint64 totalBytes)
{
    QTreeWidgetItem* item = RowOf(rowId);
    if (item == nullptr)
        return;
    // Each report overwrites all three columns: the state label and the two counts formatted by
    // FormatNumber.
    item->setText(StatusColumn, QString::fromLatin1(ScanStateLabel(state)));
    item->setText(FilesColumn, QString::fromStdString(FormatNumber(filesFound)));
    item->setText(SizeColumn, QString::fromStdString(FormatNumber(totalBytes)));
}

void CSearchLocations_LogicalDrives::OnRootFilteredOut(quint64 rowId, quint64 excludedFolders,
                                                       quint64 smallFilesSkipped, quint64 minimumFileSize)
{
    // The filter summary goes into the status cell's tooltip and leaves the status text to
    // OnRowChanged.
    if (QTreeWidgetItem* item = RowOf(rowId))
        item->setToolTip(StatusColumn, tr("Left out: %1 folders, %2 files smaller than %3 bytes.")
                                           .arg(QString::fromStdString(FormatNumber(excludedFolders)),
                                                QString::fromStdString(FormatNumber(smallFilesSkipped)),
                                                QString::fromStdString(FormatNumber(minimumFileSize))));
}

void CSearchLocations_LogicalDrives::DeleteCheckedFolders()
{
    // Nothing happens while a wait is under way or when the list is empty.
    if (IsWaiting() || foldersView->topLevelItemCount() == 0)
        return;
    // Only deleting every row asks first; a partial selection is deleted without a question, and
    // No leaves every row in place.
    if (CheckedFolderCount() == foldersView->topLevelItemCount() &&
        !CurrentDialogs().confirm(this, tr("Please confirm!"),
                                  tr("All items are checked! Are you sure you want to delete all Additional Folders?")))
        return;

    std::vector<QTreeWidgetItem*> checked;
    // All checked items are collected, bottom row first, before any is deleted, so the list does
    // not change while it is walked.
    for (int row = foldersView->topLevelItemCount() - 1; row >= 0; --row) {
        QTreeWidgetItem* item = foldersView->topLevelItem(row);
        if (item->checkState(PathColumn) == Qt::Checked)
            checked.push_back(item);
    }
    // Setting waiting makes IsWaiting true, which the sheet's OK and Cancel check.
    waiting = true;
    // The user may not change the rows while their workers are being stopped.
    setEnabled(false);
    // Each row's final report and its outcome lines come out before the row goes.
    for (QTreeWidgetItem* item : checked)
        controller.StopRootAndWait(item->data(PathColumn, RowIdRole).value<quint64>());
    // All workers are stopped before any item goes, and each id leaves rowsById before its item is
    // deleted, so later reports for it are dropped by RowOf.
    for (QTreeWidgetItem* item : checked) {
        rowsById.remove(item->data(PathColumn, RowIdRole).value<quint64>());
        delete item;
    }
    setEnabled(true);
    waiting = false;
    // Refreshes the count and the link at once instead of at the next poll, and restarts the poll
    // timer as a side effect.
    OnFolderCountTimer();
}

void CSearchLocations_LogicalDrives::StopTimers()
{
    folderCountTimer->stop();
    loadTimer->stop();
    addFolderTimer->stop();
}

void CSearchLocations_LogicalDrives::OnOK()
{
    // The timers stop first so that no poll, load or chooser fires while the workers are being
    // finished.
    StopTimers();
    controller.Finish();
    // Saved after Finish, with every row, checked or not.
    SaveProjectFolders();
    WriteSetting(QStringLiteral("ShowFoldersAndDrivesDlgOnStartup"), showAtStartupBox->isChecked() ? 1 : 0);
}

void CSearchLocations_LogicalDrives::OnCancel()
{
    StopTimers();
    // Cancel stops every worker and waits for them; nothing is saved to the project file or to the
    // settings.
    controller.StopAllAndWait();
}

void CSearchLocations_LogicalDrives::SaveProjectFolders()
{
    // Without a project file, the folder list is not kept.
    if (project == nullptr)
        return;
    CIniFile& file = *project;
    std::vector<std::string> folders;
    for (int row = 0; row < foldersView->topLevelItemCount(); ++row)
        folders.push_back(foldersView->topLevelItem(row)->data(PathColumn, RawPathRole).toByteArray().toStdString());
    std::string error;
    // A failed write is only logged, and OK still closes the sheet.
    if (!ProjectFolders::Write(file, folders, error))
        log.WriteLine(
            tr("Could not save the additional folders to %1: %2.").arg(FromBytes(file.path()), FromBytes(error)));
}

void CSearchLocations_LogicalDrives::LoadProjectFolders()
{
    if (project == nullptr)
        return;
    const CIniFile& file = *project;
    const ProjectFolders::StoredFolders stored = ProjectFolders::Read(file);
    for (const std::string& folder : stored.folders) {
        struct stat status {
        };
        // An empty entry, or one that stat cannot reach, is logged with its path and skipped; it
        // gets no row and no worker.
        if (folder.empty() || ::stat(folder.c_str(), &status) != 0) {
            log.WriteLine(tr("Additional Folder not available anymore: ") + FromBytes(folder));
            continue;
        }
        // Each loaded folder starts its own scan, as a folder added by hand does.
        AppendFolderRow(QByteArray::fromStdString(folder));
    }
    // The summary line covers one of three cases: a count that is not a number, exactly one
    // missing entry, or several.
    if (!stored.countValid) {
        log.WriteLine(tr("The folder count \"%1\" in %2 is not a number of folders; the %3 folder entries found in it "
                      "were loaded.")
                       .arg(FromBytes(stored.countText), FromBytes(file.path()))
                       .arg(stored.folders.size()));
    } else if (stored.missingCount == 1) {
        // One listed entry is gone: the line for a folder that is not there, with no folder to name.
        log.WriteLine(tr("Additional Folder not available anymore: "));
    } else if (stored.missingCount > 1) {
        // The total adds the missing entries to those read; for example, 2 missing and 5 read
        // gives "2 of the 7 folders".
        log.WriteLine(tr("%1 of the %2 folders listed in %3 are missing from it.")
                       .arg(QString::fromStdString(FormatNumber(stored.missingCount)),
                            QString::fromStdString(FormatNumber(stored.missingCount + stored.folders.size())),
                            FromBytes(file.path())));
    }
}
