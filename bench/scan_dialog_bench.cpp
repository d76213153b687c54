// Drives the scan dialog offscreen the way a user would: one tree added through the folder chooser and
// scanned to the end, then eight folders at once while a 10 ms timer measures how late the dialog's event
// loop answers. Prints the figures and the process's peak memory; optionally renders the dialog mid-scan and
// after it. Never passes or fails.
//
//   scan_dialog_bench TREE [--eight DIR ...8] [--snapshots FOLDER]

#include "project/CIniFile.h"
#include "settings/Settings.h"
#include "scan/GroupIndex.h"
#include "frame/CMainFrame.h"
#include "session/ResultsSession.h"
#include "dialogs/CPropertySheetScan.h"
#include "dialogs/CSearchLocations_LogicalDrives.h"
#include "controls/CSystemImageList.h"
#include "frame/WindowSnapshot.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

// Counts the list as ended only when the status column of every row holds one of the three final
// texts; a list with no rows counts as ended at once.
bool RowsEnded(const QTreeWidget* list)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QString state = list->topLevelItem(row)->text(CSearchLocations_LogicalDrives::StatusColumn);
        if (state != QLatin1String("COMPLETED") && state != QLatin1String("FINISHED [w/Errors]") &&
            state != QLatin1String("FORCED STOP"))
            return false;
    }
    return true;
}

// Runs the event loop as the dialog's own would, looking at `done` every 20 ms (processEvents in a loop would
// spin and take a core from the workers).
void WaitUntil(const std::function<bool()>& done)
{
    // Checking first returns at once when the condition already holds, instead of spending at
    // least one 20 ms poll in a fresh loop.
    if (done())
        return;
    QEventLoop loop;
    QTimer poll;
    // `loop` and `done` are captured by reference; both outlive the connection because exec() does
    // not return until quit() is called.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(20);
    loop.exec();
}

void WaitForLoad(CSearchLocations_LogicalDrives* page)
{
    // Waits for the page's timer named TIMER_LOAD to stop, so folders are only added once that
    // timer has run out.
    auto* load = page->findChild<QTimer*>(QStringLiteral("TIMER_LOAD"));
    WaitUntil([load] { return !load->isActive(); });
}

// Sums the user and system time of the calling thread only, so the workers' time is left out. For
// example, 1 s 200000 us user plus 0 s 300000 us system gives 1.5 s.
double ThreadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Lateness {
    qint64 median = 0, p99 = 0, worst = 0;
    std::size_t ticks = 0;
};

// Sorts a copy and picks by index: for 5 samples the median is index 2; for 100 samples the 99th
// is index 0.99 × 99 = 98.01, truncated to 98. No samples give all zeros.
Lateness Summarise(std::vector<qint64> late)
{
    Lateness result;
    if (late.empty())
        return result;
    std::sort(late.begin(), late.end());
    result.median = late[(late.size() - 1) / 2];
    result.p99 = late[static_cast<std::size_t>(0.99 * static_cast<double>(late.size() - 1))];
    result.worst = late.back();
    result.ticks = late.size();
    return result;
}

long PeakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the peak over the whole process, so the reading at the end also covers the
    // first run's peak.
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Drops the program name; the first remaining argument is the tree.
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: scan_dialog_bench TREE [--eight DIR x8] [--snapshots FOLDER]\n");
        return 2;
    }
    const QString treePath = arguments.takeFirst();
    QStringList eight;
    QString snapshots;
    // `--eight` takes every following argument up to the next one that begins with "--"; a
    // `--snapshots` with nothing after it is ignored, and so is any other option.
    while (!arguments.isEmpty()) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--eight")) {
            while (!arguments.isEmpty() && !arguments.first().startsWith(QLatin1String("--")))
                eight << arguments.takeFirst();
        } else if (option == QLatin1String("--snapshots") && !arguments.isEmpty()) {
            snapshots = arguments.takeFirst();
        }
    }

    // Settings and the project file in a folder of their own, thrown away afterwards.
    QTemporaryDir settingsFolder;
    // Points user-scope native settings at the temporary folder, so the real settings stay
    // untouched.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    WriteStringSetting(QString(), settingsFolder.path());
    CSystemImageList::PrepareIconTheme();

    QStringList chosen;
    ScanPageDialogs dialogs;
    // Stands in for the folder chooser: each call hands out the next queued path, or an empty
    // string once the queue is empty.
    dialogs.chooseFolder = [&chosen](QWidget*, const QString&, const QString&) {
        return chosen.isEmpty() ? QString() : chosen.takeFirst();
    };
    CSearchLocations_LogicalDrives::SetDialogs(dialogs);

    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.resize(1280, 800);
    frame.show();

    {
        // The sheet is owned here and destroyed at the end of the block, before the second run
        // builds its own.
        const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
        CPropertySheetScan& sheet = *ownedSheet;
        sheet.show();
        CSearchLocations_LogicalDrives* page = sheet.page();
        WaitForLoad(page);
        chosen << treePath;
        QElapsedTimer clock;
        clock.start();
        page->AddAdditionalFolder();
        // The single row added above must reach a final status before the clock is read.
        WaitUntil([page] { return RowsEnded(page->foldersList()); });
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        const QTreeWidgetItem* row = page->foldersList()->topLevelItem(0);
        std::printf("one root through the dialog: %.3f s, %s files, %s bytes, %s\n", seconds, qPrintable(row->text(1)),
                    qPrintable(row->text(2)), qPrintable(row->text(3)));
        QElapsedTimer closing;
        closing.start();
        // Timed from accept() until it returns, which covers the work done when the dialog is
        // closed with OK.
        sheet.accept();
        std::printf("OK after the scan: %lld ms; groups %lld, duplicates %lld\n",
                    static_cast<long long>(closing.elapsed()), static_cast<long long>(frame.session().scanTotals().groups),
                    static_cast<long long>(frame.session().scanTotals().duplicates));
        std::printf("peak memory after the scan: %.1f MiB\n", static_cast<double>(PeakMemoryKiB()) / 1024.0);
        std::fflush(stdout);
    }

    if (!eight.isEmpty()) {
        // Without the project file of the first run, which would add the tree again.
        QFile::remove(QString::fromStdString(frame.projectFile()->path()));
        const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
        CPropertySheetScan& sheet = *ownedSheet;
        sheet.resize(760, 640);
        sheet.show();
        CSearchLocations_LogicalDrives* page = sheet.page();
        WaitForLoad(page);
        std::vector<qint64> lateness;
        QElapsedTimer tick;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(10);
        // Records how far each tick comes past its 10 ms, clamped at zero: 13 ms since the last
        // tick gives 3, and 9 ms gives 0.
        QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
            lateness.push_back(std::max<qint64>(0, tick.elapsed() - 10));
            tick.restart();
        });
        // The same timer for a second with nothing scanning: what the machine itself allows.
        tick.start();
        probe.start();
        QElapsedTimer idle;
        idle.start();
        // Runs the event loop for one second with no scan, so that the probe gathers its baseline.
        WaitUntil([&idle] { return idle.elapsed() >= 1000; });
        const Lateness baseline = Summarise(lateness);
        lateness.clear();

        chosen = eight;
        QElapsedTimer clock;
        clock.start();
        const double guiCpuBefore = ThreadCpuSeconds();
        // Each call takes the next path from `chosen`, so all eight are added before waiting.
        for (int i = 0; i < eight.size(); ++i)
            page->AddAdditionalFolder();
        // Restarting keeps the time spent adding folders out of the first tick's lateness.
        tick.restart();
        bool midShot = snapshots.isEmpty();
        WaitUntil([&] {
            // `midShot` starts true when no snapshot folder was given, so nothing is rendered
            // then. Otherwise one render happens after 150 ms, and the tick restart keeps the
            // render's own time out of the lateness.
            if (!midShot && clock.elapsed() > 150) {
                midShot = true;
                RenderWidgetToPng(&sheet, QDir(snapshots).filePath(QStringLiteral("scan-dialog-mid-scan.png")));
                tick.restart();
            }
            return RowsEnded(page->foldersList());
        });
        probe.stop();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        // Only the window thread's CPU time is counted: for example, 0.5 s of it over a 4 s scan
        // prints 12.5%.
        const double guiCpu = ThreadCpuSeconds() - guiCpuBefore;
        const Lateness scanning = Summarise(lateness);
        std::printf("%d roots at once: %.3f s; the window's thread busy %.1f%% of it\n", static_cast<int>(eight.size()),
                    seconds, 100.0 * guiCpu / seconds);
        std::printf("10 ms timer lateness while they scan: median %lld ms, 99th %lld ms, worst %lld ms (%zu ticks)\n",
                    static_cast<long long>(scanning.median), static_cast<long long>(scanning.p99),
                    static_cast<long long>(scanning.worst), scanning.ticks);
        std::printf("the same with nothing scanning, just before: median %lld ms, 99th %lld ms, worst %lld ms\n",
                    static_cast<long long>(baseline.median), static_cast<long long>(baseline.p99),
                    static_cast<long long>(baseline.worst));
        if (!snapshots.isEmpty())
            RenderWidgetToPng(&sheet, QDir(snapshots).filePath(QStringLiteral("scan-dialog-after-scan.png")));
        sheet.accept();
        std::printf("peak memory at the end: %.1f MiB\n", static_cast<double>(PeakMemoryKiB()) / 1024.0);
    }
    return 0;
}
