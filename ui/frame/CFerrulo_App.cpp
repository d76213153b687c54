/*
 * Turns the command line into start-up options and starts the application from them.
 * PrepareTextOnlyPlatform parses once in report mode so that runs which only print text, or only
 * fail, can use Qt's minimal platform. Run parses again with the application object built. It then
 * prints an error, renders a snapshot, hands the file to an instance already running, or builds
 * the main frame and enters the event loop. The application object sets its names, style, icon
 * theme, accessibility defaults and help file path before any of that. An environment variable
 * adds a filter that times the first paint and then quits.
 */
#include "frame/CFerrulo_App.h"

#include "chrome/ApplicationLook.h"
#include "frame/CMainFrame.h"
#include "controls/CSystemImageList.h"
#include "controls/AccessibleDefaults.h"
#include "desktop/MakerLinks.h"
#include "chrome/CommandSet.h"
#include "frame/SingleInstance.h"
#include "frame/WindowSnapshot.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Set to any value, the application quits as soon as its window is first shown and prints how long that
// took; bench/startup.sh uses it.
constexpr const char* QuitAfterShowVariable = "FERRULO_QUIT_AFTER_SHOW";

// Reports the first paint of the window it watches, then ends the application.
class FirstPaintReporter : public QObject
{
public:
    // Parented to the frame, so the filter is deleted with it. The clock arrives already running
    // from Run, so the time printed covers parsing and frame creation too.
    FirstPaintReporter(QElapsedTimer clock, CMainFrame* frame) : QObject(frame), clock(clock), frame(frame) {}

    // Always returns false, so the paint still reaches the frame. The reported flag keeps later
    // paints from printing again or queueing a second quit.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == frame && event->type() == QEvent::Paint && !reported) {
            reported = true;
            std::printf("main window shown after %lld ms\n", static_cast<long long>(clock.elapsed()));
            std::fflush(stdout);
            // The frame's start-up sequence is cancelled before quitting, so none of it runs after
            // the report.
            frame->CancelStartupSequence();
            // Queued with a zero delay, so quit runs once the paint has been dispatched rather
            // than from inside it.
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return false;
    }

private:
    QElapsedTimer clock;
    CMainFrame* frame;
    bool reported = false;
};

// WIDTHxHEIGHT between `smallest` and 8192x8192 into `size`; false (and `size` unchanged) for anything else.
bool ParseSize(const QString& text, QSize smallest, QSize& size)
{
    // Only a lower-case 'x' separates the two numbers. For example, "1280x800" gives 1280 by 800,
    // while "1280X800" or "1280x800x2" do not split into exactly two parts.
    const QStringList parts = text.split(QLatin1Char('x'));
    bool widthOk = false;
    bool heightOk = false;
    // When there are not exactly two parts, toInt is never called and both flags stay false, so
    // the check below fails.
    const int width = parts.size() == 2 ? parts[0].toInt(&widthOk) : 0;
    const int height = parts.size() == 2 ? parts[1].toInt(&heightOk) : 0;
    // The smallest size bounds each side on its own. With 320x240, "300x900" fails on its width
    // alone.
    if (!widthOk || !heightOk || width < smallest.width() || height < smallest.height() || width > 8192 ||
        height > 8192)
        return false;
    size = QSize(width, height);
    return true;
}

}

QString VersionText()
{
    // Reads applicationVersion, which the constructor sets, so this text is complete only once the
    // application object exists.
    return QStringLiteral("ferrulo (Ferrulo) %1\nCopyright (C) Kolvera CORPORATION. All rights reserved.\n")
        .arg(QCoreApplication::applicationVersion());
}

void PrepareTextOnlyPlatform(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Report mode keeps the parse from printing or exiting here; it only reports what a full run
    // would do.
    const StartupOptions options = ParseStartupOptions(arguments, TextRequests::Report);
    if (options.printsOnly || !options.error.isEmpty())
        qputenv("QT_QPA_PLATFORM", "minimal");
}

