#include "frame/CMainFrame.h"

#include "project/CIniFile.h"
#include "dialogs/CMyPropertySheet.h"
#include "settings/Settings.h"
#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "panes/CListBox_Duplicates_DockingPane.h"
#include "panes/COutputWnd.h"
#include "panes/CPropertiesWnd.h"
#include "scan/ContentCheck.h"
#include "dialogs/CAboutDlg.h"
#include "frame/CFerrulo_App.h"
#include "panes/CIEDemoView.h"
#include "project/COrlentaDoc.h"
#include "chrome/COutlookBar.h"
#include "chrome/CRibbonBar.h"
#include "controls/CXtendedSplitterWnd.h"
#include "controllers/ContentCheckController.h"
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"
#include "chrome/DesktopLauncher.h"
#include "frame/SelectionRelay.h"
#include "session/ResultsSession.h"
#include "chrome/DockTitleStyle.h"
#include "desktop/MakerLinks.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Start-up timers: the product tour 200 ms after creation, the scan sheet 500 ms after that.
constexpr int TIMER_STARTUP_PERIOD = 200;
constexpr int TIMER_AUTO_SCAN_PERIOD = 500;

// The status panes are as wide as these texts, so the category summary line has room.
const char* const StatusPaneWidthText =
    "XXXXXXXXXXXXXXXX2AAAAAAZZAXXXXXXXXXXXXXXXX2XXXXXXXXXXXXXXXX2XXXXXXXXXXXXXXXXXXXXXX2";
const char* const ResultPaneWidthText = "XXXXXXXXXXXXXXXX2AAAAAAZZA";

// 2: the output pane moved to the right edge, beside the properties pane.
// 3: the output and properties panes moved below the members view, so that it shows every column at 1280 x 800.
constexpr int LayoutVersion = 3;

// The layout as made for a window of StandardWindowSize; a smaller window gets the same shares of its size.
constexpr QSize StandardWindowSize(1280, 800);
constexpr int OutlookBarWidth = 230;
constexpr int GroupsPaneWidth = 170;
constexpr int OutputPaneWidth = 480;
constexpr int PropertiesPaneWidth = 380;
constexpr int BottomPanesHeight = 190;
// A wide window docks Output and Properties at the right edge. The members view then needs room for its ten
// columns at their contents' widths (measured with the desktop's default font: "#" 56, File Name 72, Size 67,
// the three times 137 each, State 65, Description 82, Content 58), with Path at its heading's width, which is
// the first column to give way: about 850 pixels, plus the pane separators.
constexpr int MemberColumnsWidth = 860;
constexpr int RightOutputPaneWidth = 240;
constexpr int RightPropertiesPaneWidth = 340;
constexpr int PaneSeparatorsWidth = 20;
constexpr int WideWindowWidth = OutlookBarWidth + GroupsPaneWidth + MemberColumnsWidth + RightOutputPaneWidth +
                                RightPropertiesPaneWidth + PaneSeparatorsWidth;
// The first window on a screen that has room for the wide layout.
constexpr QSize WideWindowSize(WideWindowWidth, 1000);

// A status bar pane whose preferred width is that of a fixed text; it may still shrink with the window.
class StatusPane : public QLabel
{
public:
    StatusPane(const QString& text, const QString& widthText) : QLabel(text), widthDefiningText(widthText) {}

    QSize sizeHint() const override
    {
        const QSize hint = QLabel::sizeHint();
        const QMargins margins = contentsMargins();
        return {fontMetrics().horizontalAdvance(widthDefiningText) + margins.left() + margins.right() + 2 * margin()
                    + 12,
                hint.height()};
    }
    QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

private:
    QString widthDefiningText;
};

