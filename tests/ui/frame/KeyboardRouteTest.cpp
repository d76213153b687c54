// The window by keyboard alone: the ribbon's focus and key tips, the command shortcuts, Delete only where it
// deletes, the scan dialog's folder list, and the whole job from start to a deleted duplicate by keys only.

#include "frame/DeletionDialogs.h"
#include "settings/Settings.h"
#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "models/MemberListModel.h"
#include "panes/CIEDemoView.h"
#include "frame/CMainFrame.h"
#include "session/ResultsSession.h"
#include "dialogs/CPropertySheetScan.h"
#include "chrome/CRibbonBar.h"
#include "dialogs/CSearchLocations_LogicalDrives.h"
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"
#include "controllers/DirectScan.h"
#include "controls/CEmptyListCtrl.h"

#include "tests/ui/WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>

namespace
{

using KeyList = QList<int>;
using TipMap = QMap<QString, QString>;

// Where the focus is, said the way the table below names it: "tabs", the name of a tab-row button
// ("ribbonApplicationButton", ...), a command id of the button ("424"), or "outside".
QString FocusName(const CRibbonBar& ribbon)
{
    // Only widgets inside the ribbon are named; no focus at all, or focus anywhere else in the
    // window, both collapse to "outside" so a test can tell that the ribbon was left.
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || !ribbon.isAncestorOf(focus))
        return QStringLiteral("outside");
    // The tab bar is a single focus stop however many tabs it has; which tab is current is read
    // separately through currentCategory.
    if (qobject_cast<QTabBar*>(focus) != nullptr)
        return QStringLiteral("tabs");
    // Command buttons answer with the integer kept in their action's data, which CommandSpies also
    // uses as the command id; the about button is kept out of this branch even though it carries
    // an action, so it falls through to its object name as the table's "ribbonAboutButton" rows
    // expect.
    auto* button = qobject_cast<QToolButton*>(focus);
    if (button != nullptr && button->defaultAction() != nullptr &&
        focus->objectName() != QLatin1String("ribbonAboutButton"))
        return QString::number(button->defaultAction()->data().toInt());
    // A menu button is named by its menu's object name, as in the "ribbonWin7StylesMenu" row; the
    // style button is excluded so it reports its own object name instead.
    if (button != nullptr && button->menu() != nullptr && button->objectName() != QLatin1String("ribbonStyleButton"))
        return button->menu()->objectName();
    return focus->objectName();
}

// Sends the key to the focused widget, as a real keyboard would, and falls back to the active
// window so shortcuts still fire when nothing holds the focus. A QVERIFY failure here only returns
// from this helper; the calling test records the failure but keeps running.
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr)
        target = QApplication::activeWindow();
    QVERIFY(target != nullptr);
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}


// Wipes the stored user settings for the application's organization and name, so every test starts
// from defaults; init calls this before it writes any setting of its own.
void ClearSettings()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
              QStringLiteral("Ferrulo v2.17"))
        .clear();
}

// A ribbon in a window beside a text field that has the focus, as the panes have it in the main window.
struct RibbonWindow {
    // Declared first so it is destroyed last: members die in reverse order, so the window, and the
    // ribbon built on these commands, go before the commands themselves.
    CommandSet commands{nullptr};
    QWidget window;
    CRibbonBar* ribbon = nullptr;
    QLineEdit* field = nullptr;

    // The default width of 1280 gives full-size panels; the tests that pass 620 expect the Home
    // panels to shrink into stacked small buttons.
    explicit RibbonWindow(int width = 1280)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        ribbon = new CRibbonBar(&commands, &window);
        field = new QLineEdit(&window);
        field->setObjectName(QStringLiteral("field"));
        layout->addWidget(ribbon);
        layout->addWidget(field);
        // Adding every command's action to the window keeps their shortcuts live while the text
        // field has the focus, which the shortcut test depends on.
        window.addActions(commands.actions());
        window.resize(width, 300);
    }

    // Returns false instead of failing, so callers wrap it in QVERIFY; it succeeds only when the
    // window is active and the text field really holds the focus, the starting point every ribbon
    // test assumes.
    bool Show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        field->setFocus();
        return QApplication::focusWidget() == field;
    }
};

// Signal spies on every command, so a test can say which ones ran.
struct CommandSpies {
    // Keyed by command id; the spies are owned here and deleted in the destructor.
    QMap<int, QSignalSpy*> spies;
    explicit CommandSpies(const CommandSet& commands)
    {
        // Built after Show, so only triggers caused by the test's own presses are counted.
        for (QAction* action : commands.actions())
            spies.insert(action->data().toInt(), new QSignalSpy(action, &QAction::triggered));
    }
    ~CommandSpies() { qDeleteAll(spies); }
    // QMap iterates in ascending key order, so the returned ids are sorted and a comparison does
    // not depend on the order in which the commands ran.
    QList<int> Triggered() const
    {
        QList<int> ids;
        for (auto it = spies.begin(); it != spies.end(); ++it) {
            if (it.value()->count() > 0)
                ids << it.key();
        }
        return ids;
    }
};