StartupOptions ParseStartupOptions(const QStringList& arguments, TextRequests textRequests)
{
    // In Report mode, help and version only set printsOnly. Otherwise they print and end the
    // process inside this call. Errors are not collected: each later check overwrites
    // options.error, so only the last failing check is reported. For example, with "--snapshot
    // a.png --size 10x10 --look x", the look message wins.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ferrulo finds files of the same name and removes the copies."));
    parser.addHelpOption();
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    parser.addOption(version);
    const QCommandLineOption snapshot(QStringLiteral("snapshot"),
                                      QStringLiteral("Render the main window to a PNG file and quit."),
                                      QStringLiteral("file.png"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size of the snapshot (1280x800)."),
                                  QStringLiteral("WxH"));
    const QCommandLineOption look(QStringLiteral("look"),
                                  QStringLiteral("Application look of the snapshot (205-210, 215-219)."),
                                  QStringLiteral("id"));
    const QCommandLineOption dialog(QStringLiteral("dialog"),
                                    QStringLiteral("Render this dialog over the main window instead: %1.")
                                        .arg(SnapshotDialogNames().join(QStringLiteral(", "))),
                                    QStringLiteral("name"));
    const QCommandLineOption scanFolder(QStringLiteral("scan-folder"),
                                        QStringLiteral("Scan this folder before the snapshot and show its results."),
                                        QStringLiteral("folder"));
    const QCommandLineOption fit(QStringLiteral("fit"),
                                 QStringLiteral("Scale the snapshot to fit this size, centred on the window colour."),
                                 QStringLiteral("WxH"));
    const QCommandLineOption compareContents(
        QStringLiteral("compare-contents"),
        QStringLiteral("With --scan-folder: compare the contents of every duplicate before the snapshot."));
    const QCommandLineOption widget(QStringLiteral("widget"),
                                    QStringLiteral("Render only the part of the window of this name, such as "
                                                   "membersView."),
                                    QStringLiteral("name"));
    const QCommandLineOption newInstance(
        QStringLiteral("new-instance"),
        QStringLiteral("Open a window of its own even when Ferrulo already runs, instead of bringing that one "
                       "forward."));
    parser.addOptions({newInstance, snapshot, size, look, dialog, scanFolder, fit, compareContents, widget});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A file whose name becomes the title."),
                                 QStringLiteral("[file]"));

    StartupOptions options;
    // An unknown option or a missing option value stops here with Qt's own message, and every
    // other field is left at its default.
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    const bool help = parser.isSet(QStringLiteral("help"));
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if ((help || helpAll || parser.isSet(version)) && textRequests == TextRequests::Report) {
        options.printsOnly = true;
        return options;
    }
    if (help)
        parser.showHelp(0); // prints on standard output and ends the process
    if (helpAll)
        parser.process(arguments); // the only way to Qt's own options in the help; ends the process
    if (parser.isSet(version)) {
        std::fputs(qPrintable(VersionText()), stdout);
        std::exit(0);
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        options.error = QStringLiteral("Only one file can be given.");
        return options;
    }
    if (!files.isEmpty())
        options.file = files.first();
    options.newInstance = parser.isSet(newInstance);

    // Without --snapshot, the file and newInstance are still returned. Any snapshot-only option is
    // an error, even though its value is never read.
    if (!parser.isSet(snapshot)) {
        if (parser.isSet(size) || parser.isSet(look) || parser.isSet(dialog) || parser.isSet(scanFolder) ||
            parser.isSet(fit) || parser.isSet(compareContents) || parser.isSet(widget))
            options.error = QStringLiteral("--size, --look, --dialog, --scan-folder, --compare-contents, --widget "
                                           "and --fit go with --snapshot.");
        return options;
    }
    options.snapshotPath = parser.value(snapshot);
    // Catches an explicitly empty value such as "--snapshot=".
    if (options.snapshotPath.isEmpty())
        options.error = QStringLiteral("--snapshot needs the name of the PNG file to write.");
    if (parser.isSet(size)) {
        if (!ParseSize(parser.value(size), QSize(320, 240), options.snapshotSize))
            options.error = QStringLiteral("--size wants WIDTHxHEIGHT between 320x240 and 8192x8192, not \"%1\".")
                                .arg(parser.value(size));
    }
    if (parser.isSet(fit)) {
        if (!ParseSize(parser.value(fit), QSize(16, 16), options.snapshotFit))
            options.error = QStringLiteral("--fit wants WIDTHxHEIGHT between 16x16 and 8192x8192, not \"%1\".")
                                .arg(parser.value(fit));
    }
    if (parser.isSet(look)) {
        bool ok = false;
        options.snapshotLook = parser.value(look).toInt(&ok);
        // A look outside the menus would be drawn with another look's scheme: the picture would lie about its name.
        if (!ok || !IsKnownApplicationLook(options.snapshotLook)) {
            QStringList known;
            for (const int id : ApplicationLooks())
                known << QString::number(id);
            options.error = QStringLiteral("--look wants one of the look ids %1, not \"%2\".")
                                .arg(known.join(QStringLiteral(", ")), parser.value(look));
        }
    }
    if (parser.isSet(scanFolder)) {
        options.snapshotScanFolder = parser.value(scanFolder);
        // isDir is false both for files and for paths that do not exist, so either case is
        // rejected.
        if (!QFileInfo(options.snapshotScanFolder).isDir())
            options.error = QStringLiteral("--scan-folder wants a folder, not \"%1\".").arg(options.snapshotScanFolder);
    }
    if (parser.isSet(widget))
        options.snapshotWidget = parser.value(widget);
    if (parser.isSet(compareContents)) {
        options.snapshotCompareContents = true;
        // Relies on --scan-folder having been read above; the order of these checks decides which
        // message survives.
        if (!parser.isSet(scanFolder))
            options.error = QStringLiteral("--compare-contents needs --scan-folder: there is nothing to compare.");
    }
    if (parser.isSet(dialog)) {
        options.snapshotDialog = parser.value(dialog);
        // The valid names come from the same list that the --dialog help text shows, so the two
        // stay in step.
        if (!SnapshotDialogNames().contains(options.snapshotDialog))
            options.error = QStringLiteral("--dialog wants one of %1, not \"%2\".")
                                .arg(SnapshotDialogNames().join(QStringLiteral(", ")), options.snapshotDialog);
    }
    return options;
}

