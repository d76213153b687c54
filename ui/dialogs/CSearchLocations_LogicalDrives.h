#pragma once

#include "scan/DriveInventory.h"
#include "scan/WorkerTable.h"

#include <QFont>
#include <QHash>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class CEmptyDrivesListCtrl;
class CIniFile;
class CPlimsaHyperCtrl;
class LogSink;
class QCheckBox;
class QLabel;
class QModelIndex;
class QStandardItemModel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class ScanController;

// The boxes the page asks the user through; tests put their own answers here.
struct ScanPageDialogs {
    // The folder the user chose, or an empty string when the chooser was cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& startFolder)> chooseFolder;
    std::function<void(QWidget* parent, const QString& caption, const QString& text)> inform;
    // true for Yes.
    std::function<bool(QWidget* parent, const QString& caption, const QString& text)> confirm;
};

// The page of the scan dialog: the drives above, the additional folders below. Every folder added is scanned at
// once by the scan controller, and its row shows the worker's files, bytes and state as they grow. Closing the
// page (OK or Cancel) stops every worker and waits for them, painting on; OK ends the controller's scan, which
// hands the totals on. The page writes its own lines (the project's folders) to the log sink; the project file
// may be absent, and then no folders are loaded or saved.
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

    CSearchLocations_LogicalDrives(ScanController& scanController, LogSink& logSink, CIniFile* projectFile,
                                   QWidget* parent = nullptr);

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

    // The sheet's two ways out. Both stop every worker and wait for them; OK then ends the controller's scan
    // (its totals go to whoever listens) and saves the folders and the start-up choice.
    void OnOK();
    void OnCancel();
    // True while the page waits for workers; the sheet must not close meanwhile.
    bool IsWaiting() const;

    int CheckedDriveCount() const;
    int CheckedFolderCount() const;
    QStringList FolderPaths() const;

    CEmptyDrivesListCtrl* drivesList() const { return drivesView; }
    QTreeWidget* foldersList() const { return foldersView; }
    CPlimsaHyperCtrl* addLink() const { return addFolderLink; }
    CPlimsaHyperCtrl* deleteLink() const { return deleteFoldersLink; }
    QLabel* countText() const { return countLabel; }
    QCheckBox* startupBox() const { return showAtStartupBox; }
    const WorkerTable& workers() const;
    const std::vector<DriveInfo>& driveInventory() const { return drives; }

signals:
    // A root's worker has ended and its final state is shown.
    void RootEnded(quint64 rowId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void OnLinkActivated(int code);
    void OnDriveDoubleClicked(const QModelIndex& index);
    void OnFolderCountTimer();
    void OnLoadTimer();
    void OnRowChanged(quint64 rowId, qint32 state, quint64 filesFound, quint64 totalBytes);
    void OnRootFilteredOut(quint64 rowId, quint64 excludedFolders, quint64 smallFilesSkipped,
                           quint64 minimumFileSize);
    void AppendFolderRow(const QByteArray& path);
    void StopTimers();
    QTreeWidgetItem* RowOf(std::uint64_t rowId) const;

    ScanController& controller;
    LogSink& log;
    CIniFile* project;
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

    std::vector<DriveInfo> drives;
    QHash<quint64, QTreeWidgetItem*> rowsById;
    bool initialised = false;
    // While checked rows are being stopped and deleted.
    bool waiting = false;
};