// When a modal dialog closes, a window manager activates the window below it again; offscreen there is none.
void BackToTheWindow(QWidget& window)
{
    // Without this, later key presses could reach no active window and the Press fallback would
    // find nothing.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// Runs steps from inside the event loops of the modal dialogs that the keys open: each step is tried every
// 20 ms until it says it is done.
class ModalDriver
{
public:
    // The timer is parented to the owner and the callback uses the owner as its context, so both
    // go away with the owner. Steps must be added and Start called before the key that opens a
    // modal dialog, because that key's press does not return until the dialog closes.
    explicit ModalDriver(QObject* owner) : timer(new QTimer(owner))
    {
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, owner, [this] {
            // At most one step advances per tick. A step that returns false is retried 20 ms
            // later, so a step may wait for a condition; four steps need at least four ticks.
            if (next < steps.size() && steps[next]())
                ++next;
            // With no steps added, next already equals the size and the timer stops on its first
            // tick.
            if (next == steps.size())
                timer->stop();
        });
    }
    void Add(std::function<bool()> step) { steps << std::move(step); }
    void Start() { timer->start(); }
    // True only when every added step has returned true, and trivially true when none were added.
    bool Done() const { return next == steps.size(); }

private:
    QTimer* timer;
    QList<std::function<bool()>> steps;
    qsizetype next = 0;
};

} // namespace

class KeyboardRouteTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ribbonArrowKeys_data();
    void ribbonArrowKeys();
    void ribbonEnterAndSpacePress_data();
    void ribbonEnterAndSpacePress();
    void ribbonEscapeGivesTheFocusBack();
    void shrunkPanelsMoveUpAndDownInTheirColumns();
    void keyTips_data();
    void keyTips();
    void keyTipLettersAreUniqueInEveryCategory();
    void keyTipsGoOnAClickOrANewWidth();
    void shortcutsRunTheirCommandsFromATextField_data();
    void shortcutsRunTheirCommandsFromATextField();
    void f10AndCtrlF6EnterTheRibbonAndLeaveIt();
    void deleteKeyDeletesOnlyInTheTwoViews_data();
    void deleteKeyDeletesOnlyInTheTwoViews();
    void addedFolderTakesTheFocusSoEnterAnswersTheDialog();
    void wholeJobByKeysAlone();

private:
    // filePath only joins names and does not check that the file exists; for example,
    // "a/photo.jpg" becomes that path under the temporary tree.
    QString Path(const QString& relative) const { return tree->filePath(relative); }

    std::unique_ptr<QTemporaryDir> tree;
    std::unique_ptr<QTemporaryDir> projectFolder;
    // Optional so init can build a fresh one around this test's chooser callback and cleanup can
    // destroy it before the next test.
    std::optional<ScriptedScanDialogs> dialogs;
    // Queued answers for the folder chooser, taken from the front, one per call.
    QStringList chosenFolders;
    // Counts chooser calls, so a test can prove that an Enter press did not open the chooser
    // again.
    int chooserCalls = 0;
};

void KeyboardRouteTest::init()
{
    // Settings are cleared before anything is written, so nothing left over from a previous test
    // leaks in.
    ClearSettings();
    projectFolder = std::make_unique<QTemporaryDir>();
    WriteStringSetting(QString(), projectFolder->path());
    tree = std::make_unique<QTemporaryDir>();
    // Made in this order, so the files in "a" are the originals.
    WriteFile(Path("a/photo.jpg"), "original photo");
    // Each file name occurs once in "a" and once in "b"; the tests below expect two duplicate
    // groups and later read "notes" back from a/notes.txt.
    WriteFile(Path("a/notes.txt"), "notes");
    WriteFile(Path("b/photo.jpg"), "copy of photo");
    WriteFile(Path("b/notes.txt"), "other notes");

    chooserCalls = 0;
    chosenFolders.clear();
    // Each call is counted, and the callback hands out the next queued folder or an empty QString
    // once the queue has run out.
    dialogs.emplace([this] {
        ++chooserCalls;
        return chosenFolders.isEmpty() ? QString() : chosenFolders.takeFirst();
    });
}

void KeyboardRouteTest::cleanup()
{
    // Destroys the scripted dialogs together with their callback, which captures this test object.
    dialogs.reset();
}