// Keeps the wait cursor up while a look is switched; every widget is polished again, which takes a moment.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QDockWidget* MakeDock(const QString& caption, const QString& objectName, QDockWidget::DockWidgetFeatures features,
                      const QString& iconName, QWidget* body, QWidget* parent)
{
    // One style for every pane's caption buttons, owned by the frame.
    auto* captionStyle = parent->findChild<DockTitleStyle*>(QString(), Qt::FindDirectChildrenOnly);
    if (captionStyle == nullptr) {
        captionStyle = new DockTitleStyle;
        captionStyle->setParent(parent);
    }
    auto* dock = new QDockWidget(caption, parent);
    dock->setStyle(captionStyle);
    dock->setObjectName(objectName);
    dock->setFeatures(features);
    dock->setWindowIcon(CommandSet::Icon(iconName));
    dock->setWidget(body);
    return dock;
}

}

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), document(new COrlentaDoc(this)), iniFile(std::make_unique<CIniFile>(CIniFile::PathFromSettings())),
      resultsSession(new ResultsSession(this))
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(CommandSet::ApplicationIcon());
    setAcceptDrops(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);

    currentLook = Settings::ApplicationLook();
    resultsSession->SetSavedCategoryRow(Settings::CategoryCurrentSel());
    openScanSheetAtStart = Settings::OpenScanSheetAtStartup();

    CreateRibbon();
    CreateOutlookBar();
    CreateStatusBar();
    CreateDockingPanes();
    CreateClient();
    WireResultPanes();
    WireCommands();
    WireDeletionCommands();
    WireContentCheck();
    WireDocumentationView();
    connect(document, &COrlentaDoc::TitleChanged, this, &CMainFrame::UpdateTitle);
    UpdateTitle();
    ribbon->SetRecentDocuments(RecentFiles());

    ApplyApplicationLook(currentLook);

    startupTimer = new QTimer(this);
    startupTimer->setObjectName(QStringLiteral("TIMER_STARTUP"));
    startupTimer->setSingleShot(true);
    startupTimer->setInterval(TIMER_STARTUP_PERIOD);
    connect(startupTimer, &QTimer::timeout, this, &CMainFrame::OnStartupTimer);
    autoScanTimer = new QTimer(this);
    autoScanTimer->setObjectName(QStringLiteral("TIMER_AUTO_SCAN"));
    autoScanTimer->setSingleShot(true);
    autoScanTimer->setInterval(TIMER_AUTO_SCAN_PERIOD);
    connect(autoScanTimer, &QTimer::timeout, this, &CMainFrame::OnAutoScanTimer);
    startupTimer->start();
}


CMainFrame::~CMainFrame()
{
    // The worker of a content check still going stops before the cache it will fill goes.
    delete contentCheck;
    contentCheck = nullptr;
}

void CMainFrame::CreateRibbon()
{
    commandSet = new CommandSet(this);
    // Shortcuts work wherever the focus is in the window, also in floating panes.
    addActions(commandSet->actions());
    ribbon = new CRibbonBar(commandSet, this);
    setMenuWidget(ribbon);
    connect(ribbon, &CRibbonBar::RecentDocumentActivated, this, &CMainFrame::OpenRecentDocument);
}

void CMainFrame::CreateOutlookBar()
{
    outlook = new COutlookBar(tr("Duplicates"), this);
    categoryListView = new CListBoxCategories;
    categoryListView->setObjectName(QStringLiteral("categoryList"));
    categoryListView->setAccessibleName(tr("Groups"));
    categoryListView->SetCategoryMode(true);
    categoryListView->SetIndex(resultsSession->index());
    categoryListView->SetupList(selectionBack, selectionText, true, false);
    outlook->AddPage(categoryListView, tr("Groups"), CommandSet::Icon(QStringLiteral("folder-saved-search")));
    addDockWidget(Qt::LeftDockWidgetArea, outlook);
    outlook->SetPageAnimation(Settings::OutlookAnimation());
    SelectCategoryRow(resultsSession->savedCategoryRow());
}

