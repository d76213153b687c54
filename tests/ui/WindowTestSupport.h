#pragma once

#include "panes/CListBoxCategories.h"
#include "frame/CMainFrame.h"
#include "dialogs/CPropertySheetScan.h"
#include "chrome/CommandIds.h"
#include "scan/DriveInventory.h"
#include "dialogs/CSearchLocations_LogicalDrives.h"

#include <QApplication>
#include <QByteArray>
#include <QDialogButtonBox>
#include <QDir>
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
#include <string>
#include <vector>

// What the window tests share: a fixture file writer, the scan dialog's dialogs answered by the test, and what
// they ask of the scan dialog's folder list and of the result lists.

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
