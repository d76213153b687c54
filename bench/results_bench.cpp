// Times the result panes over real scans: filling the group list of the category with the most groups,
// listing a group of many members (each member's status read), and the memory of switching categories.
// Usage: results_bench --million DIR --group DIR [--switches N]   (see results_bench.sh). Prints figures; never fails.

#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "panes/CListBox_Duplicates_DockingPane.h"
#include "models/MemberListModel.h"
#include "scan/GroupIndex.h"
#include "frame/CMainFrame.h"
#include "frame/SelectionRelay.h"
#include "session/ResultsSession.h"
#include "controllers/DirectScan.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Resident memory after the allocator has handed back what it holds free, so that growth means memory
// still in use rather than free blocks kept in reserve.
long ResidentKiB()
{
    malloc_trim(0);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

void Settle(CMainFrame& frame)
{
    QApplication::processEvents();
    while (frame.showGroupTimer()->isActive())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
}

double Milliseconds(const QElapsedTimer& clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The category rows by number of groups with duplicates, largest first.
std::vector<std::pair<int, int>> RowsByGroupCount(const ScanIndex& index, const CListBoxCategories* list)
{
    std::vector<int> groupsPerCategory(CategoryTableSize, 0);
    index.groups.ForEach([&](const DuplicateGroup& group) {
        if (group.HasDuplicates() && group.category >= 0 && group.category < CategoryTableSize)
            ++groupsPerCategory[static_cast<std::size_t>(group.category)];
    });
    std::vector<std::pair<int, int>> rows; // (groups, row)
    for (int row = 0; row < list->count(); ++row) {
        const int key = list->ItemKey(row);
        if (key >= 0 && key < CategoryTableSize)
            rows.emplace_back(groupsPerCategory[static_cast<std::size_t>(key)], row);
    }
    std::sort(rows.rbegin(), rows.rend());
    return rows;
}

void BenchCategories(CMainFrame& frame, const std::string& folder, int switches)
{
    QElapsedTimer clock;
    clock.start();
    ScanFoldersDirectly(frame.session().index(), {folder});
    std::printf("scan of %s: %zu groups in %.0f ms\n", folder.c_str(), frame.session().index().groups.size(), Milliseconds(clock));
    clock.restart();
    frame.RefillPanesAfterScan(0, 1);
    Settle(frame);
    std::printf("refill after the scan (recount, category list, first category, first group): %.1f ms\n",
                Milliseconds(clock));

    CListBoxCategories* categories = frame.categoryList();
    const auto rows = RowsByGroupCount(frame.session().index(), categories);
    if (rows.size() < 2) {
        std::printf("fewer than two categories with duplicates; nothing to switch\n");
        return;
    }
    const int largest = rows[0].second;
    const int second = rows[1].second;
    std::vector<double> fills;
    for (int run = 0; run < 7; ++run) {
        for (const int row : {second, largest}) {
            categories->SetCurrentSelection(row);
            clock.restart();
            frame.OnCategorySelected(row);
            QApplication::processEvents(); // the list paints its visible rows
            if (row == largest)
                fills.push_back(Milliseconds(clock));
            frame.showGroupTimer()->stop();
            frame.session().ForgetReports();
        }
    }
    std::printf("selecting the category with the most groups (%d rows): median %.1f ms, first %.1f ms\n",
                frame.duplicatesList()->count(), Median(fills), fills.front());

    // Memory over the switches, after a warm-up that lets every cache reach its size.
    for (int run = 0; run < 10; ++run) {
        const int row = run % 2 == 0 ? second : largest;
        categories->SetCurrentSelection(row);
        frame.OnCategorySelected(row);
        Settle(frame);
    }
    // Every selection writes its summary line to the output log, which keeps all lines by design; the second
    // round leaves the log out, so that what remains is the panes' own memory.
    for (const bool withLog : {true, false}) {
        if (!withLog) {
            QObject::disconnect(frame.duplicatesWnd(), &CListBox_Duplicates_DockingPane::CategorySummaryShown,
                                frame.selectionRelay(), nullptr);
            QLabel* status = frame.statusPane();
            QObject::connect(frame.duplicatesWnd(), &CListBox_Duplicates_DockingPane::CategorySummaryShown, status,
                             [status](const QString& statusLine, const QString&) { status->setText(statusLine); });
        }
        const long before = ResidentKiB();
        for (int run = 0; run < switches; ++run) {
            const int row = run % 2 == 0 ? second : largest;
            categories->SetCurrentSelection(row);
            frame.OnCategorySelected(row);
            Settle(frame);
        }
        const long after = ResidentKiB();
        std::printf("%d category switches %s: resident memory %ld KiB before, %ld KiB after (%+ld KiB)\n", switches,
                    withLog ? "with the log" : "without the log", before, after, after - before);
    }
}

void BenchGroup(CMainFrame& frame, const std::string& folder)
{
    ScanFoldersDirectly(frame.session().index(), {folder});
    frame.RefillPanesAfterScan(0, 1);
    Settle(frame);
    CListBoxCategories* groups = frame.duplicatesList();
    int largest = -1;
    int members = 0;
    for (int row = 0; row < groups->count(); ++row) {
        if (groups->ItemData(row) != nullptr && groups->ItemData(row)->total > members) {
            members = groups->ItemData(row)->total;
            largest = row;
        }
    }
    if (largest < 0) {
        std::printf("no group found in %s\n", folder.c_str());
        return;
    }
    groups->SetCurrentSelection(largest);
    std::vector<double> listings;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer clock;
        clock.start();
        frame.session().ForgetReports();
        frame.OnGroupSelected(largest);
        QApplication::processEvents();
        listings.push_back(Milliseconds(clock));
    }
    std::printf("listing a group of %d members (status read for each): median %.1f ms, first %.1f ms, %d rows\n",
                members, Median(listings), listings.front(), frame.membersView()->members()->memberRowCount());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::string million;
    std::string group;
    int switches = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--switches") == 0)
            switches = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--million") == 0)
            million = argv[i + 1];
        else if (std::strcmp(argv[i], "--group") == 0)
            group = argv[i + 1];
    }
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.resize(1280, 800);
    frame.show();
    QApplication::processEvents();
    if (!million.empty())
        BenchCategories(frame, million, switches);
    if (!group.empty())
        BenchGroup(frame, group);
    return 0;
}
