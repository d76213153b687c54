/*
 * Renders the main window, or one of a fixed set of dialogs opened over it, to a PNG image for the
 * --snapshot mode. PrepareSnapshotPlatform works on the raw arguments and has effect only before
 * the QApplication is constructed. RunSnapshotCommand then builds the frame on an empty temporary
 * settings store, lets events settle, picks the widget to capture and hands it to
 * RenderWidgetToPng, returning 0 or 1.
 */
#include "shell/WindowSnapshot.h"

#include "project/CMyPropertySheet.h"
#include "project/Settings.h"
#include "shell/CAboutDlg.h"
#include "shell/CMainFrame.h"
#include "shell/CProductTourDlg.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Returns false for a null widget, an empty path, an empty grab or a failed write. An invalid fit
// keeps the native size; otherwise the image is scaled within fit and centred on a window-coloured
// canvas, so 1200 by 800 into 600 by 600 becomes 600 by 400 drawn at (0, 100).
bool RenderWidgetToPng(QWidget* widget, const QString& path, const QSize& fit)
{
    if (widget == nullptr || path.isEmpty())
        return false;
    // Polishing and activating the layout first makes the grab show the final geometry.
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

const std::vector<std::pair<QString, DialogFactory>>& SnapshotDialogs()
{
    // Names are matched exactly against the requested dialog; each factory parents its dialog to
    // the frame.
    static const std::vector<std::pair<QString, DialogFactory>> dialogs{
        {QStringLiteral("general-options"), [](CMainFrame* frame) -> QDialog* { return new CMyPropertySheet(frame, frame); }},
        {QStringLiteral("about"), [](CMainFrame* frame) -> QDialog* { return new CAboutDlg(frame); }},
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

int RunSnapshotCommand(const QString& path, const QSize& size, int look, const QString& dialog, const QSize& fit)
{
    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid()) {
        std::fprintf(stderr, "ferrulo: could not create a temporary folder for the snapshot's settings: %s\n",
                     qPrintable(settingsFolder.errorString()));
        return 1;
    }
    // Both user-scope formats point into the temporary folder before the frame is built, so it
    // reads no existing settings and its writes vanish with the folder when this function returns.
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
    // Declared after frame, so the dialog is destroyed before its parent.
    std::unique_ptr<QDialog> openDialog;
    // An unknown name opens no dialog, and the frame itself is captured.
    for (const auto& [name, create] : SnapshotDialogs()) {
        if (name == dialog)
            openDialog.reset(create(&frame));
    }
    if (openDialog) {
        openDialog->show();
        SettleEvents();
        shown = openDialog.get();
    }
    const bool written = RenderWidgetToPng(shown, path, fit);
    if (!written)
        std::fprintf(stderr, "ferrulo: could not write the snapshot to %s\n", qPrintable(path));
    // Returns 0 when the image was written and 1 otherwise.
    return written ? 0 : 1;
}

void PrepareSnapshotPlatform(int argc, char** argv)
{
    bool snapshot = false;
    for (int i = 1; i < argc; ++i) {
        // Both "--snapshot" and "--snapshot=..." count; 11 is the length of "--snapshot=".
        if (std::strcmp(argv[i], "--snapshot") == 0 || std::strncmp(argv[i], "--snapshot=", 11) == 0)
            snapshot = true;
    }
    // A platform already chosen in the environment is kept.
    if (snapshot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
