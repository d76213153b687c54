/*
 * Checks the options dialog against the settings store. Opening must show stored values on the
 * general page's check boxes and write nothing, every way of cancelling must write nothing, and OK
 * must write all options in a fixed order. A write observer installed through
 * SetSettingWriteObserver appends "name=value" strings to writes; init empties the raw store and
 * writes before each test, and cleanup replaces the observer. Further tests cover the exclusion
 * list and minimum size round trip, the folders-in-flight spin box with its Automatic value, and
 * that spin box's place in the Tab order.
 */
#include "dialogs/CMyPropertySheet.h"
#include "project/ScanExclusions.h"
#include "dialogs/CGeneralOptions.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMap>
#include <QSettings>
#include <QSpinBox>
#include <QStringList>
#include <QTest>

namespace
{

using Values = QMap<QString, int>;
using BoxStates = QMap<int, bool>;

// The names StoredOptions reads back to compare the store before and after a dialog.
const QStringList OptionNames{
    QStringLiteral("ShowProductTour"),
    QStringLiteral("ShowFoldersAndDrivesDlgOnStartup"),
    QStringLiteral("DoNotShowAgain_DeleteSelected"),
    QStringLiteral("DoNotShowAgain_DeleteAllSelected"),
    QStringLiteral("DoNotShowAgain_DeleteAll"),
    QStringLiteral("RestartScan"),
};

// Ids passed to CGeneralOptions::box; openingShowsStoredOptions pairs 1085, 1086 and 1089 with
// showProductTour, showScanSheet and restartScan, and 1054 and 1088 with the inverse of the two
// hide flags.
const QList<int> BoxIds{1085, 1086, 1054, 1088, 1020, 1089};

// Opens the native per-user store directly, outside ReadSetting and WriteSetting, so tests can
// empty it, plant values of any type and list every key.
QSettings RawStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
                     QStringLiteral("Ferrulo v2.17"));
}

void Store(const Values& values)
{
    // Planted through WriteSetting, like the program's own writes; Store is called before any
    // observer is installed, so these writes never reach writes.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        WriteSetting(it.key(), it.value());
}

// Every option setting, -1 where none is stored.
Values StoredOptions()
{
    Values values;
    // The default -1 tells a missing setting apart from a stored 0.
    for (const QString& name : OptionNames)
        values.insert(name, ReadSetting(name, -1));
    return values;
}

BoxStates BoxesOf(const CMyPropertySheet& sheet)
{
    BoxStates states;
    for (int id : BoxIds)
        states.insert(id, sheet.generalOptions()->box(id)->isChecked());
    return states;
}

} // namespace

class CMyPropertySheetTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openingShowsStoredOptions_data();
    void openingShowsStoredOptions();
    void openingWritesNothing();
    void okWritesEveryOptionInOrder_data();
    void okWritesEveryOptionInOrder();
    void exclusionsAreKeptAsTyped();
    void foldersInFlightRoundTrips_data();
    void foldersInFlightRoundTrips();
    void foldersInFlightIsReachedByTab();
    void cancelWritesNothing_data();
    void cancelWritesNothing();

private:
    QStringList writes;
};

void CMyPropertySheetTest::init()
{
    // Cleared and synced so each test starts from an empty store, not from what an earlier test
    // left on disk.
    QSettings store = RawStore();
    store.clear();
    store.sync();
    // writes collects the observer's entries for the current test only.
    writes.clear();
}

void CMyPropertySheetTest::cleanup()
{
    // Observers installed by the tests capture this test object; an empty one is installed after
    // each test in their place.
    SetSettingWriteObserver({});
}