void CMainFrame::CreateStatusBar()
{
    statusLabel = new StatusPane(tr("Status"), QString::fromLatin1(StatusPaneWidthText));
    statusLabel->setObjectName(QStringLiteral("statusPane"));
    resultLabel = new StatusPane(tr("Result"), QString::fromLatin1(ResultPaneWidthText));
    resultLabel->setObjectName(QStringLiteral("resultPane"));
    statusBar()->addWidget(statusLabel);
    statusBar()->addPermanentWidget(resultLabel);
}

void CMainFrame::CreateDockingPanes()
{
    duplicatesBody = new CListBox_Duplicates_DockingPane(resultsSession->index());
    duplicatesBody->setObjectName(QStringLiteral("duplicatesWnd"));
    duplicatesBody->groupList()->setObjectName(QStringLiteral("duplicatesList"));
    duplicatesDock = MakeDock(tr("Duplicate Files"), QStringLiteral("duplicatesPane"),
                              QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable,
                              QStringLiteral("edit-copy"), duplicatesBody, this);

    output = new COutputWnd;
    output->setObjectName(QStringLiteral("outputWnd"));
    outputDock = MakeDock(tr("Output"), QStringLiteral("outputPane"),
                          QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                              | QDockWidget::DockWidgetFloatable,
                          QStringLiteral("utilities-terminal"), output, this);

    propertiesBody = new CPropertiesWnd;
    propertiesDock = MakeDock(tr("Properties"), QStringLiteral("propertiesPane"),
                              QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                                  | QDockWidget::DockWidgetFloatable,
                              QStringLiteral("document-properties"), propertiesBody, this);

    // Left, full height: the category bar, then the groups of the chosen category. The log and the properties go
    // below the members view until the window is known to be wide enough for them at the right edge.
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, duplicatesDock);
    splitDockWidget(outlook, duplicatesDock, Qt::Horizontal);
    resizeDocks({outlook, duplicatesDock}, {OutlookBarWidth, GroupsPaneWidth}, Qt::Horizontal);
    DockOutputAndProperties(Qt::BottomDockWidgetArea);
}

void CMainFrame::DockOutputAndProperties(Qt::DockWidgetArea area)
{
    // At the right edge the two panes run from the ribbon down to the status bar. Below the members view they
    // sit side by side and the bottom row also takes the corner, so that the members view keeps the window's
    // width for its ten columns and the log gets room for its long lines.
    const bool right = area == Qt::RightDockWidgetArea;
    setCorner(Qt::BottomRightCorner, right ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea);
    addDockWidget(area, outputDock);
    splitDockWidget(outputDock, propertiesDock, Qt::Horizontal);
    if (right) {
        resizeDocks({outputDock, propertiesDock}, {RightOutputPaneWidth, RightPropertiesPaneWidth}, Qt::Horizontal);
    } else {
        resizeDocks({outputDock, propertiesDock}, {OutputPaneWidth, PropertiesPaneWidth}, Qt::Horizontal);
        resizeDocks({outputDock, propertiesDock}, {BottomPanesHeight, BottomPanesHeight}, Qt::Vertical);
    }
}

QSize CMainFrame::WideLayoutSize()
{
    return WideWindowSize;
}

void CMainFrame::ArrangeDefaultLayout()
{
    for (QDockWidget* dock : {outputDock, propertiesDock}) {
        dock->setFloating(false);
        dock->show();
    }
    DockOutputAndProperties(width() >= WideWindowWidth ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea);
}

void CMainFrame::CreateClient()
{
    clientSplitter = new CXtendedSplitterWnd(Qt::Vertical, this);
    clientSplitter->setObjectName(QStringLiteral("clientSplitter"));
    clientSplitter->setAccessibleName(tr("Group members and user guide"));
    clientSplitter->setChildrenCollapsible(false);

    auto* members = new CIterationsListFormView;
    members->SetIndex(resultsSession->index());
    membersWidget = members;

    auto* browser = new CIEDemoView;
    documentationBrowser = browser;

    clientSplitter->addWidget(members);
    clientSplitter->addWidget(browser);
    clientSplitter->setStretchFactor(0, 3);
    clientSplitter->setStretchFactor(1, 1);
    clientSplitter->setSizes({500, 230});
    setCentralWidget(clientSplitter);
}

