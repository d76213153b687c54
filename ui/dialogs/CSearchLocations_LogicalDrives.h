#pragma once

#include "scan/DriveInventory.h"
#include "scan/WorkerTable.h"

#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CEmptyDrivesListCtrl;
class CMainFrame;
class CPlimsaHyperCtrl;
class QCheckBox;
class QLabel;
class QModelIndex;
class QStandardItemModel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class ScanRowSink;

// The boxes the page asks the user through; tests put their own answers here.
struct ScanPageDialogs {
    // The folder the user chose, or an empty string when the chooser was cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& startFolder)> chooseFolder;
    std::function<void(QWidget* parent, const QString& caption, const QString& text)> inform;
    // true for Yes.
    std::function<bool(QWidget* parent, const QString& caption, const QString& text)> confirm;
};

// The page of the scan dialog: the drives above, the additional folders below. Every folder added is scanned at
// once on a worker of its own, and its row shows the worker's files, bytes and state as they grow. The first scan
// of an opening (or OK) empties the scan index; closing the page (OK or Cancel) stops every worker and waits for
// them, painting on.
class CSearchLocations_LogicalDrives : public QWidget
{
    Q_OBJECT

public:
    // Folders list columns.
    enum FolderColumn { PathColumn = 0, FilesColumn = 1, SizeColumn = 2, StatusColumn = 3 };
    // The row's id and its folder as bytes, kept with column 0 of a folders row.
    static constexpr int RowIdRole = Qt::UserRole;
    static constexpr int RawPathRole = Qt::UserRole + 1;
    // The status of a row that gets no worker.
    static const char* const NotScannedLabel;

    explicit CSearchLocations_LogicalDrives(CMainFrame* frame, QWidget* parent = nullptr);
    ~CSearchLocations_LogicalDrives() override;

    // Replaces the boxes (all of them) for every page; returns the previous ones.
    static ScanPageDialogs SetDialogs(ScanPageDialogs dialogs);
    static ScanPageDialogs DefaultDialogs();
    // Where the drive list comes from; tests give a fixed list. An empty function restores the mount table.
    static void SetDriveInventorySource(std::function<std::vector<DriveInfo>()> source);

    // Set by the frame for "Add Folder(s)" before the page is shown: the chooser opens 250 ms after it.
    bool addFolderAtStart = false;
    // Where the folder chooser starts: the drive last double-clicked or the folder last chosen.
    QString currentFolder;

    // Runs once, when the page is first shown (or earlier when called).
    void InitialisePage();

    void LoadDriveInventory();
    void FillDrivesList();
    void LoadProjectFolders();
    void SaveProjectFolders();

    void AddAdditionalFolder(const QString& startFolder = QString());
    bool IsFolderPresent(const QByteArray& path) const;
    void DeleteCheckedFolders();

    // The sheet's two ways out. Both stop every worker and wait for them; OK then hands the totals to the frame
    // and saves the folders and the start-up choice.
    void OnOK();
    void OnCancel();
    // True while the page waits for workers; the sheet must not close meanwhile.
    bool IsWaiting() const { return waiting; }

    int CheckedDriveCount() const;
    int CheckedFolderCount() const;
    QStringList FolderPaths() const;

    CEmptyDrivesListCtrl* drivesList() const { return drivesView; }
    QTreeWidget* foldersList() const { return foldersView; }
    CPlimsaHyperCtrl* addLink() const { return addFolderLink; }
    CPlimsaHyperCtrl* deleteLink() const { return deleteFoldersLink; }
    QLabel* countText() const { return countLabel; }
    QCheckBox* startupBox() const { return showAtStartupBox; }
    const WorkerTable& workers() const { return *workerTable; }
    const std::vector<DriveInfo>& driveInventory() const { return drives; }

signals:
    // A root's worker has ended and its final state is shown.
    void RootEnded(quint64 rowId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Empties the scan index the first time this opening needs it empty.
    void EmptyIndexOnce();
    void CreateControls();
    void OnLinkActivated(int code);
    void OnDriveDoubleClicked(const QModelIndex& index);
    void OnFolderCountTimer();
    void OnLoadTimer();
    void OnReportsPending();
    void ApplyReports();
    void WriteRootOutcome(std::uint64_t rowId);
    void AppendFolderRow(const QByteArray& path);
    void StopAndWaitForWorkers();
    // Processes events until a worker ends or a short while has passed; keeps the window painting.
    bool PumpEvents();
    void OutputLine(const QString& text) const;
    QTreeWidgetItem* RowOf(std::uint64_t rowId) const;

    CMainFrame* mainFrame;
    CEmptyDrivesListCtrl* drivesView = nullptr;
    QStandardItemModel* drivesModel = nullptr;
    QTreeWidget* foldersView = nullptr;
    CPlimsaHyperCtrl* addFolderLink = nullptr;
    CPlimsaHyperCtrl* deleteFoldersLink = nullptr;
    QLabel* countLabel = nullptr;
    QCheckBox* showAtStartupBox = nullptr;
    QLabel* drivesTitle = nullptr;
    QLabel* foldersTitle = nullptr;
    QFont titleFont;
    QTimer* folderCountTimer = nullptr;
    QTimer* loadTimer = nullptr;
    QTimer* addFolderTimer = nullptr;
    QTimer* reportTimer = nullptr;
    QElapsedTimer sinceLastReport;

    std::vector<DriveInfo> drives;
    // Declared before the worker table so that it outlives the workers, which hold it only weakly.
    std::shared_ptr<ScanRowSink> rowSink;
    std::unique_ptr<WorkerTable> workerTable;
    QHash<quint64, QTreeWidgetItem*> rowsById;
    bool initialised = false;
    bool waiting = false;
    // Whether this opening has emptied the scan index yet: its first scan does, or OK; a dialog cancelled before
    // any scan leaves the results the window shows as they were.
    bool indexEmptied = false;
};