// Each row starts with the focus on the tab bar after FocusRibbon, presses the keys in order, and
// gives the expected FocusName result and the current category index.
void KeyboardRouteTest::ribbonArrowKeys_data()
{
    QTest::addColumn<KeyList>("keys");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("category");

    QTest::newRow("into the buttons") << KeyList{Qt::Key_Down} << "424" << 0;
    QTest::newRow("next button") << KeyList{Qt::Key_Down, Qt::Key_Right} << "425" << 0;
    QTest::newRow("across panels") << KeyList{Qt::Key_Down, Qt::Key_Right, Qt::Key_Right} << "431" << 0;
    // Left from the first button of Home wraps around to the category's last button.
    QTest::newRow("left wraps to the last") << KeyList{Qt::Key_Down, Qt::Key_Left} << "32725" << 0;
    QTest::newRow("up to the tabs") << KeyList{Qt::Key_Down, Qt::Key_Right, Qt::Key_Up} << "tabs" << 0;
    // On the tab bar, Right switches the current tab rather than moving into the buttons: category
    // 0 becomes 1.
    QTest::newRow("right changes the tab") << KeyList{Qt::Key_Right} << "tabs" << 1;
    QTest::newRow("buttons of the new tab") << KeyList{Qt::Key_Right, Qt::Key_Down, Qt::Key_Right} << "32787" << 1;
    QTest::newRow("menu button") << KeyList{Qt::Key_Right, Qt::Key_Down, Qt::Key_Left} << "ribbonWin7StylesMenu" << 1;
    QTest::newRow("left of the first tab") << KeyList{Qt::Key_Left} << "ribbonApplicationButton" << 0;
    // Right from tab 0 three times reaches category 3; a fourth Right leaves the tabs for the
    // style button, and the category stays 3.
    QTest::newRow("right of the last tab")
        << KeyList{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << "ribbonStyleButton" << 3;
    QTest::newRow("about beside style") << KeyList{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
                                                   Qt::Key_Right}
                                        << "ribbonAboutButton" << 3;
    // Left from the first tab reaches the application button, and Left once more wraps to the far
    // end of the tab row.
    QTest::newRow("tab row wraps") << KeyList{Qt::Key_Left, Qt::Key_Left} << "ribbonAboutButton" << 0;
    // Up from the tabs goes to the quick-access buttons, and Down from there returns to the tabs.
    QTest::newRow("up to quick access") << KeyList{Qt::Key_Up} << "57600" << 0;
    QTest::newRow("along quick access") << KeyList{Qt::Key_Up, Qt::Key_Right, Qt::Key_Right} << "57603" << 0;
    QTest::newRow("down from quick access") << KeyList{Qt::Key_Up, Qt::Key_Down} << "tabs" << 0;
    QTest::newRow("enter goes into the buttons") << KeyList{Qt::Key_Return} << "424" << 0;
}

void KeyboardRouteTest::ribbonArrowKeys()
{
    QFETCH(KeyList, keys);
    QFETCH(QString, focus);
    QFETCH(int, category);

    RibbonWindow window;
    QVERIFY(window.Show());
    CommandSpies spies(window.commands);
    // Puts the focus on the tab bar; the check below confirms it before any key is pressed.
    window.ribbon->FocusRibbon();
    QCOMPARE(FocusName(*window.ribbon), QStringLiteral("tabs"));
    for (int key : keys)
        Press(key);
    QCOMPARE(FocusName(*window.ribbon), focus);
    QCOMPARE(window.ribbon->currentCategory(), category);
    // Moving runs nothing.
    QCOMPARE(spies.Triggered(), QList<int>{});
    // The snapshot is taken for a single row, and only when the variable is set, after every check
    // has already passed.
    const QString snapshots = qEnvironmentVariable("FERRULO_SNAPSHOT_DIR");
    if (!snapshots.isEmpty() && QTest::currentDataTag() == QLatin1String("across panels"))
        window.ribbon->grab().save(snapshots + "/ribbon-focus.png");
}

// Each row moves to one button and presses it; exactly one command must run.
void KeyboardRouteTest::ribbonEnterAndSpacePress_data()
{
    QTest::addColumn<KeyList>("keys");
    QTest::addColumn<int>("command");

    QTest::newRow("Enter") << KeyList{Qt::Key_Down, Qt::Key_Return} << IDC_BUTTON_SCAN_FOR_DUPLICATES;
    // Key_Enter is the keypad key, distinct from Key_Return, so both must press a button.
    QTest::newRow("keypad Enter") << KeyList{Qt::Key_Down, Qt::Key_Right, Qt::Key_Enter}
                                  << IDC_BUTTON_ADD_ADDITIONAL_FOLDERS;
    QTest::newRow("Space") << KeyList{Qt::Key_Down, Qt::Key_Left, Qt::Key_Space} << ID_BUTTON_GENERAL_SETTINGS;
    QTest::newRow("quick access") << KeyList{Qt::Key_Up, Qt::Key_Right, Qt::Key_Space} << ID_FILE_OPEN;
    QTest::newRow("about") << KeyList{Qt::Key_Left, Qt::Key_Left, Qt::Key_Return} << ID_APP_ABOUT;
}

void KeyboardRouteTest::ribbonEnterAndSpacePress()
{
    QFETCH(KeyList, keys);
    QFETCH(int, command);

    RibbonWindow window;
    QVERIFY(window.Show());
    CommandSpies spies(window.commands);
    window.ribbon->FocusRibbon();
    for (int key : keys)
        Press(key);
    QCOMPARE(spies.Triggered(), QList<int>{command});
    // A count of one catches a button that fires twice, once on key press and again on key
    // release.
    QCOMPARE(spies.spies.value(command)->count(), 1);
}

void KeyboardRouteTest::ribbonEscapeGivesTheFocusBack()
{
    RibbonWindow window;
    QVERIFY(window.Show());
    window.ribbon->FocusRibbon();
    Press(Qt::Key_Down);
    Press(Qt::Key_Right);
    QCOMPARE(FocusName(*window.ribbon), QStringLiteral("425"));
    // Escape returns the focus to the field that held it before FocusRibbon, not to the window.
    Press(Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.field));

    // Out of the ribbon, a click on a button runs it but leaves the focus where the user works.
    QToolButton* scan = nullptr;
    // If several visible buttons carry the scan action, the last one found is used.
    for (QToolButton* button : window.ribbon->findChildren<QToolButton*>()) {
        if (button->isVisible() && button->defaultAction() == window.commands.action(IDC_BUTTON_SCAN_FOR_DUPLICATES))
            scan = button;
    }
    QVERIFY(scan != nullptr);
    // NoFocus is why the mouse click below leaves the focus in the field.
    QCOMPARE(scan->focusPolicy(), Qt::NoFocus);
    QSignalSpy triggered(window.commands.action(IDC_BUTTON_SCAN_FOR_DUPLICATES), &QAction::triggered);
    QTest::mouseClick(scan, Qt::LeftButton);
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.field));
}

