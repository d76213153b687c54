#pragma once

#include "panes/CListBoxCategories.h"
#include "frame/CMainFrame.h"
#include "dialogs/CPropertySheetScan.h"
#include "chrome/CommandIds.h"
#include "scan/DriveInventory.h"
#include "dialogs/CSearchLocations_LogicalDrives.h"
#include "models/OutputLogModel.h"
#include "panes/COutputWnd.h"

#include <QApplication>
#include <QByteArray>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

// What the window tests share: a fixture file writer, the scan dialog's dialogs answered by the test, the scan
// sheet opened over a window, what they ask of the scan dialog's folder list, of the output pane and of the result
// lists.

// Writes a fixture file, its folders included, then waits a little: creation times a few milliseconds apart
// decide the originals.
inline void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    QTest::qWait(15);
}

// While it lives, the scan dialog's folder chooser answers with `chooseFolder` (an empty string: cancelled), its
// messages are dismissed, its questions answered Yes, and no drive is listed; the dialogs before come back after.
class ScriptedScanDialogs
{
public:
    explicit ScriptedScanDialogs(std::function<QString()> chooseFolder)
    {
        ScanPageDialogs injected;
        injected.chooseFolder = [chooseFolder](QWidget*, const QString&, const QString&) { return chooseFolder(); };
        injected.inform = [](QWidget*, const QString&, const QString&) {};
        injected.confirm = [](QWidget*, const QString&, const QString&) { return true; };
        previous = CSearchLocations_LogicalDrives::SetDialogs(injected);
        CSearchLocations_LogicalDrives::SetDriveInventorySource([] { return std::vector<DriveInfo>{}; });
    }
    // The chooser takes the folders of `answers` one by one, then cancels.
    explicit ScriptedScanDialogs(QStringList* answers)
        : ScriptedScanDialogs([answers] { return answers->isEmpty() ? QString() : answers->takeFirst(); })
    {
    }
    ~ScriptedScanDialogs()
    {
        CSearchLocations_LogicalDrives::SetDialogs(previous);
        CSearchLocations_LogicalDrives::SetDriveInventorySource(nullptr);
    }
    ScriptedScanDialogs(const ScriptedScanDialogs&) = delete;
    ScriptedScanDialogs& operator=(const ScriptedScanDialogs&) = delete;

private:
    ScanPageDialogs previous;
};

// Every row of the scan dialog's folder list has finished ("COMPLETED"), and there is at least one.
inline bool RowsEnded(const QTreeWidget* list)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->text(CSearchLocations_LogicalDrives::StatusColumn) != QLatin1String("COMPLETED"))
            return false;
    }
    return list->topLevelItemCount() > 0;
}

// Every row of the scan dialog's folder list has ended, whichever way; true for an empty list.
inline bool AllRowsEnded(const QTreeWidget* list)
{
    static const std::set<QString> EndStates{"COMPLETED", "FORCED STOP", "FINISHED [w/Errors]", "NOT SCANNED"};
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (EndStates.count(list->topLevelItem(row)->text(CSearchLocations_LogicalDrives::StatusColumn)) == 0)
            return false;
    }
    return true;
}

// The scan page has loaded the project's folders (its TIMER_LOAD has fired); false after five seconds without.
inline bool WaitForLoad(CSearchLocations_LogicalDrives* page)
{
    auto* load = page->findChild<QTimer*>(QStringLiteral("TIMER_LOAD"));
    QElapsedTimer clock;
    clock.start();
    while (load->isActive() && clock.elapsed() < 5000)
        QTest::qWait(20);
    return !load->isActive();
}

// The scan sheet shown over a main window whose start-up sequence is stopped, so neither the product tour nor a
// second scan sheet comes up in the middle of a test. Take the parts with `auto& [frame, sheet, page] = opened;`.
struct ScanSheetOverFrame
{
    ScanSheetOverFrame() : sheet((frame.CancelStartupSequence(), *frame.NewScanSheet())), page(sheet.page())
    {
        sheet.show();
    }
    // The sheet goes first, as it does when the window's scan command ends.
    ~ScanSheetOverFrame() { delete &sheet; }
    ScanSheetOverFrame(const ScanSheetOverFrame&) = delete;
    ScanSheetOverFrame& operator=(const ScanSheetOverFrame&) = delete;

    CMainFrame frame;
    CPropertySheetScan& sheet;
    CSearchLocations_LogicalDrives* page;
};

// The output pane's lines, oldest first, with the lines still waiting for the pane's next refresh.
inline QStringList OutputLines(OutputLogModel* model)
{
    model->Flush();
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row)
        lines << model->LineAt(row);
    return lines;
}

inline QStringList OutputLines(const CMainFrame& frame)
{
    return OutputLines(frame.outputWnd()->mainModel());
}

// The row of the category list whose key is `key`; -1 when none.
inline int RowWithKey(const _category_list_box::CListBoxCategories* list, int key)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->ItemKey(row) == key)
            return row;
    }
    return -1;
}

// The row of the group list that shows the group named by these bytes; -1 when none.
inline int RowOfGroup(const _category_list_box::CListBoxCategories* list, const std::string& name)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->ItemFileName(row) == name)
            return row;
    }
    return -1;
}

// Runs "Scan Duplicates" and drives its modal sheet the way a user would, from inside the sheet's own event loop:
// adds `folders` through the chooser (which takes its answers from `chooserAnswers`, see ScriptedScanDialogs),
// waits until every row has ended, presses OK and waits for the panes to settle.
inline void ScanThroughTheDialog(CMainFrame& frame, const QStringList& folders, QStringList* chooserAnswers)
{
    bool driven = false;
    auto* driver = new QTimer(&frame);
    driver->setInterval(20);
    QObject::connect(driver, &QTimer::timeout, &frame, [&driven, driver, folders, chooserAnswers] {
        auto* sheet = qobject_cast<CPropertySheetScan*>(QApplication::activeModalWidget());
        if (sheet == nullptr)
            return;
        CSearchLocations_LogicalDrives* page = sheet->page();
        if (!driven) {
            driven = true;
            *chooserAnswers = folders;
            for (int i = 0; i < folders.size(); ++i)
                page->AddAdditionalFolder();
            return;
        }
        if (RowsEnded(page->foldersList())) {
            driver->stop();
            QTest::mouseClick(sheet->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        }
    });
    driver->start();
    frame.RunScanSheet(IDC_BUTTON_SCAN_FOR_DUPLICATES);
    QVERIFY(driven);
    QVERIFY(!driver->isActive());
    QTRY_VERIFY(!frame.showGroupTimer()->isActive());
}