void CMyPropertySheetTest::openingShowsStoredOptions_data()
{
    QTest::addColumn<Values>("stored");
    QTest::addColumn<BoxStates>("boxes");

    // The "Display Delete ..." boxes show the inverse of the do-not-show settings; the "Delete All" one is
    // always checked, whatever is stored for it.
    QTest::newRow("empty store") << Values{} << BoxStates{{1085, false}, {1086, false}, {1054, true},
                                                          {1088, true},  {1020, true},  {1089, false}};
    // With everything at 1, boxes 1054 and 1088 are unchecked because they show the inverse, and
    // 1020 stays checked.
    QTest::newRow("everything set") << Values{{QStringLiteral("ShowProductTour"), 1},
                                              {QStringLiteral("ShowFoldersAndDrivesDlgOnStartup"), 1},
                                              {QStringLiteral("DoNotShowAgain_DeleteSelected"), 1},
                                              {QStringLiteral("DoNotShowAgain_DeleteAllSelected"), 1},
                                              {QStringLiteral("DoNotShowAgain_DeleteAll"), 1},
                                              {QStringLiteral("RestartScan"), 1}}
                                    << BoxStates{{1085, true},  {1086, true}, {1054, false},
                                                 {1088, false}, {1020, true}, {1089, true}};
    QTest::newRow("only delete selected hidden")
        << Values{{QStringLiteral("DoNotShowAgain_DeleteSelected"), 1}}
        << BoxStates{{1085, false}, {1086, false}, {1054, false}, {1088, true}, {1020, true}, {1089, false}};
    // 5 and -1 both count as set: box 1085 is checked and box 1088 unchecked.
    QTest::newRow("any non-zero counts as set")
        << Values{{QStringLiteral("ShowProductTour"), 5}, {QStringLiteral("DoNotShowAgain_DeleteAllSelected"), -1}}
        << BoxStates{{1085, true}, {1086, false}, {1054, true}, {1088, false}, {1020, true}, {1089, false}};
}

void CMyPropertySheetTest::openingShowsStoredOptions()
{
    QFETCH(Values, stored);
    QFETCH(BoxStates, boxes);

    Store(stored);
    // Construction alone must load the stored options; the sheet is never shown.
    const CMyPropertySheet sheet(nullptr);

    QCOMPARE(BoxesOf(sheet), boxes);
    const CGeneralOptions* page = sheet.generalOptions();
    QCOMPARE(page->showProductTour, boxes[1085]);
    QCOMPARE(page->showScanSheet, boxes[1086]);
    QCOMPARE(page->hideDeleteSelected, !boxes[1054]);
    QCOMPARE(page->hideDeleteAllSelected, !boxes[1088]);
    // hideDeleteAll is false whatever is stored, which matches box 1020 always being checked and
    // disabled.
    QCOMPARE(page->hideDeleteAll, false);
    QCOMPARE(page->restartScan, boxes[1089]);
    QVERIFY(!page->box(1020)->isEnabled());
}

void CMyPropertySheetTest::openingWritesNothing()
{
    SetSettingWriteObserver(
        [this](const QString& name, int value) { writes << name + QLatin1Char('=') + QString::number(value); });
    const CMyPropertySheet sheet(nullptr);
    QCOMPARE(writes, QStringList{});
    // Besides the observer, the raw store must hold no key under Workspace/ after the sheet is
    // built.
    QCOMPARE(RawStore().allKeys().filter(QStringLiteral("Workspace/")), QStringList{});
}