void KeyboardRouteTest::shrunkPanelsMoveUpAndDownInTheirColumns()
{
    // At this width the first two Home panels show small buttons stacked in columns.
    RibbonWindow window(620);
    QVERIFY(window.Show());
    window.ribbon->FocusRibbon();
    Press(Qt::Key_Down);
    QCOMPARE(FocusName(*window.ribbon), QStringLiteral("424"));
    // The object name confirms that the small-button layout is really in use at this width.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("ribbonSmallButton"));
    Press(Qt::Key_Down);
    QCOMPARE(FocusName(*window.ribbon), QStringLiteral("425"));
    // Nothing below the last of a column.
    Press(Qt::Key_Down);
    QCOMPARE(FocusName(*window.ribbon), QStringLiteral("425"));
    Press(Qt::Key_Right);
    QCOMPARE(FocusName(*window.ribbon), QStringLiteral("431"));
    // 431, 432 and 433 form one column, so two Downs from the top reach 433.
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    QCOMPARE(FocusName(*window.ribbon), QStringLiteral("433"));
    Press(Qt::Key_Up);
    QCOMPARE(FocusName(*window.ribbon), QStringLiteral("432"));
    // Up from the top of a column leaves the panels for the tab bar.
    Press(Qt::Key_Up);
    Press(Qt::Key_Up);
    QCOMPARE(FocusName(*window.ribbon), QStringLiteral("tabs"));
}

// Each row gives the keys, the expected tips as a map from tip letter to button text, the current
// category, and the ids of the commands that ran.
void KeyboardRouteTest::keyTips_data()
{
    QTest::addColumn<KeyList>("keys");
    QTest::addColumn<TipMap>("tips");
    QTest::addColumn<int>("category");
    QTest::addColumn<QList<int>>("triggered");

    // The top level shows digits for the quick-access buttons and letters for the tabs and the
    // row's own buttons.
    const TipMap tabs{{"1", "New"},  {"2", "Open"}, {"3", "Save"},    {"F", "File"},  {"H", "Home"},
                      {"V", "View"}, {"E", "Help"}, {"K", "Kolvera"}, {"S", "Style"}, {"A", "About Ferrulo"}};
    const TipMap home{{"D", "Scan Duplicates"},     {"M", "Add Folder(s)"},         {"X", "Delete Selected"},
                      {"L", "Delete All Selected"}, {"U", "Delete All Duplicates"}, {"C", "Check All"},
                      {"N", "UnCheck All"},         {"I", "Invert Checks"},         {"O", "Compare Contents"},
                      {"G", "General Settings"}};
    const TipMap view{{"P", "Property Pane"},
                      {"O", "Output Pane"},
                      {"B", "Outlook Pane"},
                      {"V", "Visual Styles"},
                      {"W", "Win7 Styles"}};
    const QList<int> none;

    QTest::newRow("Alt shows the tabs' tips") << KeyList{Qt::Key_Alt} << tabs << 0 << none;
    // A second Alt press toggles the tips off, leaving an empty map.
    QTest::newRow("Alt again hides them") << KeyList{Qt::Key_Alt, Qt::Key_Alt} << TipMap{} << 0 << none;
    QTest::newRow("a tab's letter shows its buttons' tips") << KeyList{Qt::Key_Alt, Qt::Key_H} << home << 0 << none;
    QTest::newRow("another tab") << KeyList{Qt::Key_Alt, Qt::Key_V} << view << 1 << none;
    QTest::newRow("Escape steps back a level") << KeyList{Qt::Key_Alt, Qt::Key_V, Qt::Key_Escape} << tabs << 1 << none;
    QTest::newRow("Escape at the top ends them") << KeyList{Qt::Key_Alt, Qt::Key_Escape} << TipMap{} << 0 << none;
    // A letter that has no tip keeps the tab level open and runs nothing.
    QTest::newRow("a letter without a tip does nothing") << KeyList{Qt::Key_Alt, Qt::Key_Q} << tabs << 0 << none;
    // Pressing a button's letter runs its command and ends the tips, so the map is empty
    // afterwards.
    QTest::newRow("button's letter presses it")
        << KeyList{Qt::Key_Alt, Qt::Key_H, Qt::Key_D} << TipMap{} << 0 << QList<int>{IDC_BUTTON_SCAN_FOR_DUPLICATES};
    // The same letter D runs a different command on category 3, so letters are looked up only in
    // the current category.
    QTest::newRow("same letter, other tab")
        << KeyList{Qt::Key_Alt, Qt::Key_K, Qt::Key_D} << TipMap{} << 3 << QList<int>{ID_BUTTON_PRODUCT_DRIVE_INVENTORY};
    QTest::newRow("Help's buttons") << KeyList{Qt::Key_Alt, Qt::Key_E, Qt::Key_T} << TipMap{} << 2
                                    << QList<int>{ID_BUTTON_SHOW_PRODUCT_TOUR};
    QTest::newRow("quick access digit") << KeyList{Qt::Key_Alt, Qt::Key_2} << TipMap{} << 0 << QList<int>{ID_FILE_OPEN};
    QTest::newRow("about") << KeyList{Qt::Key_Alt, Qt::Key_A} << TipMap{} << 0 << QList<int>{ID_APP_ABOUT};
    // Tab ends the tips and moves the focus, which is why the focus check below skips this row.
    QTest::newRow("another key ends them") << KeyList{Qt::Key_Alt, Qt::Key_H, Qt::Key_Tab} << TipMap{} << 0 << none;
}