void CMainFrame::Connect(int id, void (CMainFrame::*handler)())
{
    if (QAction* action = commandSet->action(id))
        connect(action, &QAction::triggered, this, handler);
}

void CMainFrame::WireCommands()
{
    Connect(IDC_BUTTON_SCAN_FOR_DUPLICATES, &CMainFrame::OnScanForDuplicates);
    Connect(IDC_BUTTON_ADD_ADDITIONAL_FOLDERS, &CMainFrame::OnAddAdditionalFolders);
    Connect(IDC_BUTTON_DELETE_SELECTED_DUPLICATES, &CMainFrame::OnDeleteSelected);
    Connect(IDC_BUTTON_DELETE_ALL_SELECTED_DUPLICATES, &CMainFrame::OnDeleteAllSelected);
    Connect(IDC_BUTTON_DELETE_ALL_DUPLICATES, &CMainFrame::OnDeleteAllDuplicates);
    Connect(ID_BUTTON_CHECK_ALL_DUPLICATES, &CMainFrame::OnCheckAllDuplicates);
    Connect(ID_BUTTON_CHECK_NONE, &CMainFrame::OnCheckNone);
    Connect(ID_BUTTON_INVERT_SELECTION, &CMainFrame::OnInvertSelection);
    Connect(ID_BUTTON_COMPARE_CONTENTS, &CMainFrame::OnCompareContents);
    Connect(ID_BUTTON_GENERAL_SETTINGS, &CMainFrame::OnGeneralSettings);

    Connect(ID_BUTTON_SHOW_FILE_PROPERTY, &CMainFrame::OnShowFileProperty);
    Connect(ID_BUTTON_SHOW_OUTPUT_PANE, &CMainFrame::OnShowOutputPane);
    Connect(ID_BUTTON_SHOW_OUTLOOK_BAR, &CMainFrame::OnShowOutlookBar);
    Connect(ID_VIEW_DUPLICATES_PANE, &CMainFrame::ShowDuplicatesPane);
    Connect(ID_VIEW_PROPERTIES_PANE, &CMainFrame::ShowPropertiesPane);
    for (const int look : ApplicationLooks()) {
        if (QAction* action = commandSet->action(look))
            connect(action, &QAction::triggered, this, [this, look] { ApplyApplicationLook(look); });
    }

    Connect(ID_BUTTON_SHOW_PRODUCT_TOUR, &CMainFrame::ShowProductTour);
    Connect(ID_BUTTON_SHOW_LOCAL_HELP_FILE, &CMainFrame::OpenHelp);
    Connect(ID_HELP, &CMainFrame::OpenHelp);
    Connect(ID_BUTTON_SHOW_ONLINE_HELP_FILE, &CMainFrame::OnShowOnlineHelpFile);
    Connect(ID_BUTTON_ONLINE_WEBSITE_HOME, &CMainFrame::OnOnlineWebsiteHome);
    Connect(ID_BUTTON_ONLINE_CONTACT_PAGE, &CMainFrame::OnOnlineContactPage);
    Connect(ID_BUTTON_EMAIL_CONTACT_NOW, &CMainFrame::OnEmailContactNow);
    Connect(ID_BUTTON_ONLINE_SUPPORT_PAGE, &CMainFrame::OnOnlineSupportPage);
    Connect(ID_APP_ABOUT, &CMainFrame::OnAppAbout);
    for (const int id : {ID_BUTTON_PRODUCT_VEXAL_UI, ID_BUTTON_PRODUCT_PLIMSA_LINKS, ID_BUTTON_PRODUCT_ORLENTA_NOTES,
                         ID_BUTTON_PRODUCT_DRIVE_INVENTORY}) {
        if (QAction* action = commandSet->action(id))
            connect(action, &QAction::triggered, this, [this, id] { OpenAddress(CommandSet::ProductPageAddress(id)); });
    }

    Connect(ID_FILE_NEW, &CMainFrame::OnFileNew);
    Connect(ID_FILE_EXPORT_RESULTS, &CMainFrame::OnExportResults);
    Connect(ID_FILE_CLOSE, &CMainFrame::OnFileNew);
    Connect(ID_FILE_OPEN, &CMainFrame::OnFileOpen);
    Connect(ID_APP_EXIT, &CMainFrame::OnAppExit);
    // The document holds nothing, so saving would only empty the file that was opened: there is nothing
    // to save, and the command stays off.
    if (QAction* save = commandSet->action(ID_FILE_SAVE))
        save->setEnabled(false);
}