void CMyPropertySheetTest::okWritesEveryOptionInOrder_data()
{
    QTest::addColumn<Values>("stored");
    QTest::addColumn<BoxStates>("clicks"); // box id -> state to set before OK
    QTest::addColumn<QStringList>("expectedWrites");

    // OK writes all ten settings even when nothing changed, and DoNotShowAgain_DeleteAll always
    // comes first and is 0.
    QTest::newRow("empty store, unchanged") << Values{} << BoxStates{}
                                            << QStringList{QStringLiteral("DoNotShowAgain_DeleteAll=0"),
                                                           QStringLiteral("DoNotShowAgain_DeleteSelected=0"),
                                                           QStringLiteral("DoNotShowAgain_DeleteAllSelected=0"),
                                                           QStringLiteral("ShowProductTour=0"),
                                                           QStringLiteral("ShowFoldersAndDrivesDlgOnStartup=0"),
                                                           QStringLiteral("RestartScan=0"),
                                                           QStringLiteral("DeleteOnlyIdenticalCopies=0"),
                                                           QStringLiteral("MoveToTrash=0"),
                                                           QStringLiteral("MinimumFileSize=0"),
                                                           QStringLiteral("FoldersInFlight=0")};
    // Ids 1090 and 1091 are not in BoxIds; flipping them is what turns DeleteOnlyIdenticalCopies
    // and MoveToTrash to 1 in the expected writes.
    QTest::newRow("every box flipped") << Values{}
                                       << BoxStates{{1085, true}, {1086, true}, {1054, false}, {1088, false},
                                                    {1089, true}, {1090, true}, {1091, true}}
                                       << QStringList{QStringLiteral("DoNotShowAgain_DeleteAll=0"),
                                                      QStringLiteral("DoNotShowAgain_DeleteSelected=1"),
                                                      QStringLiteral("DoNotShowAgain_DeleteAllSelected=1"),
                                                      QStringLiteral("ShowProductTour=1"),
                                                      QStringLiteral("ShowFoldersAndDrivesDlgOnStartup=1"),
                                                      QStringLiteral("RestartScan=1"),
                                                      QStringLiteral("DeleteOnlyIdenticalCopies=1"),
                                                      QStringLiteral("MoveToTrash=1"),
                                                      QStringLiteral("MinimumFileSize=0"),
                                                      QStringLiteral("FoldersInFlight=0")};
    // A confirmation switched off from its own dialog comes back once its box is checked again.
    QTest::newRow("question restored") << Values{{QStringLiteral("DoNotShowAgain_DeleteSelected"), 1},
                                                 {QStringLiteral("DoNotShowAgain_DeleteAll"), 1},
                                                 {QStringLiteral("RestartScan"), 1}}
                                       << BoxStates{{1054, true}}
                                       << QStringList{QStringLiteral("DoNotShowAgain_DeleteAll=0"),
                                                      QStringLiteral("DoNotShowAgain_DeleteSelected=0"),
                                                      QStringLiteral("DoNotShowAgain_DeleteAllSelected=0"),
                                                      QStringLiteral("ShowProductTour=0"),
                                                      QStringLiteral("ShowFoldersAndDrivesDlgOnStartup=0"),
                                                      QStringLiteral("RestartScan=1"),
                                                      QStringLiteral("DeleteOnlyIdenticalCopies=0"),
                                                      QStringLiteral("MoveToTrash=0"),
                                                      QStringLiteral("MinimumFileSize=0"),
                                                      QStringLiteral("FoldersInFlight=0")};
    // The main frame reads this one with default 1; OK writes the 0 the dialog showed.
    QTest::newRow("first start ends the automatic scan dialog")
        << Values{} << BoxStates{{1085, true}}
        << QStringList{QStringLiteral("DoNotShowAgain_DeleteAll=0"),
                       QStringLiteral("DoNotShowAgain_DeleteSelected=0"),
                       QStringLiteral("DoNotShowAgain_DeleteAllSelected=0"),
                       QStringLiteral("ShowProductTour=1"),
                       QStringLiteral("ShowFoldersAndDrivesDlgOnStartup=0"),
                       QStringLiteral("RestartScan=0"),
                       QStringLiteral("DeleteOnlyIdenticalCopies=0"),
                       QStringLiteral("MoveToTrash=0"),
                       QStringLiteral("MinimumFileSize=0"),
                       QStringLiteral("FoldersInFlight=0")};
}

void CMyPropertySheetTest::okWritesEveryOptionInOrder()
{
    QFETCH(Values, stored);
    QFETCH(BoxStates, clicks);
    QFETCH(QStringList, expectedWrites);

    Store(stored);
    CMyPropertySheet sheet(nullptr);
    // QMap iterates in ascending id order; a box is clicked only when its state differs, so click
    // handling runs only for real changes.
    for (auto it = clicks.cbegin(); it != clicks.cend(); ++it) {
        QCheckBox* box = sheet.generalOptions()->box(it.key());
        if (box->isChecked() != it.value())
            box->click();
        QCOMPARE(box->isChecked(), it.value());
    }
    // Installed after the clicks, so only the writes made by accept are recorded.
    SetSettingWriteObserver(
        [this](const QString& name, int value) { writes << name + QLatin1Char('=') + QString::number(value); });

    sheet.accept();

    QCOMPARE(writes, expectedWrites);
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
    // Each recorded write is read back through ReadSetting, which shows it reached the store as
    // well as the observer.
    for (const QString& write : expectedWrites) {
        const QStringList parts = write.split(QLatin1Char('='));
        QCOMPARE(ReadSetting(parts[0], -1), parts[1].toInt());
    }
    const CGeneralOptions* page = sheet.generalOptions();
    // The page's own fields must agree with what was just stored.
    QCOMPARE(page->hideDeleteSelected, ReadSetting(QStringLiteral("DoNotShowAgain_DeleteSelected"), -1) == 1);
    QCOMPARE(page->showProductTour, ReadSetting(QStringLiteral("ShowProductTour"), -1) == 1);
}

