#include "frame/WindowSnapshot.h"

#include "dialogs/CDuplicateDeleteWarningDlg.h"
#include "dialogs/CDuplicateRestartSearchDlg.h"
#include "dialogs/CMyPropertySheet.h"
#include "settings/Settings.h"
#include "dialogs/CAboutDlg.h"
#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "panes/CPropertiesWnd.h"
#include "report/CategorySummary.h"
#include "models/MemberListModel.h"
#include "scan/GroupIndex.h"
#include "scan/ScanRoot.h"
#include "session/ResultsSession.h"
#include "frame/CMainFrame.h"
#include "controls/CEmptyListCtrl.h"
#include "controllers/DirectScan.h"
#include "dialogs/CPropertySheetScan.h"
#include "dialogs/CSearchLocations_LogicalDrives.h"
#include "dialogs/CProductTourDlg.h"
#include "controllers/ContentCheckController.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

bool RenderWidgetToPng(QWidget* widget, const QString& path, const QSize& fit)
{
    if (widget == nullptr || path.isEmpty())
        return false;
    widget->ensurePolished();
    if (QLayout* layout = widget->layout())
        layout->activate();
    const QPixmap pixmap = widget->grab();
    if (pixmap.isNull())
        return false;
    QImage image = pixmap.toImage();
    if (fit.isValid()) {
        const QImage scaled = image.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QImage canvas(fit, QImage::Format_RGB32);
        canvas.fill(widget->palette().color(QPalette::Window));
        QPainter painter(&canvas);
        painter.drawImage((fit.width() - scaled.width()) / 2, (fit.height() - scaled.height()) / 2, scaled);
        painter.end();
        image = canvas;
    }
    QImageWriter writer(path, "png");
    return writer.write(image);
}

namespace
{

using DialogFactory = std::function<QDialog*(CMainFrame*)>;

// Whether every folder row of the scan dialog shows a state its scan ends in.
bool RowsEnded(const QTreeWidget* list)
{
    if (list->topLevelItemCount() == 0)
        return false;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QString state = list->topLevelItem(row)->text(CSearchLocations_LogicalDrives::StatusColumn);
        if (state.isEmpty())
            return false;
        for (std::int32_t value = 0; QLatin1String(ScanStateLabel(value)) != QLatin1String("?"); ++value) {
            if (IsActiveState(value) && state == QLatin1String(ScanStateLabel(value)))
                return false;
        }
    }
    return true;
}

const std::vector<std::pair<QString, DialogFactory>>& SnapshotDialogs()
{
    static const std::vector<std::pair<QString, DialogFactory>> dialogs{
        {QStringLiteral("general-options"), [](CMainFrame* frame) -> QDialog* { return new CMyPropertySheet(frame, frame); }},
        {QStringLiteral("about"), [](CMainFrame* frame) -> QDialog* { return new CAboutDlg(frame); }},
        {QStringLiteral("delete-warning"),
         [](CMainFrame* frame) -> QDialog* { return new CDuplicateDeleteWarningDlg(DeletionMode::SelectedGroup, 12, frame); }},
        {QStringLiteral("restart-scan"), [](CMainFrame* frame) -> QDialog* { return new CDuplicateRestartSearchDlg(frame); }},
        {QStringLiteral("scan"),
         [](CMainFrame* frame) -> QDialog* {
             // The drives at once; the page would list them 400 ms after it opens. The project's folders are
             // not loaded: a snapshot scans nothing.
             auto* sheet = frame->NewScanSheet();
             sheet->page()->InitialisePage();
             sheet->page()->findChild<QTimer*>(QStringLiteral("TIMER_LOAD"))->stop();
             sheet->page()->FillDrivesList();
             return sheet;
         }},
        // The project's folders loaded and scanned, as the dialog does 400 ms after it opens. The picture is
        // taken once every row has ended: a sample tree scans faster than a picture could catch it.
        {QStringLiteral("scan-sheet-scanning"),
         [](CMainFrame* frame) -> QDialog* {
             auto* sheet = frame->NewScanSheet();
             CSearchLocations_LogicalDrives* page = sheet->page();
             page->InitialisePage();
             page->findChild<QTimer*>(QStringLiteral("TIMER_LOAD"))->stop();
             page->FillDrivesList();
             page->LoadProjectFolders();
             QElapsedTimer clock;
             clock.start();
             while (clock.elapsed() < 10000 && !RowsEnded(page->foldersList()))
                 QApplication::processEvents(QEventLoop::AllEvents, 50);
             return sheet;
         }},
        // The snapshot's own settings store starts empty, where the tour is switched off.
        {QStringLiteral("product-tour"), [](CMainFrame* frame) -> QDialog* {
             WriteSetting(QStringLiteral("ShowProductTour"), 1);
             return new CProductTourDlg(frame);
         }},
    };
    return dialogs;
}