QString HelpFilePathFor(const QString& executablePath)
{
    // The guide's path is taken relative to the executable's folder, and cleanPath collapses any
    // ".." or doubled separators the two parts form.
    return QDir::cleanPath(QFileInfo(executablePath).path() + QLatin1Char('/')
                           + MakerLinks::InstalledGuideFromExecutableFolder());
}

CFerrulo_App::CFerrulo_App(int& argc, char** argv) : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Kolvera CORPORATION"));
    setApplicationName(QStringLiteral("Ferrulo v2.17"));
    setApplicationDisplayName(QStringLiteral("Ferrulo"));
    // Sets the version that VersionText prints.
    setApplicationVersion(QStringLiteral("2.17.115.2699"));
    // Lets the desktop match the windows to the installed desktop entry, and so to its icon.
    setDesktopFileName(QStringLiteral("com.kolvera.Ferrulo"));
    setWindowIcon(CommandSet::ApplicationIcon());
    // Fusion draws the same on every desktop, independent of the platform's native style.
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    CSystemImageList::PrepareIconTheme();
    AccessibleDefaults::Install();
    // applicationFilePath is only reliable once the application object is constructed, so this is
    // done last.
    helpFilePath = HelpFilePathFor(applicationFilePath());
}

CFerrulo_App::~CFerrulo_App() = default;

CFerrulo_App* CFerrulo_App::instance()
{
    return qobject_cast<CFerrulo_App*>(QCoreApplication::instance());
}

bool CFerrulo_App::InitInstance(const QString& file, QString* errorMessage)
{
    auto newFrame = std::make_unique<CMainFrame>();
    // The new frame is kept only if the file opens. On failure it is destroyed here, frame keeps
    // its earlier value, and errorMessage carries the reason.
    if (!file.isEmpty() && !newFrame->OpenDocumentFile(file, errorMessage))
        return false;
    frame = std::move(newFrame);
    // The saved layout is restored before show, so the window first appears at its saved geometry.
    frame->RestoreWindowLayout();
    frame->show();
    return true;
}

int CFerrulo_App::Run()
{
    QElapsedTimer sinceStart;
    // Started before parsing, so the time to first paint includes option handling and frame
    // creation.
    sinceStart.start();
    const StartupOptions options = ParseStartupOptions(arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "ferrulo: %s\nTry 'ferrulo --help' for more information.\n", qPrintable(options.error));
        // Exit code 2 is for bad arguments, 1 for a frame that failed to open, and 0 when the file
        // was handed to another instance.
        return 2;
    }
    if (!options.snapshotPath.isEmpty())
        return RunSnapshotCommand(options.snapshotPath, options.snapshotSize, options.snapshotLook,
                                  options.snapshotDialog, options.snapshotScanFolder, options.snapshotFit,
                                  options.snapshotCompareContents, options.snapshotWidget);

    // Snapshots above never ask: they are made side by side in tests and builds, each with its own settings.
    if (!options.newInstance && SingleInstance::ClaimOrHandOver(options.file) == SingleInstance::Claim::HandedOver)
        return 0;

    QString error;
    if (!InitInstance(options.file, &error)) {
        std::fprintf(stderr, "ferrulo: %s\n", qPrintable(error));
        // The error goes to standard error and to a box, so it is seen whether or not a terminal
        // is attached.
        QMessageBox::critical(nullptr, QStringLiteral("Ferrulo"), error);
        return 1;
    }
    // Serving starts only after the frame exists and is shown, so there is a window for requests
    // from later instances.
    SingleInstance::Serve(frame.get());
    if (qEnvironmentVariableIsSet(QuitAfterShowVariable))
        frame->installEventFilter(new FirstPaintReporter(sinceStart, frame.get()));
    return exec();
}