void KeyboardRouteTest::keyTips()
{
    QFETCH(KeyList, keys);
    QFETCH(TipMap, tips);
    QFETCH(int, category);
    QFETCH(QList<int>, triggered);

    RibbonWindow window;
    QVERIFY(window.Show());
    CommandSpies spies(window.commands);
    for (int key : keys)
        Press(key);
    // The map and the number of tip widgets must agree, so no tip label outlives its entry in the
    // map.
    QCOMPARE(window.ribbon->shownKeyTips(), tips);
    QCOMPARE(window.ribbon->findChildren<QWidget*>("ribbonKeyTip").size(), tips.size());
    QCOMPARE(window.ribbon->currentCategory(), category);
    QCOMPARE(spies.Triggered(), triggered);
    // The letters were the tips', not the text field's; the focus never moved.
    QCOMPARE(window.field->text(), QString());
    if (QTest::currentDataTag() != QLatin1String("another key ends them"))
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.field));

    const QString snapshots = qEnvironmentVariable("FERRULO_SNAPSHOT_DIR");
    if (!snapshots.isEmpty() && !tips.isEmpty())
        window.ribbon->grab().save(snapshots + "/ribbon-keytips-" + QString::number(int(tips.size())) + ".png");
}

void KeyboardRouteTest::keyTipLettersAreUniqueInEveryCategory()
{
    // Both widths are checked, because the shrunk layout changes which buttons are visible and so
    // which buttons need tips.
    for (const int width : {1280, 620}) {
        RibbonWindow window(width);
        QVERIFY(window.Show());
        // ShowKeyTips is called directly at the Category level for each category, with no key
        // presses.
        for (int category = 0; category < window.ribbon->categoryNames().size(); ++category) {
            window.ribbon->SetCurrentCategory(category);
            window.ribbon->ShowKeyTips(CRibbonBar::KeyTipLevel::Category);
            // Every button on the screen has a tip, and no two share a letter (the map would have fewer entries).
            const QWidget* page = window.ribbon->findChild<QStackedWidget*>("ribbonCategoryArea")->currentWidget();
            int buttons = 0;
            for (const QToolButton* button : page->findChildren<QToolButton*>())
                buttons += button->isVisible() ? 1 : 0;
            const TipMap tips = window.ribbon->shownKeyTips();
            QCOMPARE(tips.size(), buttons);
            // Each tip stands inside the ribbon, over the button it presses.
            const QList<QWidget*> labels = window.ribbon->findChildren<QWidget*>("ribbonKeyTip");
            // One label per visible button, matching the map size above.
            QCOMPARE(labels.size(), buttons);
            for (const QWidget* label : labels) {
                QVERIFY(label->isVisible());
                QVERIFY(window.ribbon->rect().contains(label->geometry()));
            }
        }
    }
}

void KeyboardRouteTest::keyTipsGoOnAClickOrANewWidth()
{
    RibbonWindow window;
    QVERIFY(window.Show());
    // The Alt key alone, pressed and released, opens the Tabs level.
    Press(Qt::Key_Alt);
    QCOMPARE(window.ribbon->keyTipLevel(), CRibbonBar::KeyTipLevel::Tabs);
    QTest::mouseClick(window.field, Qt::LeftButton);
    QCOMPARE(window.ribbon->keyTipLevel(), CRibbonBar::KeyTipLevel::None);
    QVERIFY(window.ribbon->findChildren<QWidget*>("ribbonKeyTip").isEmpty());

    Press(Qt::Key_Alt);
    Press(Qt::Key_H);
    QCOMPARE(window.ribbon->keyTipLevel(), CRibbonBar::KeyTipLevel::Category);
    window.window.resize(700, window.window.height());
    // QTRY is used because the window's resize reaches the ribbon through events that are handled
    // after resize returns.
    QTRY_COMPARE(window.ribbon->keyTipLevel(), CRibbonBar::KeyTipLevel::None);
    // Alt with another key (Alt+Left in the guide) is no call for key tips.
    QTest::keyClick(window.field, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(window.ribbon->keyTipLevel(), CRibbonBar::KeyTipLevel::None);
}

// Modifiers are stored as an int and converted back with Qt::KeyboardModifiers in the test; a
// command of 0 means that no command may run.
void KeyboardRouteTest::shortcutsRunTheirCommandsFromATextField_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("command");

    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << int(Qt::ControlModifier) << IDC_BUTTON_SCAN_FOR_DUPLICATES;
    QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << IDC_BUTTON_SCAN_FOR_DUPLICATES;
    QTest::newRow("Ctrl+M") << int(Qt::Key_M) << int(Qt::ControlModifier) << IDC_BUTTON_ADD_ADDITIONAL_FOLDERS;
    QTest::newRow("Ctrl+E") << int(Qt::Key_E) << int(Qt::ControlModifier) << ID_FILE_EXPORT_RESULTS;
    QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                  << ID_BUTTON_COMPARE_CONTENTS;
    QTest::newRow("Ctrl+,") << int(Qt::Key_Comma) << int(Qt::ControlModifier) << ID_BUTTON_GENERAL_SETTINGS;
    QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << ID_RIBBON_FOCUS;
    QTest::newRow("Ctrl+F6") << int(Qt::Key_F6) << int(Qt::ControlModifier) << ID_RIBBON_FOCUS;
    // Delete is no window shortcut: in a text field it deletes a character, never a file.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << 0;
}