void CMyPropertySheetTest::exclusionsAreKeptAsTyped()
{
    Store({});
    {
        CMyPropertySheet sheet(nullptr);
        // Spaces, empty entries and a duplicate go in. The stored list is trimmed and drops the
        // empties and the second node_modules, keeping first-seen order: node_modules, .cache,
        // *.tmp.
        sheet.generalOptions()->exclusionsEdit()->setText(QStringLiteral(" node_modules ;;.cache; node_modules;*.tmp "));
        sheet.generalOptions()->minimumSizeBox()->setValue(4096);
        sheet.accept();
    }
    QCOMPARE(StoredExclusionPatterns(), (QStringList{"node_modules", ".cache", "*.tmp"}));
    QCOMPARE(StoredMinimumFileSize(), 4096);
    const ScanFilters filters = StoredScanFilters();
    QCOMPARE(filters.excludedFolderPatterns.size(), std::size_t(3));
    QCOMPARE(filters.minimumFileSize, std::uint64_t(4096));
    // Shown again as stored the next time.
    CMyPropertySheet again(nullptr);
    // The stored patterns are shown joined with "; ".
    QCOMPARE(again.generalOptions()->exclusionsEdit()->text(), QStringLiteral("node_modules; .cache; *.tmp"));
    QCOMPARE(again.generalOptions()->minimumSizeBox()->value(), 4096);
    again.reject();
    // Emptied again: nothing left out.
    StoreExclusions({}, 0);
    QVERIFY(StoredScanFilters().Empty());
}

void CMyPropertySheetTest::foldersInFlightRoundTrips_data()
{
    // An invalid QVariant means nothing is planted, so the store stays as empty as init left it.
    QTest::addColumn<QVariant>("stored"); // written to the store as is; invalid: nothing stored
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed"); // typed over the field before OK
    QTest::addColumn<int>("written");

    QTest::newRow("nothing stored is Automatic") << QVariant() << QStringLiteral("Automatic") << QString() << 0;
    QTest::newRow("Automatic to 1") << QVariant(0) << QStringLiteral("Automatic") << QStringLiteral("1") << 1;
    QTest::newRow("1 to 32") << QVariant(1) << QStringLiteral("1") << QStringLiteral("32") << 32;
    QTest::newRow("32 back to Automatic by typing 0")
        << QVariant(32) << QStringLiteral("32") << QStringLiteral("0") << 0;
    // 33, 1000, -4 and a non-numeric string are all shown as Automatic and, unless something is
    // typed, written back as 0.
    QTest::newRow("more than the field takes") << QVariant(33) << QStringLiteral("Automatic") << QString() << 0;
    QTest::newRow("far beyond, then 8 typed")
        << QVariant(1000) << QStringLiteral("Automatic") << QStringLiteral("8") << 8;
    QTest::newRow("negative") << QVariant(-4) << QStringLiteral("Automatic") << QString() << 0;
    QTest::newRow("not a number") << QVariant(QStringLiteral("eight")) << QStringLiteral("Automatic") << QString() << 0;
}

