#include "shell/WindowSnapshot.h"

#include "project/CMyPropertySheet.h"
#include "shell/CAboutDlg.h"
#include "shell/CMainFrame.h"
#include "shell/CPropertySheetScan.h"
#include "shell/CSearchLocations_LogicalDrives.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QLayout>
#include <QPixmap>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

bool RenderWidgetToPng(QWidget* widget, const QString& path)
{
    if (widget == nullptr || path.isEmpty())
        return false;
    widget->ensurePolished();
    if (QLayout* layout = widget->layout())
        layout->activate();
    const QPixmap pixmap = widget->grab();
    if (pixmap.isNull())
        return false;
    QImageWriter writer(path, "png");
    return writer.write(pixmap.toImage());
}

namespace
{

using DialogFactory = std::function<QDialog*(CMainFrame*)>;

const std::vector<std::pair<QString, DialogFactory>>& SnapshotDialogs()
{
    static const std::vector<std::pair<QString, DialogFactory>> dialogs{
        {QStringLiteral("general-options"), [](CMainFrame* frame) -> QDialog* { return new CMyPropertySheet(frame, frame); }},
        {QStringLiteral("about"), [](CMainFrame* frame) -> QDialog* { return new CAboutDlg(frame); }},
        {QStringLiteral("scan"),
         [](CMainFrame* frame) -> QDialog* {
             // The drives at once; the page would list them 400 ms after it opens. The project's folders are
             // not loaded: a snapshot scans nothing.
             auto* sheet = new CPropertySheetScan(frame);
             sheet->page()->InitialisePage();
             sheet->page()->findChild<QTimer*>(QStringLiteral("TIMER_LOAD"))->stop();
             sheet->page()->FillDrivesList();
             return sheet;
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

int RunSnapshotCommand(const QString& path, const QSize& size, int look, const QString& dialog)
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
    // A pointer resting on a button would show its prompt in the status bar.
    QCursor::setPos(size.width() + 50, size.height() + 50);
    frame.show();
    SettleEvents();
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
    }
    const bool written = RenderWidgetToPng(shown, path);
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