void KeyboardRouteTest::shortcutsRunTheirCommandsFromATextField()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, command);

    RibbonWindow window;
    QVERIFY(window.Show());
    // With "ab" in the field and the cursor at 0, a Delete that reaches the field leaves "b",
    // which proves that the key was not swallowed by a shortcut.
    window.field->setText(QStringLiteral("ab"));
    window.field->setCursorPosition(0);
    CommandSpies spies(window.commands);
    Press(key, Qt::KeyboardModifiers(modifiers));
    // An empty list for the Delete row, and otherwise exactly the one expected command.
    QCOMPARE(spies.Triggered(), command == 0 ? QList<int>{} : QList<int>{command});
    if (command == 0)
        QCOMPARE(window.field->text(), QStringLiteral("b"));
}

void KeyboardRouteTest::f10AndCtrlF6EnterTheRibbonAndLeaveIt()
{
    // A full main window this time, so F10 and Ctrl+F6 work next to real panes.
    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.resize(1280, 800);
    frame.show();
    QApplication::setActiveWindow(&frame);
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    CRibbonBar* ribbon = frame.ribbonBar();
    QWidget* members = frame.membersView()->memberList();
    // The member list is where the focus must come back to each time the ribbon is left.
    members->setFocus();

    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool inRibbon;
    };
    // Trace: F10 enters the ribbon and Escape leaves it; Ctrl+F6 enters it again; F10 pressed
    // inside acts as a toggle and leaves; F10 enters once more; Down stays inside; Escape leaves.
    const Step steps[] = {{Qt::Key_F10, Qt::NoModifier, true},     {Qt::Key_Escape, Qt::NoModifier, false},
                          {Qt::Key_F6, Qt::ControlModifier, true}, {Qt::Key_F10, Qt::NoModifier, false},
                          {Qt::Key_F10, Qt::NoModifier, true},     {Qt::Key_Down, Qt::NoModifier, true},
                          {Qt::Key_Escape, Qt::NoModifier, false}};
    for (const Step& step : steps) {
        Press(step.key, step.modifiers);
        QCOMPARE(ribbon->hasKeyboardFocus(), step.inRibbon);
        if (!step.inRibbon)
            QCOMPARE(QApplication::focusWidget(), members);
    }
    // setFocus gives a widget the focus whatever its policy, so the ribbon can still focus its
    // tabs while Tab and clicks never land there.
    QCOMPARE(ribbon->findChild<QTabBar*>()->focusPolicy(), Qt::NoFocus);

    const QString snapshots = qEnvironmentVariable("FERRULO_SNAPSHOT_DIR");
    if (!snapshots.isEmpty()) {
        // These extra presses come after every assertion, so saving snapshots cannot change the
        // result.
        Press(Qt::Key_F10);
        frame.grab().save(snapshots + "/main-window-ribbon-tabs-focus.png");
        Press(Qt::Key_Down);
        Press(Qt::Key_Right);
        frame.grab().save(snapshots + "/main-window-ribbon-focus.png");
        Press(Qt::Key_Escape);
        Press(Qt::Key_Alt);
        Press(Qt::Key_H);
        frame.grab().save(snapshots + "/main-window-key-tips.png");
    }
}

// Delete must ask for confirmation only in the member list and the group list; in every other
// pane, and even on Delete Selected's own button, it does nothing.
void KeyboardRouteTest::deleteKeyDeletesOnlyInTheTwoViews_data()
{
    QTest::addColumn<QString>("pane");
    QTest::addColumn<bool>("deletes");

    QTest::newRow("members view") << "members" << true;
    QTest::newRow("group list") << "groups" << true;
    QTest::newRow("category list") << "categories" << false;
    QTest::newRow("properties") << "properties" << false;
    QTest::newRow("guide") << "guide" << false;
    QTest::newRow("ribbon") << "ribbon" << false;
    QTest::newRow("Delete Selected's own button") << "delete button" << false;
}