QRect CMainFrame::FitPlacement(const QRect& wanted, const QRect& availableArea, const QMargins& frameMargins)
{
    const QRect room = availableArea.marginsRemoved(frameMargins);
    if (room.isEmpty())
        return wanted;
    const QSize size = wanted.size().boundedTo(room.size()).expandedTo(QSize(1, 1));
    const int x = std::clamp(wanted.x(), room.left(), room.right() + 1 - size.width());
    const int y = std::clamp(wanted.y(), room.top(), room.bottom() + 1 - size.height());
    return {QPoint(x, y), size};
}

void CMainFrame::RestoreWindowLayout()
{
    const QByteArray geometry = Settings::MainFrameGeometry();
    const bool restored = !geometry.isEmpty() && restoreGeometry(geometry);
    // The window opens on the screen its saved place lies on, else on the one it was given.
    QScreen* target = restored ? QGuiApplication::screenAt(this->geometry().center()) : nullptr;
    if (target == nullptr)
        target = screen();
    RestoreWindowLayout(target != nullptr ? target->availableGeometry() : QRect(), restored);
}

void CMainFrame::RestoreWindowLayout(const QRect& availableArea)
{
    const QByteArray geometry = Settings::MainFrameGeometry();
    RestoreWindowLayout(availableArea, !geometry.isEmpty() && restoreGeometry(geometry));
}

void CMainFrame::RestoreWindowLayout(const QRect& availableArea, bool geometryRestored)
{
    // Before the first show the window manager's frame is unknown: room is kept for a title bar.
    QMargins frame(0, 0, 0, 0);
    if (isVisible())
        frame = QMargins(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    else
        frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));

    if (!geometryRestored) {
        // First start: the standard size, or the whole screen when that is smaller, centred. A screen with room
        // for the wide layout gets a window wide enough for it.
        const bool wide = availableArea.marginsRemoved(frame).width() >= WideWindowWidth;
        QRect first(QPoint(0, 0), wide ? WideWindowSize : StandardWindowSize);
        if (!availableArea.isEmpty())
            first.moveCenter(availableArea.marginsRemoved(frame).center());
        setGeometry(FitPlacement(first, availableArea, frame));
    } else if (!isMaximized() && !isFullScreen()) {
        // A saved place from a larger screen, or from a screen no longer there, is brought onto this one.
        setGeometry(FitPlacement(geometry(), availableArea, frame));
    }
    // A saved layout stays as the user left it, whatever the screen; without one the window's width decides.
    if (!restoreState(Settings::MainFrameState(), LayoutVersion))
        ArrangeDefaultLayout();
    // A pane that cannot be closed must not stay hidden because an older layout had it so; the Outlook bar
    // can be hidden by its command, and stays as the user left it.
    duplicatesDock->show();
    // The panes' sizes are known once the window is laid out; then they are fitted to it.
    fitDocksPending = true;
    if (isVisible())
        QTimer::singleShot(0, this, &CMainFrame::FitDocksToWindow);
}

