#pragma once

#include "chrome/ApplicationLook.h"
#include "panes/CIEDemoView.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class CIniFile;
class ContentCheckCommand;
class ContentVerdictCache;
class DeletionCommands;
class CIterationsListFormView;
class CListBox_Duplicates_DockingPane;
class COrlentaDoc;
class CPropertiesWnd;
class CommandSet;
class COutlookBar;
class COutputWnd;
class CRibbonBar;
class CXtendedSplitterWnd;
class QAction;
class QDockWidget;
class QLabel;
class QListView;
class QTimer;
class QTreeView;
namespace _category_list_box
{
class CListBoxCategories;
}
using _category_list_box::CListBoxCategories;

// The application's only top-level window: ribbon, status bar, the "Duplicates" bar with the category list,
// the panes "Duplicate Files", "Output" and "Properties", and a splitter with the group members view above
// the documentation view. It handles the ribbon's commands, applies the application look and runs the
// start-up sequence (product tour, then the scan sheet).
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Brings back the window placement and the pane layout of the last session. The window (the standard size
    // on a first start) is kept inside the available area of the screen it opens on; the panes are fitted to it
    // once it is shown.
    void RestoreWindowLayout();
    // The same within a given available area, as a screen of that size would give it.
    void RestoreWindowLayout(const QRect& availableArea);
    // The wanted window geometry moved and shrunk to lie inside the available area, less the frame's margins.
    static QRect FitPlacement(const QRect& wanted, const QRect& availableArea, const QMargins& frameMargins);
    // Shrinks the docked panes in proportion where they take more of the window than in the standard layout.
    void FitDocksToWindow();
    // The panes' places when no saved layout says otherwise: Output and Properties at the right edge, Output
    // left of Properties, when the window is wide enough for the members view's columns beside them; below the
    // members view otherwise.
    void ArrangeDefaultLayout();
    // The first window on a screen with room for the wide layout; a window narrower than this gets Output and
    // Properties below the members view by default.
    static QSize WideLayoutSize();
    // Stops the product tour and the automatic scan from running, e.g. while rendering a snapshot.
    void CancelStartupSequence();

    void ApplyApplicationLook(int look);
    int applicationLook() const { return currentLook; }

    CommandSet* commands() const { return commandSet; }
    CRibbonBar* ribbonBar() const { return ribbon; }
    COutlookBar* outlookBar() const { return outlook; }
    CListBoxCategories* categoryList() const { return categoryListView; }
    QDockWidget* duplicatesPane() const { return duplicatesDock; }
    CListBox_Duplicates_DockingPane* duplicatesWnd() const { return duplicatesBody; }
    CListBoxCategories* duplicatesList() const;
    QDockWidget* outputPane() const { return outputDock; }
    COutputWnd* outputWnd() const { return output; }
    QDockWidget* propertiesPane() const { return propertiesDock; }
    CPropertiesWnd* propertiesWnd() const { return propertiesBody; }
    QTreeView* propertiesTree() const;
    CXtendedSplitterWnd* splitter() const { return clientSplitter; }
    CIterationsListFormView* membersView() const;
    CIEDemoView* documentationView() const { return documentationBrowser; }
    QLabel* statusPane() const { return statusLabel; }
    QLabel* resultPane() const { return resultLabel; }

    // The document whose name the title shows; it holds no data.
    COrlentaDoc* activeDocument() const;
    // Makes the file's name the title and lists it under "Recent Documents". Fails with a message naming the
    // file and the reason when it cannot be opened.
    bool OpenDocumentFile(const QString& path, QString* errorMessage = nullptr);
    QStringList RecentFiles() const;

    // Shows the check-and-delete popup at a screen point; its items run the ribbon's commands.
    void ShowDuplicatesMenu(const QPoint& screenPoint);

    // Runs the scan dialog for "Scan Duplicates" (424) or "Add Folder(s)" (425; the folder chooser opens by
    // itself), then refills the panes from the index.
    void RunScanSheet(int commandId);
    // The scan dialog's totals after OK: kept here and passed on to the panes that show them.
    void StoreScanTotals(qint64 groups, qint64 duplicates, quint64 originalBytes, quint64 allBytes);
    // The project file that keeps the scan dialog's folders; its path is fixed when the frame is made.
    CIniFile* projectFile() const { return iniFile.get(); }
    // How "Export Results..." asks for the file; tests answer instead of the dialog.
    using SaveFileChooser = std::function<QString(QWidget* parent)>;
    static void SetExportFileChooser(SaveFileChooser chooser);

    // Counts, confirms and runs the three deletion commands; made on first use.
    DeletionCommands* deletionCommands();

    // "Compare Contents" (CMainFrameContentCheck.cpp). The verdicts are the window's: the members view's
    // Content column, the export and a deletion that keeps only proven copies all read them.
    enum class ContentScope { None, SelectedGroup, AllGroups };
    // How the command asks whether to compare the selected group or all groups; tests answer instead.
    using ContentScopeChooser = std::function<ContentScope(QWidget* parent)>;
    static void SetContentScopeChooser(ContentScopeChooser chooser);
    // Starts comparing the members of the selected group or of every group with duplicates; false when
    // nothing was started (a run is going, or there is nothing to compare: the user is told).
    bool CompareContents(ContentScope scope);
    ContentCheckCommand* contentCheckCommand() const { return contentCheck; }
    ContentVerdictCache& contentVerdicts() const { return *verdictCache; }

    // The selection relay (CMainFrameRelay.cpp).
    // After the scan sheet has closed: empties the lists and the members view, recounts the categories, refills
    // the category list, selects its first row and reports it. With no checked drive and no checked folder
    // (both counts 0 or less; a cancelled sheet reports both 0) the output pane says so.
    void RefillPanesAfterScan(int checkedDriveCount, int checkedFolderCount);
    // A category row was chosen: wParam-like report (a repeat of the last one is ignored).
    int OnCategorySelected(int report);
    // A group row was chosen.
    int OnGroupSelected(int report);
    // After a deletion: removes the rows of categories without an undeleted duplicate.
    void PruneCategoryList();
    // After a deletion of the checked members of all groups: clears every badge and every category's check count.
    void ClearCheckCounters();
    // After a deletion (CMainFrameTotals.cpp): every figure the panes show is derived again from the index, so
    // that none counts a file that is gone; the rows of groups and categories without a duplicate left go.
    void ShowFiguresAfterDeletion();
    // After each check change in the members view: the badges of the selected category row and group row.
    void UpdateSelectionBadges(int groupChecked, int remaining, int originalChecked, int categoryOriginalsChecked);
    QTimer* showGroupTimer() const { return showGroupTimerObject; }
    int lastGroupRow = -1;
    int lastCategoryReport = -1;
    // The category whose groups the duplicates pane lists; -1 when none. Its row may be gone after a deletion.
    int shownCategory = -1;

    // Category list row selected at start-up; updated when the window closes.
    int savedCategoryRow = 0;
    // Run the scan command once at start-up.
    bool openScanSheetAtStart = true;
    // Scan totals, written by the scan sheet's summary and derived again from the index after each deletion.
    qint64 scanGroups = 0;
    qint64 scanDuplicates = 0;
    quint64 scanOriginalBytes = 0;
    quint64 scanAllBytes = 0;
    // Selection colours handed to the category list and the group list.
    QColor selectionTextColour{255, 255, 255};
    QColor selectionBackColour{156, 156, 156};

signals:
    // The members view and the duplicates pane follow the application look through these.
    void LookChanged(int look);
    void SelectionColoursChanged(const QColor& text, const QColor& back);
    // The four scan totals were stored; the members view and the properties pane show them.
    void ScanTotalsStored(qint64 groups, qint64 duplicates, quint64 originalBytes, quint64 allBytes);

public slots:
    // Home
    void OnScanForDuplicates();
    void OnAddAdditionalFolders();
    void OnDeleteSelected();
    void OnDeleteAllSelected();
    void OnDeleteAllDuplicates();
    void OnCheckAllDuplicates();
    void OnCheckNone();
    void OnInvertSelection();
    void OnCompareContents();
    void OnGeneralSettings();
    // View
    void OnShowFileProperty();
    void OnShowOutputPane();
    void OnShowOutlookBar();
    void ShowDuplicatesPane();
    void ShowPropertiesPane();
    // Help
    void ShowProductTour();
    void OpenHelp();
    void OnShowOnlineHelpFile();
    void OnOnlineWebsiteHome();
    void OnOnlineContactPage();
    void OnEmailContactNow();
    void OnOnlineSupportPage();
    void OnAppAbout();
    // File
    void OnFileNew();
    void OnFileOpen();
    // File menu: the current results to a file (CMainFrameExport.cpp).
    void OnExportResults();
    void OnAppExit();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateRibbon();
    void CreateOutlookBar();
    void CreateStatusBar();
    void CreateDockingPanes();
    void DockOutputAndProperties(Qt::DockWidgetArea area);
    void CreateClient();
    void WireResultPanes();
    void WireCommands();
    // The check-mark and deletion commands (CMainFrameDeletion.cpp).
    void WireDeletionCommands();
    void ApplyCheckCommand(int command);
    void UpdateDeleteSelectedCommand();
    void WireContentCheck();
    void OnContentCheckFinished(bool cancelled);
    void OnShowGroupTimer();
    // Keyboard commands that act where the focus is (CMainFrameKeyboard.cpp).
    void WireEditCommands();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditUndo();
    void MoveFocusBetweenPanes(int step);
    // Defined with the help commands: the documentation view's first pages, its title and its commands.
    void WireDocumentationView();
    void Connect(int id, void (CMainFrame::*handler)());
    void SelectCategoryRow(int row);
    int SelectedCategoryKey() const;
    void TogglePane(QDockWidget* pane);
    void SaveWindowLayout() const;
    void RestoreWindowLayout(const QRect& availableArea, bool geometryRestored);
    void OnStartupTimer();
    void OnAutoScanTimer();
    void OpenAddress(const QString& address);
    void UpdateTitle();
    void OpenRecentDocument(const QString& path);
    void StoreRecentFiles(const QStringList& files);
    void AddToRecentFileList(const QString& path);

    COrlentaDoc* document;
    std::unique_ptr<CIniFile> iniFile;

    CommandSet* commandSet = nullptr;
    CRibbonBar* ribbon = nullptr;
    COutlookBar* outlook = nullptr;
    CListBoxCategories* categoryListView = nullptr;
    QDockWidget* duplicatesDock = nullptr;
    CListBox_Duplicates_DockingPane* duplicatesBody = nullptr;
    QDockWidget* outputDock = nullptr;
    COutputWnd* output = nullptr;
    QDockWidget* propertiesDock = nullptr;
    CPropertiesWnd* propertiesBody = nullptr;
    CXtendedSplitterWnd* clientSplitter = nullptr;
    QPointer<CIterationsListFormView> membersWidget;
    QPointer<CIEDemoView> documentationBrowser;
    class DeletionHost;
    std::shared_ptr<DeletionHost> deletionHost; // shared: its type is complete only where it is made
    DeletionCommands* deletion = nullptr;
    std::unique_ptr<ContentVerdictCache> verdictCache;
    ContentCheckCommand* contentCheck = nullptr;
    QLabel* statusLabel = nullptr;
    QLabel* resultLabel = nullptr;
    QTimer* startupTimer = nullptr;
    QTimer* autoScanTimer = nullptr;
    QTimer* showGroupTimerObject = nullptr;
    int currentLook = DefaultApplicationLook;
    bool fitDocksPending = false;
    // The Office 2007 scheme a look outside the list falls back to: the one applied last.
    int lastOffice2007Look = DefaultApplicationLook;

};