void KeyboardRouteTest::deleteKeyDeletesOnlyInTheTwoViews()
{
    QFETCH(QString, pane);
    QFETCH(bool, deletes);

    CMainFrame frame;
    frame.CancelStartupSequence();
    frame.resize(1280, 800);
    frame.show();
    QApplication::setActiveWindow(&frame);
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    // Scans the temporary tree without going through the scan dialog; the test expects the result
    // 1.
    QCOMPARE(ScanFoldersDirectly(frame.session().index(), {tree->path().toStdString()}), 1);
    frame.RefillPanesAfterScan(0, 1);
    // Waits until the pane refill has run, so the member view already shows a group.
    QTRY_VERIFY(!frame.showGroupTimer()->isActive());
    // Check the duplicate of the group shown, so "Delete Selected" has something to delete.
    CIterationsListFormView* view = frame.membersView();
    // The shown group has two members; checking the second one enables Delete Selected, so a
    // Delete that is routed to deletion really has something to ask about.
    const QList<QModelIndex> rows = view->MemberRows();
    QCOMPARE(rows.size(), 2);
    view->members()->setData(rows.at(1), Qt::Checked, Qt::CheckStateRole);
    QVERIFY(frame.commands()->action(IDC_BUTTON_DELETE_SELECTED_DUPLICATES)->isEnabled());

    QStringList asked;
    // Every dialog that deletion would show is recorded by object name and declined, so no file is
    // removed even when the key does reach deletion.
    frame.deletionDialogs()->SetDialogRunner([&asked](QDialog& dialog) {
        asked << dialog.objectName();
        return int(QDialog::Rejected);
    });
    const QMap<QString, QWidget*> panes{{"members", view->memberList()},
                                        {"groups", frame.duplicatesList()},
                                        {"categories", frame.categoryList()},
                                        {"properties", frame.propertiesTree()},
                                        {"guide", frame.documentationView()}};
    if (pane == QLatin1String("ribbon")) {
        frame.ribbonBar()->FocusRibbon();
    } else if (pane == QLatin1String("delete button")) {
        // Tabs, Down to Scan Duplicates, Right twice past Add Folder(s).
        frame.ribbonBar()->FocusRibbon();
        Press(Qt::Key_Down);
        Press(Qt::Key_Right);
        Press(Qt::Key_Right);
        // The focus must be on a button whose action is Delete Selected itself before Delete is
        // pressed.
        auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget());
        QVERIFY(button != nullptr);
        QCOMPARE(button->defaultAction(), frame.commands()->action(IDC_BUTTON_DELETE_SELECTED_DUPLICATES));
    } else {
        panes.value(pane)->setFocus();
        QCOMPARE(QApplication::focusWidget(), panes.value(pane));
    }
    Press(Qt::Key_Delete);
    // The warning dialog appears exactly once in the two views and never in the other panes.
    QCOMPARE(asked, deletes ? QStringList{"CDuplicateDeleteWarningDlg"} : QStringList{});
    // Declined or never asked: both files are still there.
    QVERIFY(QFile::exists(Path("a/photo.jpg")) && QFile::exists(Path("b/photo.jpg")));
    QVERIFY(QFile::exists(Path("a/notes.txt")) && QFile::exists(Path("b/notes.txt")));
}

void KeyboardRouteTest::addedFolderTakesTheFocusSoEnterAnswersTheDialog()
{
    CMainFrame frame;
    frame.CancelStartupSequence();
    // The unique_ptr owns the sheet that NewScanSheet returns, so it is deleted when the test
    // ends.
    const std::unique_ptr<CPropertySheetScan> ownedSheet(frame.NewScanSheet());
    CPropertySheetScan& sheet = *ownedSheet;
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    QVERIFY(QTest::qWaitForWindowActive(&sheet));
    CSearchLocations_LogicalDrives* page = sheet.page();
    QWidget* link = page->findChild<QWidget*>("addFolderLink");
    QVERIFY(link != nullptr);
    link->setFocus();

    // Two folders are queued, but only the first is used, because the Enter below calls the
    // chooser once.
    chosenFolders = QStringList{Path("a"), Path("b")};
    Press(Qt::Key_Return);
    QCOMPARE(chooserCalls, 1);
    QTreeWidget* folders = page->foldersList();
    QCOMPARE(folders->topLevelItemCount(), 1);
    // After the folder is added, the focus moves to its row in the list, so a second Enter no
    // longer reaches the link.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(folders));
    QCOMPARE(folders->currentItem(), folders->topLevelItem(0));

    // Enter now answers the dialog; the chooser stays shut.
    QTRY_VERIFY(folders->topLevelItem(0)->text(CSearchLocations_LogicalDrives::StatusColumn) ==
                QLatin1String("COMPLETED"));
    Press(Qt::Key_Return);
    QCOMPARE(chooserCalls, 1);
    // Accepted, not rejected, and the sheet is hidden: this time Enter closed the dialog instead
    // of opening the chooser.
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
    QVERIFY(!sheet.isVisible());
}