void CMainFrame::FitDocksToWindow()
{
    fitDocksPending = false;
    // The side panes may take the share of the window they have in the standard layout; beyond that they give
    // way, each in proportion to its width, so the members view keeps its share on a small screen and a
    // layout saved on a large one.
    const auto shrink = [this](const QList<QDockWidget*>& docks, Qt::Orientation orientation, int windowExtent,
                               int standardShare, int standardExtent) {
        QList<QDockWidget*> shown;
        QList<int> sizes;
        int total = 0;
        for (QDockWidget* dock : docks) {
            if (dock == nullptr || dock->isHidden() || dock->isFloating())
                continue;
            const int size = orientation == Qt::Horizontal ? dock->width() : dock->height();
            shown << dock;
            sizes << size;
            total += size;
        }
        const int allowed = windowExtent * standardShare / standardExtent;
        if (total <= allowed || total <= 0)
            return;
        for (int& size : sizes)
            size = size * allowed / total;
        resizeDocks(shown, sizes, orientation);
    };
    QList<QDockWidget*> left;
    QList<QDockWidget*> right;
    QList<QDockWidget*> bottom;
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const Qt::DockWidgetArea area = dockWidgetArea(dock);
        if (area == Qt::LeftDockWidgetArea)
            left << dock;
        else if (area == Qt::RightDockWidgetArea)
            right << dock;
        else if (area == Qt::BottomDockWidgetArea || area == Qt::TopDockWidgetArea)
            bottom << dock;
    }
    shrink(left, Qt::Horizontal, width(), OutlookBarWidth + GroupsPaneWidth, StandardWindowSize.width());
    // The right edge may take the share it has in the wide layout.
    shrink(right, Qt::Horizontal, width(), RightOutputPaneWidth + RightPropertiesPaneWidth, WideWindowWidth);
    // Panes side by side below the members view share one height; one of them stands for the row.
    if (!bottom.isEmpty()) {
        QList<QDockWidget*> row;
        for (QDockWidget* dock : bottom) {
            if (!dock->isHidden() && !dock->isFloating()) {
                row << dock;
                break;
            }
        }
        shrink(row, Qt::Vertical, height(), BottomPanesHeight, StandardWindowSize.height());
    }
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (fitDocksPending)
        QTimer::singleShot(0, this, &CMainFrame::FitDocksToWindow);
}

void CMainFrame::SaveWindowLayout() const
{
    Settings::SetMainFrameLayout(saveGeometry(), saveState(LayoutVersion));
}

void CMainFrame::CancelStartupSequence()
{
    startupTimer->stop();
    autoScanTimer->stop();
}

void CMainFrame::OnStartupTimer()
{
    if (QAction* tour = commandSet->action(ID_BUTTON_SHOW_PRODUCT_TOUR))
        tour->trigger();
    if (openScanSheetAtStart)
        autoScanTimer->start();
}

void CMainFrame::OnAutoScanTimer()
{
    if (QAction* scan = commandSet->action(IDC_BUTTON_SCAN_FOR_DUPLICATES))
        scan->trigger();
}

void CMainFrame::ApplyApplicationLook(int look)
{
    const WaitCursor waitCursor;
    currentLook = look;
    if (auto* app = qobject_cast<CFerrulo_App*>(QCoreApplication::instance()))
        app->applicationLook = look;

    const SelectionColours colours = SelectionColoursForLook(look);
    selectionText = ColourFromColorRef(colours.text);
    selectionBack = ColourFromColorRef(colours.back);
    if (membersWidget)
        emit LookChanged(look);

    const int schemeLook = EffectiveSchemeLook(look, lastOffice2007Look);
    if (schemeLook >= ID_VIEW_APPLOOK_OFF_2007_BLUE && schemeLook <= ID_VIEW_APPLOOK_OFF_2007_AQUA)
        lastOffice2007Look = schemeLook;
    QApplication::setPalette(PaletteForLook(schemeLook));
    setStyleSheet(StyleSheetForLook(schemeLook));
    if (QAction* action = commandSet->action(look))
        action->setChecked(true);
    else if (QAction* checked = commandSet->lookGroup()->checkedAction())
        checked->setChecked(false);

    if (output != nullptr)
        output->UpdateFonts();
    update();
    if (duplicatesDock != nullptr)
        emit SelectionColoursChanged(selectionText, selectionBack);

    Settings::SetApplicationLook(look);
}

