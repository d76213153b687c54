// The main window's help: the product tour, the user guide in the documentation view and in the user's browser.

#include "frame/CMainFrame.h"

#include "settings/Settings.h"
#include "frame/CFerrulo_App.h"
#include "panes/CIEDemoView.h"
#include "project/COrlentaDoc.h"
#include "dialogs/CProductTourDlg.h"
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"
#include "chrome/DesktopLauncher.h"
#include "desktop/MakerLinks.h"

#include <QAction>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

void CMainFrame::WireDocumentationView()
{
    CIEDemoView* view = documentationBrowser;
    if (view == nullptr)
        return;
    connect(view, &CIEDemoView::TitleChanged, document, &COrlentaDoc::SetTitle);
    view->Navigate(QUrl(MakerLinks::GuideHomePage()));
    view->OnInitialUpdate();

    // The application menu's "Open..." stops loading the page, and only the documentation view answers it.
    if (QAction* stop = commandSet->action(ID_APP_MENU_OPEN)) {
        stop->setEnabled(view->IsActiveView());
        connect(view, &CIEDemoView::ActiveViewChanged, stop, &QAction::setEnabled);
        connect(stop, &QAction::triggered, view, &CIEDemoView::OnViewStop);
    }
    // Ctrl+P prints the page while the documentation view is the active view; there is nothing else to print.
    if (QAction* print = commandSet->action(ID_FILE_PRINT)) {
        connect(print, &QAction::triggered, this, [this] {
            if (documentationBrowser && documentationBrowser->IsActiveView())
                documentationBrowser->OnCommand(ID_FILE_PRINT_PAGE);
        });
    }
}

void CMainFrame::ShowProductTour()
{
    if (ReadSetting(QStringLiteral("ShowProductTour"), 0) == 0)
        return;
    CProductTourDlg tour(this);
    connect(&tour, &CProductTourDlg::HelpRequested, this, &CMainFrame::OpenHelp);
    tour.exec();
}

void CMainFrame::OpenHelp()
{
    const CFerrulo_App* app = CFerrulo_App::instance();
    const QString guide = app != nullptr ? app->helpFilePath : QString();
    if (!guide.isEmpty() && QFileInfo(guide).isFile()) {
        DesktopLauncher::Open(QUrl::fromLocalFile(guide), this);
        return;
    }
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("Local Help File was not found!"),
                              tr("Press YES to open Online documentation at ") + MakerLinks::OnlineDocumentation(),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        OpenAddress(MakerLinks::OnlineDocumentation());
}