void SettleEvents()
{
    // Let the docks, the splitter and the style sheets settle, and the deferred layouts run.
    for (int round = 0; round < 5; ++round) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

} // namespace

QStringList SnapshotDialogNames()
{
    QStringList names;
    for (const auto& entry : SnapshotDialogs())
        names << entry.first;
    return names;
}

void ShowScanOfFolder(CMainFrame& frame, const QString& folder)
{
    ScanFoldersDirectly(frame.session().index(), {QFile::encodeName(folder).toStdString()});
    const ScanSummary summary = ComputeScanSummary(frame.session().index().groups);
    frame.StoreScanTotals(static_cast<qint64>(summary.groups), static_cast<qint64>(summary.duplicates),
                          summary.originalBytes, summary.allBytes);
    frame.RefillPanesAfterScan(0, 1);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 400)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

namespace
{

// The largest group of the shown category is listed and two of its files are checked, so the picture shows
// the members, the badges and the properties of a group.
void ShowLargestGroup(CMainFrame& frame)
{
    CListBoxCategories* groups = frame.duplicatesList();
    int largest = -1;
    int members = 0;
    for (int row = 0; row < groups->count(); ++row) {
        const auto* record = groups->ItemData(row);
        if (record != nullptr && record->total > members) {
            members = record->total;
            largest = row;
        }
    }
    if (largest < 0)
        return;
    groups->SetCurrentSelection(largest);
    frame.OnGroupSelected(largest);
    CIterationsListFormView* view = frame.membersView();
    if (view == nullptr)
        return;
    const QList<QModelIndex> rows = view->MemberRows();
    for (int i = 1; i < rows.size() && i <= 2; ++i)
        view->members()->setData(rows[i], Qt::Checked, Qt::CheckStateRole);
    if (rows.size() > 1)
        view->memberList()->setCurrentIndex(rows[1]);
}

} // namespace

int RunSnapshotCommand(const QString& path, const QSize& size, int look, const QString& dialog,
                       const QString& scanFolder, const QSize& fit, bool compareContents, const QString& widgetName)
{
    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid()) {
        std::fprintf(stderr, "ferrulo: could not create a temporary folder for the snapshot's settings: %s\n",
                     qPrintable(settingsFolder.errorString()));
        return 1;
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());

    CMainFrame frame;
    frame.CancelStartupSequence();
    if (look != 0)
        frame.ApplyApplicationLook(look);
    frame.resize(size);
    // The panes where a first start on a screen of this size puts them.
    frame.ArrangeDefaultLayout();
    // A pointer resting on a button would show its prompt in the status bar.
    QCursor::setPos(size.width() + 50, size.height() + 50);
    frame.show();
    SettleEvents();
    // As a window placed on a screen of this size would be.
    frame.FitDocksToWindow();
    SettleEvents();
    if (!scanFolder.isEmpty()) {
        ShowScanOfFolder(frame, scanFolder);
        ShowLargestGroup(frame);
        // Without duplicates the command would only say so in a message box, which nobody closes here.
        if (compareContents && frame.session().scanTotals().duplicates > 0 &&
            frame.CompareContents(CMainFrame::ContentScope::AllGroups)) {
            QEventLoop wait;
            QObject::connect(frame.contentCheckCommand(), &ContentCheckController::Finished, &wait, &QEventLoop::quit);
            wait.exec();
        }
        SettleEvents();
    }
    frame.statusBar()->clearMessage();
    QWidget* shown = &frame;
    std::unique_ptr<QDialog> openDialog;
    for (const auto& [name, create] : SnapshotDialogs()) {
        if (name == dialog)
            openDialog.reset(create(&frame));
    }
    if (openDialog) {
        openDialog->show();
        SettleEvents();
        shown = openDialog.get();
    } else if (!widgetName.isEmpty()) {
        shown = frame.findChild<QWidget*>(widgetName);
        if (shown == nullptr) {
            std::fprintf(stderr, "ferrulo: the window has no part named \"%s\" to render\n", qPrintable(widgetName));
            return 1;
        }
    }
    const bool written = RenderWidgetToPng(shown, path, fit);
    if (!written)
        std::fprintf(stderr, "ferrulo: could not write the snapshot to %s\n", qPrintable(path));
    return written ? 0 : 1;
}

void PrepareSnapshotPlatform(int argc, char** argv)
{
    bool snapshot = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--snapshot") == 0 || std::strncmp(argv[i], "--snapshot=", 11) == 0)
            snapshot = true;
    }
    if (snapshot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
