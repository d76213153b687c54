#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// Renders the widget as it would appear on screen into a PNG file. False when the file cannot be written. With a
// valid `fit` the picture is scaled down or up to fit that size and centred on it, on the widget's window colour.
bool RenderWidgetToPng(QWidget* widget, const QString& path, const QSize& fit = QSize());

// `ferrulo --snapshot FILE.png [--size WxH] [--look ID] [--dialog NAME]`: shows the main window at that size, in
// that look (0: the default look), renders it, or the named dialog opened over it at the dialog's own size, and
// returns the process exit code. With a scan folder, the folder is scanned through the engine first and the
// panes show its results, with the largest group of the first category listed and two of its files checked. The user's settings are neither read nor changed: the window is built from a
// settings store of its own that is thrown away afterwards.
int RunSnapshotCommand(const QString& path, const QSize& size, int look, const QString& dialog = QString(),
                       const QString& scanFolder = QString(), const QSize& fit = QSize(),
                       bool compareContents = false, const QString& widgetName = QString());

class CMainFrame;
// Scans the folder through the engine and refills the frame's panes as after a scan with one folder.
void ShowScanOfFolder(CMainFrame& frame, const QString& folder);

// The dialogs a snapshot can show.
QStringList SnapshotDialogNames();

// Picks the offscreen platform for a snapshot run unless the caller chose a platform; a snapshot needs no
// display. Call before the application object exists.
void PrepareSnapshotPlatform(int argc, char** argv);