void CMainFrame::TogglePane(QDockWidget* pane)
{
    if (pane == nullptr)
        return;
    pane->setVisible(pane->isHidden());
    if (!pane->isHidden())
        pane->raise();
}

void CMainFrame::OnShowFileProperty()
{
    TogglePane(propertiesDock);
    if (membersWidget)
        membersWidget->update();
}

void CMainFrame::OnShowOutputPane()
{
    TogglePane(outputDock);
    if (outputDock != nullptr && !outputDock->isHidden())
        output->mainList()->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::OnShowOutlookBar()
{
    TogglePane(outlook);
}

void CMainFrame::ShowDuplicatesPane()
{
    duplicatesDock->show();
    duplicatesDock->raise();
    duplicatesBody->groupList()->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::ShowPropertiesPane()
{
    propertiesDock->show();
    propertiesDock->raise();
    propertiesBody->grid()->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::ShowDuplicatesMenu(const QPoint& screenPoint)
{
    QMenu* menu = commandSet->CreateDuplicatesMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(screenPoint);
}

void CMainFrame::SelectCategoryRow(int row)
{
    if (row < 0 || row >= categoryListView->count())
        return;
    categoryListView->SetCurrentSelection(row);
    categoryListView->viewport()->update();
}

int CMainFrame::SelectedCategoryKey() const
{
    const int row = categoryListView->CurrentSelection();
    return row < 0 ? 0 : categoryListView->ItemKey(row);
}

void CMainFrame::WireResultPanes()
{
    relay = new SelectionRelay(*resultsSession,
                               {categoryListView, duplicatesBody, membersWidget, propertiesBody, output, statusLabel},
                               this);
    connect(duplicatesBody, &CListBox_Duplicates_DockingPane::ContextMenuRequested, this,
            &CMainFrame::ShowDuplicatesMenu);
    connect(this, &CMainFrame::SelectionColoursChanged, duplicatesBody,
            &CListBox_Duplicates_DockingPane::OnLookChanged);
    if (membersWidget) {
        connect(membersWidget, &CIterationsListFormView::ContextMenuRequested, this, &CMainFrame::ShowDuplicatesMenu);
        connect(this, &CMainFrame::LookChanged, membersWidget, &CIterationsListFormView::OnLookChanged);
    }
    WireEditCommands();
}

ContentVerdictCache& CMainFrame::contentVerdicts() const
{
    return resultsSession->verdicts();
}

void CMainFrame::RefillPanesAfterScan(int checkedDriveCount, int checkedFolderCount)
{
    relay->RefillPanesAfterScan(checkedDriveCount, checkedFolderCount);
}

int CMainFrame::OnCategorySelected(int report)
{
    return relay->OnCategorySelected(report);
}

int CMainFrame::OnGroupSelected(int report)
{
    return relay->OnGroupSelected(report);
}

void CMainFrame::PruneCategoryList()
{
    relay->PruneCategoryList();
}

void CMainFrame::ShowFiguresAfterDeletion()
{
    relay->ShowFiguresAfterDeletion();
}

QTimer* CMainFrame::showGroupTimer() const
{
    return relay->showGroupTimer();
}

CListBoxCategories* CMainFrame::duplicatesList() const
{
    return duplicatesBody->groupList();
}

QTreeView* CMainFrame::propertiesTree() const
{
    return propertiesBody->grid();
}

CIterationsListFormView* CMainFrame::membersView() const
{
    return membersWidget;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    resultsSession->SetSavedCategoryRow(SelectedCategoryKey());
    Settings::SetCategoryCurrentSel(resultsSession->savedCategoryRow());
    SaveWindowLayout();
    CancelStartupSequence();
    QMainWindow::closeEvent(event);
}

void CMainFrame::changeEvent(QEvent* event)
{
    // A new system font reaches the output lists too.
    if (event->type() == QEvent::FontChange && output != nullptr)
        output->UpdateFonts();
    QMainWindow::changeEvent(event);
}


void CMainFrame::OnGeneralSettings()
{
    CMyPropertySheet sheet(this, this);
    sheet.exec();
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CMainFrame::OpenAddress(const QString& address)
{
    if (address.isEmpty())
        return;
    if (!DesktopLauncher::Open(QUrl(address), this))
        statusLabel->setText(tr("Could not open %1: no program is set up to open it.").arg(address));
}

void CMainFrame::OnShowOnlineHelpFile()
{
    OpenAddress(MakerLinks::OnlineDocumentation());
}

void CMainFrame::OnOnlineWebsiteHome()
{
    OpenAddress(MakerLinks::HomePage());
}

void CMainFrame::OnOnlineContactPage()
{
    OpenAddress(MakerLinks::ContactPage());
}

void CMainFrame::OnOnlineSupportPage()
{
    OpenAddress(MakerLinks::SupportPage());
}

void CMainFrame::OnEmailContactNow()
{
    QUrl mail(QStringLiteral("mailto:") + MakerLinks::ContactMailAddress());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), MakerLinks::ContactMailSubject());
    mail.setQuery(query);
    OpenAddress(mail.toString());
}

COrlentaDoc* CMainFrame::activeDocument() const
{
    return document;
}

void CMainFrame::UpdateTitle()
{
    const QString title = document->title();
    setWindowTitle(title.isEmpty() ? tr("Ferrulo") : tr("%1 - Ferrulo").arg(title));
}

bool CMainFrame::OpenDocumentFile(const QString& path, QString* errorMessage)
{
    if (!document->OnOpenDocument(path, errorMessage))
        return false;
    AddToRecentFileList(document->pathName());
    return true;
}

void CMainFrame::OnFileNew()
{
    document->OnNewDocument();
}

void CMainFrame::OnFileOpen()
{
    if (documentationBrowser && documentationBrowser->IsActiveView()) {
        documentationBrowser->OnFileOpen();
        return;
    }
    const QString path = QFileDialog::getOpenFileName(this, tr("Open"));
    if (path.isEmpty())
        return;
    QString error;
    if (!OpenDocumentFile(path, &error))
        QMessageBox::warning(this, tr("Ferrulo"), error);
}

void CMainFrame::OpenRecentDocument(const QString& path)
{
    QString error;
    if (OpenDocumentFile(path, &error))
        return;
    QMessageBox::warning(this, tr("Ferrulo"), error);
    // A file that is gone leaves the list, as it could never be opened from it again.
    QStringList files = RecentFiles();
    files.removeAll(path);
    StoreRecentFiles(files);
}

void CMainFrame::OnAppExit()
{
    close();
}

QStringList CMainFrame::RecentFiles() const
{
    return Settings::RecentFiles();
}

void CMainFrame::StoreRecentFiles(const QStringList& files)
{
    Settings::SetRecentFiles(files);
    ribbon->SetRecentDocuments(files.mid(0, Settings::RecentFileCount));
}

void CMainFrame::AddToRecentFileList(const QString& path)
{
    QStringList files = RecentFiles();
    files.removeAll(path);
    files.prepend(path);
    StoreRecentFiles(files);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    QString error;
    if (!OpenDocumentFile(urls.first().toLocalFile(), &error))
        QMessageBox::warning(this, tr("Ferrulo"), error);
}