void KeyboardRouteTest::wholeJobByKeysAlone()
{
    // The second start of a user who left "Show this dialog at Startup" unchecked: no dialog, no tour.
    WriteSetting(QStringLiteral("ShowFoldersAndDrivesDlgOnStartup"), 0);
    WriteSetting(QStringLiteral("ShowProductTour"), 0);
    CMainFrame frame;
    frame.resize(1280, 800);
    frame.show();
    QApplication::setActiveWindow(&frame);
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    // Once the startup timer has stopped, the startup steps are over; with these settings no modal
    // dialog may be open.
    auto* startup = frame.findChild<QTimer*>("TIMER_STARTUP");
    QVERIFY(startup != nullptr);
    QTRY_VERIFY(!startup->isActive());
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // The scan dialog, answered by keys from inside its own event loop: Tab to the link, Enter opens the
    // chooser (answered by the seam), and once the folder's walk ends, Enter on its row is OK.
    ModalDriver driver(&frame);
    CPropertySheetScan* sheet = nullptr;
    driver.Add([&sheet] {
        sheet = qobject_cast<CPropertySheetScan*>(QApplication::activeModalWidget());
        return sheet != nullptr && sheet->isActiveWindow();
    });
    driver.Add([&sheet] {
        QWidget* link = sheet->page()->findChild<QWidget*>("addFolderLink");
        // Up to 30 Tabs per tick; if the link is still not reached, the step returns false and is
        // retried on the next tick.
        for (int i = 0; i < 30 && QApplication::focusWidget() != link; ++i)
            Press(Qt::Key_Tab);
        return QApplication::focusWidget() == link;
    });
    driver.Add([this] {
        // Queued just before Enter, so the chooser that the link opens takes exactly this folder.
        chosenFolders = QStringList{tree->path()};
        Press(Qt::Key_Return);
        return true;
    });
    driver.Add([&sheet] {
        QTreeWidget* folders = sheet->page()->foldersList();
        // Returns false until there is one row whose walk has completed; then Enter on that row
        // accepts the dialog and ends the modal loop.
        if (folders->topLevelItemCount() != 1 ||
            folders->topLevelItem(0)->text(CSearchLocations_LogicalDrives::StatusColumn) != QLatin1String("COMPLETED"))
            return false;
        Press(Qt::Key_Return);
        return true;
    });
    driver.Start();

    // F10 into the ribbon (Home is current), Down to "Scan Duplicates", Enter.
    Press(Qt::Key_F10);
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    // By the time the Return press comes back, the modal loop has ended, which happens only after
    // the last step's Enter, so every step is done.
    QVERIFY(driver.Done());
    BackToTheWindow(frame);
    QCOMPARE(chooserCalls, 1);
    QTRY_VERIFY(!frame.showGroupTimer()->isActive());
    // Two groups, one for each file name present in both folders.
    QCOMPARE(frame.session().scanTotals().groups, qint64(2));

    // F6 from the ribbon reaches the category list; Down picks the second category (Old Documents: notes.txt).
    Press(Qt::Key_F6);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(frame.categoryList()));
    QCOMPARE(frame.categoryList()->count(), 2);
    Press(Qt::Key_Down);
    QTRY_VERIFY(!frame.showGroupTimer()->isActive());
    // Index 1 is the second entry of a list that holds two.
    QCOMPARE(frame.categoryList()->CurrentSelection(), 1);
    // F6 to the group list, where the only group is selected; F6 again to its members.
    Press(Qt::Key_F6);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(frame.duplicatesList()));
    // Home selects the first row of the group list; after the refill, the member view must show
    // the notes.txt group.
    Press(Qt::Key_Home);
    QTRY_VERIFY(!frame.showGroupTimer()->isActive());
    QCOMPARE(frame.membersView()->groupName(), std::string("notes.txt"));
    Press(Qt::Key_F6);
    CEmptyListCtrl* members = frame.membersView()->memberList();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(members));

    // Down to the duplicate's row, Space checks it.
    const QByteArray duplicate = QFile::encodeName(Path("b/notes.txt"));
    const auto currentPath = [members] {
        return members->currentIndex().siblingAtColumn(0).data(int(MemberListModel::Role::FullPath)).toByteArray();
    };
    // At most three Downs, stopping as soon as the current row's path is the duplicate's.
    for (int i = 0; i < 3 && currentPath() != duplicate; ++i)
        Press(Qt::Key_Down);
    QCOMPARE(currentPath(), duplicate);
    Press(Qt::Key_Space);
    QCOMPARE(members->currentIndex().siblingAtColumn(0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Delete, and Enter on the confirmation ("Yes" is its default button).
    ModalDriver confirm(&frame);
    QString asked;
    confirm.Add([&asked] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || !dialog->isActiveWindow())
            return false;
        asked = dialog->objectName();
        Press(Qt::Key_Return);
        return true;
    });
    confirm.Start();
    Press(Qt::Key_Delete);
    QVERIFY(confirm.Done());
    BackToTheWindow(frame);
    // After the confirmation closes, the focus is back on the member list where Delete was
    // pressed.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(members));
    QCOMPARE(asked, QStringLiteral("CDuplicateDeleteWarningDlg"));

    // Exactly the duplicate is gone; its original and the other group stay.
    QVERIFY(!QFile::exists(Path("b/notes.txt")));
    QVERIFY(QFile::exists(Path("a/notes.txt")));
    QVERIFY(QFile::exists(Path("a/photo.jpg")));
    QVERIFY(QFile::exists(Path("b/photo.jpg")));
    // The original must still hold its own contents, not merely still exist.
    QFile original(Path("a/notes.txt"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), QByteArray("notes"));
}

// QTEST_MAIN supplies main and the application object, and the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(KeyboardRouteTest)
#include "KeyboardRouteTest.moc"