// The field shows what the store holds (anything the walk would not take as Automatic) and OK stores what it
// shows; the window's next scan reads the same value back.
void CMyPropertySheetTest::foldersInFlightRoundTrips()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(int, written);

    if (stored.isValid()) {
        QSettings store = RawStore();
        // Planted raw under Workspace/, the same value ReadSetting("FoldersInFlight") is checked
        // against after OK.
        store.setValue(QStringLiteral("Workspace/FoldersInFlight"), stored);
        store.sync();
    }
    {
        CMyPropertySheet sheet(nullptr);
        QSpinBox* field = sheet.generalOptions()->foldersInFlightBox();
        QCOMPARE(field->text(), shown);
        if (!typed.isEmpty()) {
            // Selecting first makes the typed text replace the shown text, so typing "0" returns
            // the field to Automatic.
            field->selectAll();
            QTest::keyClicks(field, typed);
        }
        sheet.accept();
    }
    QCOMPARE(ReadSetting(QStringLiteral("FoldersInFlight"), -1), written);
    // The setting and the value the scan side reads through StoredFoldersInFlight must agree.
    QCOMPARE(StoredFoldersInFlight(), written);

    const CMyPropertySheet again(nullptr);
    // A newly opened sheet shows the value just written.
    QCOMPARE(again.generalOptions()->foldersInFlightBox()->value(), written);
}

// The field is on the page's Tab chain and says what it is to a screen reader.
void CMyPropertySheetTest::foldersInFlightIsReachedByTab()
{
    CMyPropertySheet sheet(nullptr);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QSpinBox* field = sheet.generalOptions()->foldersInFlightBox();
    QVERIFY(!field->accessibleName().isEmpty());
    QVERIFY(field->toolTip().contains(QStringLiteral("network")));
    // Focus is placed on the minimum-size box so that a single Tab must land on the field that
    // follows it.
    sheet.generalOptions()->minimumSizeBox()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet.generalOptions()->minimumSizeBox()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    // Up from Automatic gives 1 and Down returns to the Automatic text, so Automatic sits just
    // below 1.
    QTest::keyClick(field, Qt::Key_Up);
    QCOMPARE(field->value(), 1);
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(field->text(), QStringLiteral("Automatic"));
    sheet.reject();
}

void CMyPropertySheetTest::cancelWritesNothing_data()
{
    QTest::addColumn<int>("how");
    // how selects the way of dismissing: 0 reject, 1 Escape, any other value close.
    QTest::newRow("Cancel button") << 0;
    QTest::newRow("Escape key") << 1;
    QTest::newRow("close box") << 2;
}

void CMyPropertySheetTest::cancelWritesNothing()
{
    QFETCH(int, how);

    Store(Values{{QStringLiteral("DoNotShowAgain_DeleteSelected"), 1}, {QStringLiteral("ShowProductTour"), 1}});
    const Values before = StoredOptions();

    // A snapshot of every key and value in the raw store, so writes outside OptionNames show up
    // too.
    const auto wholeStore = [] {
        const QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
                              QStringLiteral("Ferrulo v2.17"));
        QMap<QString, QVariant> values;
        for (const QString& key : store.allKeys())
            values.insert(key, store.value(key));
        return values;
    };
    const QMap<QString, QVariant> storeBefore = wholeStore();

    CMyPropertySheet sheet(nullptr);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    // Resizing gives the dialog a new geometry, so storing the dialog's placement would change the
    // snapshot.
    sheet.resize(sheet.width() + 37, sheet.height() + 11);
    for (int id : {1085, 1086, 1054, 1088, 1089})
        sheet.generalOptions()->box(id)->toggle();
    // Installed after the toggles, so only writes made while dismissing are recorded.
    SetSettingWriteObserver(
        [this](const QString& name, int value) { writes << name + QLatin1Char('=') + QString::number(value); });

    switch (how) {
    case 0:
        sheet.reject();
        break;
    case 1:
        QTest::keyClick(&sheet, Qt::Key_Escape);
        break;
    default:
        sheet.close();
        break;
    }

    QVERIFY(!sheet.isVisible());
    // All three ways must end with the Rejected result.
    QCOMPARE(sheet.result(), int(QDialog::Rejected));
    QCOMPARE(writes, QStringList{});
    QCOMPARE(StoredOptions(), before);
    // Not even the placement of the resized dialog.
    QCOMPARE(wholeStore(), storeBefore);
}

QTEST_MAIN(CMyPropertySheetTest)
#include "CMyPropertySheetTest.moc"
