#pragma once

#include "chrome/ApplicationLook.h"
#include "frame/SelectionRelay.h"
#include "panes/CIEDemoView.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class CIniFile;
class ContentCheckController;
class ContentVerdictCache;
class DeletionController;
class DeletionDialogs;
class ResultsSession;
class CIterationsListFormView;
class CListBox_Duplicates_DockingPane;
class COrlentaDoc;
class CPropertiesWnd;
class CommandSet;
class COutlookBar;
class COutputWnd;
class CPropertySheetScan;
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
    // The scan dialog over the session's index, the output log and the project file; OK stores its totals here.
    // The caller owns it.
    CPropertySheetScan* NewScanSheet();
    // The scan dialog's totals after OK: kept in the session, which passes them on to the panes that show them.
    void StoreScanTotals(qint64 groups, qint64 duplicates, quint64 originalBytes, quint64 allBytes);
    // The results the panes show: the index, the content verdicts, the selection and the scan totals.
    ResultsSession& session() const { return *resultsSession; }
    // The project file that keeps the scan dialog's folders; its path is fixed when the frame is made.
    CIniFile* projectFile() const { return iniFile.get(); }
    // How "Export Results..." asks for the file; tests answer instead of the dialog.
    using SaveFileChooser = std::function<QString(QWidget* parent)>;
    static void SetExportFileChooser(SaveFileChooser chooser);

    // Counts, confirms and runs the three deletion commands; made on first use. The dialogs answer its questions.
    DeletionController* deletionCommands();
    DeletionDialogs* deletionDialogs();

    // "Compare Contents" (CMainFrameContentCheck.cpp). The verdicts are the window's: the members view's
    // Content column, the export and a deletion that keeps only proven copies all read them.
    enum class ContentScope { None, SelectedGroup, AllGroups };
    // How the command asks whether to compare the selected group or all groups; tests answer instead.
    using ContentScopeChooser = std::function<ContentScope(QWidget* parent)>;
    static void SetContentScopeChooser(ContentScopeChooser chooser);
    // Starts comparing the members of the selected group or of every group with duplicates; false when
    // nothing was started (a run is going, or there is nothing to compare: the user is told).
    bool CompareContents(ContentScope scope);
    ContentCheckController* contentCheckCommand() const { return contentCheck; }
    ContentVerdictCache& contentVerdicts() const;

    // How selections and results travel between the panes (SelectionRelay); the frame passes these on.
    SelectionRelay* selectionRelay() const { return relay; }
    void RefillPanesAfterScan(int checkedDriveCount, int checkedFolderCount);
    int OnCategorySelected(int report);
    int OnGroupSelected(int report);
    void PruneCategoryList();
    void ShowFiguresAfterDeletion();
    QTimer* showGroupTimer() const;

    // The selection colours of the current look, handed to the category list and the group list.
    QColor selectionTextColour() const { return selectionText; }
    QColor selectionBackColour() const { return selectionBack; }

signals:
    // The members view and the duplicates pane follow the application look through these.
    void LookChanged(int look);
    void SelectionColoursChanged(const QColor& text, const QColor& back);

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
    void ApplyCheckCommand(SelectionRelay::MemberChecks change);
    void UpdateDeleteSelectedCommand();
    void ApplyDeletionSettings();
    std::string SelectedGroupForDeletion();
    void WireContentCheck();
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
    ResultsSession* resultsSession;
    SelectionRelay* relay = nullptr;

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
    struct DeletionParts;
    std::shared_ptr<DeletionParts> deletionParts; // shared: its type is complete only where it is made
    DeletionController* deletion = nullptr;
    ContentCheckController* contentCheck = nullptr;
    QLabel* statusLabel = nullptr;
    QLabel* resultLabel = nullptr;
    QTimer* startupTimer = nullptr;
    QTimer* autoScanTimer = nullptr;
    // Run the scan command once at start-up.
    bool openScanSheetAtStart = true;
    QColor selectionText{255, 255, 255};
    QColor selectionBack{156, 156, 156};
    int currentLook = DefaultApplicationLook;
    bool fitDocksPending = false;
    // The Office 2007 scheme a look outside the list falls back to: the one applied last.
    int lastOffice2007Look = DefaultApplicationLook;

};
