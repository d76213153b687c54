#pragma once

#include <QApplication>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class CMainFrame;

// What the command line asks for: an optional file whose name becomes the window title, or a snapshot of
// the main window rendered to a PNG file without a display.
struct StartupOptions {
    QString file;
    QString snapshotPath;
    QSize snapshotSize{1280, 800};
    int snapshotLook = 0; // 0: the stored look
    QString snapshotDialog; // empty: the main window itself
    QString snapshotScanFolder; // scanned through the engine before the snapshot, so the panes show results
    QSize snapshotFit;      // valid: the picture is scaled to fit this size and centred on it
    bool snapshotCompareContents = false; // the scanned duplicates compared, so the Content column shows
    QString snapshotWidget; // not empty: only the frame's child of this object name is rendered
    QString error;        // not empty when the command line cannot be used
    bool printsOnly = false; // --help, --help-all or --version, when not printed at once
    bool newInstance = false; // --new-instance: run beside a Ferrulo that already runs
};

// What ParseStartupOptions does with --help, --help-all and --version.
enum class TextRequests {
    PrintAndExit, // print on standard output and end the process with status 0
    Report,       // only set printsOnly (there may be no application object yet to print with)
};

StartupOptions ParseStartupOptions(const QStringList& arguments,
                                   TextRequests textRequests = TextRequests::PrintAndExit);

// What --version prints: the program, the package and its version, then the copyright line.
QString VersionText();

// --help, --version and a command line that cannot be used only print, so they must answer without a display
// (over ssh, in a build): picks the display-less platform for them. Call before the application object exists.
void PrepareTextOnlyPlatform(int argc, char** argv);

// The first page of the installed user guide that belongs to this executable: share/doc/ferrulo/guide/index.html
// beside the executable's bin folder (in the build tree: beside the shell folder). F1 opens it in the browser.
QString HelpFilePathFor(const QString& executablePath);

// The application object: names the settings store, picks the Fusion style and the icon theme, and owns
// the main window.
class CFerrulo_App : public QApplication
{
    Q_OBJECT

public:
    CFerrulo_App(int& argc, char** argv);
    ~CFerrulo_App() override;

    // Parses the command line, then either renders a snapshot or starts up and runs the event loop.
    int Run();
    // Creates and shows the main window, with the file's name as its title when one is given. Fails, and
    // shows no window, when that file cannot be opened; the reason is in errorMessage.
    bool InitInstance(const QString& file, QString* errorMessage = nullptr);

    CMainFrame* mainFrame() const { return frame.get(); }
    static CFerrulo_App* instance();

    // The look the main frame applied last (a command id 205-219, or whatever was stored).
    int applicationLook = 0;
    QString helpFilePath;

private:
    std::unique_ptr<CMainFrame> frame;
};
