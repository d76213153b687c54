// Drives the scan dialog offscreen the way a user would: one tree added through the folder chooser and
// scanned to the end, then eight folders at once while a 10 ms timer measures how late the dialog's event
// loop answers. Prints the figures and the process's peak memory; optionally renders the dialog mid-scan and
// after it. Never passes or fails.
//
//   scan_dialog_bench TREE [--eight DIR ...8] [--snapshots FOLDER]

#include "project/CIniFile.h"
#include "project/Settings.h"
#include "scan/GroupIndex.h"
#include "shell/CMainFrame.h"
#include "shell/CPropertySheetScan.h"
#include "shell/CSearchLocations_LogicalDrives.h"
#include "shell/CSystemImageList.h"
#include "shell/WindowSnapshot.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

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

void WaitUntil(const std::function<bool()>& done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void WaitForLoad(CSearchLocations_LogicalDrives* page)
{
    auto* load = page->findChild<QTimer*>(QStringLiteral("TIMER_LOAD"));
    WaitUntil([load] { return !load->isActive(); });
}

long PeakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: scan_dialog_bench TREE [--eight DIR x8] [--snapshots FOLDER]\n");
        return 2;
    }
    const QString treePath = arguments.takeFirst();
    QStringList eight;
    QString snapshots;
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
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    WriteStringSetting(QString(), settingsFolder.path());
    CSystemImageList::PrepareIconTheme();

    QStringList chosen;
    ScanPageDialogs dialogs;
    dialogs.chooseFolder = [&chosen](QWidget*, const QString&, const QString&) {
        return chosen.isEmpty() ? QString() : chosen.takeFirst();
    };
    CSearchLocations_LogicalDrives::SetDialogs(dialogs);

    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.resize(1280, 800);
    frame.show();

    {
        CPropertySheetScan sheet(&frame);
        sheet.show();
        CSearchLocations_LogicalDrives* page = sheet.page();
        WaitForLoad(page);
        chosen << treePath;
        QElapsedTimer clock;
        clock.start();
        page->AddAdditionalFolder();
        WaitUntil([page] { return RowsEnded(page->foldersList()); });
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        const QTreeWidgetItem* row = page->foldersList()->topLevelItem(0);
        std::printf("one root through the dialog: %.3f s, %s files, %s bytes, %s\n", seconds,
                    qPrintable(row->text(1)), qPrintable(row->text(2)), qPrintable(row->text(3)));
        QElapsedTimer closing;
        closing.start();
        sheet.accept();
        std::printf("OK after the scan: %lld ms; groups %lld, duplicates %lld\n",
                    static_cast<long long>(closing.elapsed()), static_cast<long long>(frame.scanGroups),
                    static_cast<long long>(frame.scanDuplicates));
        std::printf("peak memory after the scan: %.1f MiB\n", static_cast<double>(PeakMemoryKiB()) / 1024.0);
        std::fflush(stdout);
    }

    if (!eight.isEmpty()) {
        // Without the project file of the first run, which would add the tree again.
        QFile::remove(QString::fromStdString(frame.projectFile()->path()));
        CPropertySheetScan sheet(&frame);
        sheet.resize(760, 640);
        sheet.show();
        CSearchLocations_LogicalDrives* page = sheet.page();
        WaitForLoad(page);
        std::vector<qint64> lateness;
        QElapsedTimer tick;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(10);
        QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
            lateness.push_back(std::max<qint64>(0, tick.elapsed() - 10));
            tick.restart();
        });
        chosen = eight;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < eight.size(); ++i)
            page->AddAdditionalFolder();
        tick.start();
        probe.start();
        bool midShot = snapshots.isEmpty();
        WaitUntil([&] {
            if (!midShot && clock.elapsed() > 150) {
                midShot = true;
                RenderWidgetToPng(&sheet, QDir(snapshots).filePath(QStringLiteral("scan-dialog-mid-scan.png")));
                tick.restart();
            }
            return RowsEnded(page->foldersList());
        });
        probe.stop();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        std::sort(lateness.begin(), lateness.end());
        const auto at = [&lateness](double share) {
            return lateness.empty() ? 0 : lateness[static_cast<std::size_t>(share * static_cast<double>(lateness.size() - 1))];
        };
        std::printf("%d roots at once: %.3f s; 10 ms timer late by median %lld ms, 99th %lld ms, worst %lld ms "
                    "(%zu ticks)\n",
                    static_cast<int>(eight.size()), seconds, static_cast<long long>(at(0.5)),
                    static_cast<long long>(at(0.99)), static_cast<long long>(lateness.empty() ? 0 : lateness.back()),
                    lateness.size());
        if (!snapshots.isEmpty())
            RenderWidgetToPng(&sheet, QDir(snapshots).filePath(QStringLiteral("scan-dialog-after-scan.png")));
        sheet.accept();
        std::printf("peak memory at the end: %.1f MiB\n", static_cast<double>(PeakMemoryKiB()) / 1024.0);
    }
    return 0;
}
