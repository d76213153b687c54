/*
 * Checks CommandSet, the table of QActions keyed by numeric command id that the ribbon, menus and
 * keyboard all use. For each id it checks the object name, text, tooltip, status tip, shortcuts
 * and shortcut context. Across the table it checks that ids, names and shortcuts are unique, which
 * commands start disabled, and that the look commands form an exclusive checkable group. It also
 * checks that the duplicates context menu forwards to the shared actions and follows their enabled
 * state, and that icons exist in the needed sizes without any icon theme. Each test builds its own
 * CommandSet; the icon test sets the process-wide theme name and does not restore it.
 */
#include "chrome/CommandSet.h"
#include "dialogs/CAboutDlg.h"
#include "frame/CMainFrame.h"
#include "chrome/CommandIds.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

// One slot per property of the command table; command runs once per row of command_data.
class CommandSetTest : public QObject
{
    Q_OBJECT

private slots:
    void command_data();
    void command();
    void idsNamesAndShortcutsAreUnique();
    void fileItemsWithoutHandlerAreDisabled();
    void looksAreExclusive();
    void duplicatesMenuTriggersCommands();
    void duplicatesMenuFollowsEnabledState();
    void shortcutTriggersCommandInWindow();
    void ribbonIconsAreOurOwnInEverySize();
    void deletionAndCheckIconsDiffer();
    void applicationIconHasEverySize();
    void windowAndAboutBoxShowApplicationIcon();
};

// One row per command, named by its id. Each row gives the object name, menu text (with &
// mnemonics), tooltip (mnemonics removed and shortcuts appended in brackets), status tip, and
// shortcuts in portable text form.
void CommandSetTest::command_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("statusTip");
    QTest::addColumn<QStringList>("shortcuts");

    // An empty shortcut list, for commands that have no key.
    const QStringList none;
    // The Home commands carry the string table's prompts; a prompt's mnemonic marker does not reach the status line.
    QTest::newRow("424") << 424 << "IDC_BUTTON_SCAN_FOR_DUPLICATES"
                         << "Scan Duplicates"
                         << "Scan for Duplicates (Ctrl+D, F5)"
                         << "Scan for Duplicate Files..." << QStringList{"Ctrl+D", "F5"};
    QTest::newRow("425") << 425 << "IDC_BUTTON_ADD_ADDITIONAL_FOLDERS"
                         << "Add Folder(s)"
                         << "Add Additional Folders (Ctrl+M)"
                         << "Add Additional Folders to Scan for Duplicate Files..." << QStringList{"Ctrl+M"};
    // The only command whose shortcut context is limited to a widget; see the check at the end of
    // command().
    QTest::newRow("431") << 431 << "IDC_BUTTON_DELETE_SELECTED_DUPLICATES"
                         << "Delete Selected"
                         << "Delete Current File Selected Duplicates (Del)"
                         << "Delete Selected" << QStringList{"Del"};
    QTest::newRow("432") << 432 << "IDC_BUTTON_DELETE_ALL_SELECTED_DUPLICATES"
                         << "Delete All Selected"
                         << "Delete All Selected Duplicates from All Files"
                         << "Delete All Selected" << none;
    QTest::newRow("433") << 433 << "IDC_BUTTON_DELETE_ALL_DUPLICATES"
                         << "Delete All Duplicates"
                         << "Delete All Duplicates from All Files"
                         << "Delete All Duplicates" << none;
    QTest::newRow("434") << 434 << "ID_BUTTON_CHECK_NONE"
                         << "UnCheck All"
                         << "Uncheck All Duplicates"
                         << "UnCheck All Duplicates" << none;
    QTest::newRow("435") << 435 << "ID_BUTTON_CHECK_ALL_DUPLICATES"
                         << "Check All"
                         << "Check All Duplicates"
                         << "Check All Duplicates" << none;
    QTest::newRow("436") << 436 << "ID_BUTTON_INVERT_SELECTION"
                         << "Invert Checks"
                         << "Uncheck items that are checked and vice versa"
                         << "Invert Checks" << none;
    QTest::newRow("437") << 437 << "ID_BUTTON_COMPARE_CONTENTS"
                         << "Compare Contents"
                         << "Compare each duplicate's bytes with its original's (Ctrl+Shift+C)"
                         << "Compare Contents" << QStringList{"Ctrl+Shift+C"};
    QTest::newRow("32725") << 32725 << "ID_BUTTON_GENERAL_SETTINGS"
                           << "General Settings"
                           << "General Settings (Ctrl+,)"
                           << "General Settings" << QStringList{"Ctrl+,"};
    QTest::newRow("32786") << 32786 << "ID_BUTTON_SHOW_FILE_PROPERTY"
                           << "Property Pane"
                           << "Property Pane"
                           << "Show or hide the Properties pane" << none;
    QTest::newRow("32790") << 32790 << "ID_BUTTON_SHOW_OUTLOOK_BAR"
                           << "Outlook Pane"
                           << "Outlook Pane"
                           << "Show or hide the Duplicates bar with the file categories" << none;
    // Text and tooltip differ only by the & mnemonic marker; the tooltip has it stripped.
    QTest::newRow("206") << 206 << "ID_VIEW_APPLOOK_OFF_XP"
                         << "Windows Style &Off"
                         << "Windows Style Off"
                         << "Switch the application look to Windows Style Off" << none;
    QTest::newRow("216") << 216 << "ID_VIEW_APPLOOK_OFF_2007_BLACK"
                         << "Office 2007 (B&lack Style)"
                         << "Office 2007 (Black Style)"
                         << "Switch the application look to Office 2007 (Black Style)" << none;
    QTest::newRow("219") << 219 << "ID_VIEW_APPLOOK_WINDOWS_7"
                         << "Win&dows 7"
                         << "Windows 7"
                         << "Switch the application look to Windows 7" << none;
    QTest::newRow("32724") << 32724 << "ID_BUTTON_SHOW_PRODUCT_TOUR"
                           << "Product Tour"
                           << "Product Tour"
                           << "Take a short tour of Ferrulo" << none;
    QTest::newRow("32707") << 32707 << "ID_BUTTON_ONLINE_WEBSITE_HOME"
                           << "Kolvera WebSite"
                           << "Kolvera WebSite"
                           << "Visit the Kolvera website" << none;
    QTest::newRow("32705") << 32705 << "ID_BUTTON_EMAIL_CONTACT_NOW"
                           << "Email Contact"
                           << "Email Contact"
                           << "Write an email to Kolvera" << none;
    // Here the tooltip is a shorter word than the menu text, not derived from it.
    QTest::newRow("57664") << 57664 << "ID_APP_ABOUT"
                           << "&About Ferrulo..."
                           << "About"
                           << "Display program information, version number and copyright" << none;
    QTest::newRow("57670") << 57670 << "ID_HELP"
                           << "&Help Topics"
                           << "Help Topics (F1)"
                           << "Open the help file" << QStringList{"F1"};
    QTest::newRow("32781") << 32781 << "ID_APP_MENU_NEW_WIZARD"
                           << "New &Wizard"
                           << "New Wizard"
                           << "Create a new document with a wizard" << none;
    QTest::newRow("57665") << 57665 << "ID_APP_EXIT"
                           << "E&xit"
                           << "Exit"
                           << "Quit the application" << none;
    QTest::newRow("57600") << 57600 << "ID_FILE_NEW"
                           << "&New"
                           << "New (Ctrl+N)"
                           << "Create a new document" << QStringList{"Ctrl+N"};
    QTest::newRow("57601") << 57601 << "ID_FILE_OPEN"
                           << "&Open..."
                           << "Open (Ctrl+O)"
                           << "Open an existing document" << QStringList{"Ctrl+O"};
    QTest::newRow("57603") << 57603 << "ID_FILE_SAVE"
                           << "&Save"
                           << "Save (Ctrl+S)"
                           << "Save the active document" << QStringList{"Ctrl+S"};
    QTest::newRow("57607") << 57607 << "ID_FILE_PRINT"
                           << "&Print..."
                           << "Print (Ctrl+P)"
                           << "Print the active document" << QStringList{"Ctrl+P"};
    // Both key sequences are kept in order, and the tooltip lists them in that same order.
    QTest::newRow("57643") << 57643 << "ID_EDIT_UNDO"
                           << "&Undo"
                           << "Undo (Ctrl+Z, Alt+Backspace)"
                           << "Undo the last action" << QStringList{"Ctrl+Z", "Alt+Backspace"};
    QTest::newRow("57635") << 57635 << "ID_EDIT_CUT"
                           << "Cu&t"
                           << "Cut (Ctrl+X, Shift+Del)"
                           << "Cut the selection and put it on the Clipboard" << QStringList{"Ctrl+X", "Shift+Del"};
    QTest::newRow("57634") << 57634 << "ID_EDIT_COPY"
                           << "&Copy"
                           << "Copy (Ctrl+C, Ctrl+Ins)"
                           << "Copy the selection and put it on the Clipboard" << QStringList{"Ctrl+C", "Ctrl+Ins"};
    QTest::newRow("57637") << 57637 << "ID_EDIT_PASTE"
                           << "&Paste"
                           << "Paste (Ctrl+V, Shift+Ins)"
                           << "Insert Clipboard contents" << QStringList{"Ctrl+V", "Shift+Ins"};
    QTest::newRow("57680") << 57680 << "ID_NEXT_PANE"
                           << "Next Pane"
                           << "Next Pane (F6)"
                           << "Switch to the next window pane" << QStringList{"F6"};
    QTest::newRow("57681") << 57681 << "ID_PREV_PANE"
                           << "Previous Pane"
                           << "Previous Pane (Shift+F6)"
                           << "Switch back to the previous window pane" << QStringList{"Shift+F6"};
    QTest::newRow("32712") << 32712 << "ID_FILE_EXPORT_RESULTS"
                           << "&Export Results..."
                           << "Export Results (Ctrl+E)"
                           << "Write the current results to a CSV, JSON or HTML file" << QStringList{"Ctrl+E"};
    // Two shortcuts for one command; idsNamesAndShortcutsAreUnique checks that neither is used by
    // any other command.
    QTest::newRow("32713") << 32713 << "ID_RIBBON_FOCUS"
                           << "Ribbon"
                           << "Ribbon (F10, Ctrl+F6)"
                           << "Move the keyboard focus to the ribbon" << QStringList{"F10", "Ctrl+F6"};
    QTest::newRow("134") << 134 << "ID_VIEW_DUPLICATES_PANE"
                         << "Duplicate Files"
                         << "Duplicate Files"
                         << "Show the Duplicate Files pane" << none;
    QTest::newRow("150") << 150 << "ID_VIEW_PROPERTIES_PANE"
                         << "Properties"
                         << "Properties"
                         << "Show the Properties pane" << none;
}

void CommandSetTest::command()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, statusTip);
    QFETCH(QStringList, shortcuts);

    CommandSet commands(nullptr);
    // A null action means the id has no entry in the table; later checks would dereference it.
    QAction* action = commands.action(id);
    QVERIFY(action != nullptr);
    QCOMPARE(action->objectName(), name);
    QCOMPARE(action->data().toInt(), id);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->toolTip(), toolTip);
    QCOMPARE(action->statusTip(), statusTip);
    QStringList actual;
    // PortableText gives "Ctrl" names whatever the platform, so the expected strings hold on every
    // system.
    for (const QKeySequence& sequence : action->shortcuts())
        actual.append(sequence.toString(QKeySequence::PortableText));
    QCOMPARE(actual, shortcuts);
    // Delete works only in the two views the frame adds the command to.
    QCOMPARE(action->shortcutContext(), id == 431 ? Qt::WidgetShortcut : Qt::WindowShortcut);
}

void CommandSetTest::idsNamesAndShortcutsAreUnique()
{
    CommandSet commands(nullptr);
    QSet<int> ids;
    QSet<QString> names;
    QSet<QKeySequence> shortcuts;
    // Each action is checked against the sets built from the actions before it and only then
    // added, so it is never compared with itself.
    for (QAction* action : commands.actions()) {
        const int id = action->data().toInt();
        QVERIFY2(!ids.contains(id), qPrintable(QString::number(id)));
        QVERIFY2(!names.contains(action->objectName()), qPrintable(action->objectName()));
        // Lookup by id must give back this same action, so the id stored in data() and the table's
        // key agree.
        QCOMPARE(commands.action(id), action);
        QVERIFY(!action->text().isEmpty());
        QVERIFY(!action->statusTip().isEmpty());
        // Qt fires neither of two actions that share a key sequence in one window.
        for (const QKeySequence& sequence : action->shortcuts()) {
            QVERIFY2(!shortcuts.contains(sequence), qPrintable(sequence.toString()));
            shortcuts.insert(sequence);
        }
        ids.insert(id);
        names.insert(action->objectName());
    }
    // 0 is the id IdsOf gives separators, and 99999 is unused; both must return null rather than
    // some command.
    QCOMPARE(commands.action(0), nullptr);
    QCOMPARE(commands.action(99999), nullptr);
    // Every id of the ribbon, the menus and the keyboard has its command.
    for (int id : {424,   425,   431,   432,   433,   434,   435,   436,   437,   32725, 32786, 32787, 32790, 134,   150,
                   205,   206,   207,   208,   209,   210,   215,   216,   217,   218,   219,   32724, 32793, 32794,
                   32707, 32704, 32705, 32706, 57670, 57664, 32700, 32701, 32702, 32703, 32777, 32778, 32781, 32710,
                   32711, 57602, 57665, 57600, 57601, 57603, 57607, 57643, 57635, 57634, 57637, 57680, 57681})
        QVERIFY2(ids.contains(id), qPrintable(QString::number(id)));
    // The four product commands each have an https address; any other id has none.
    for (int id : {32700, 32701, 32702, 32703})
        QVERIFY(CommandSet::ProductPageAddress(id).startsWith("https://"));
    QVERIFY(CommandSet::ProductPageAddress(424).isEmpty());
}

void CommandSetTest::fileItemsWithoutHandlerAreDisabled()
{
    CommandSet commands(nullptr);
    // The four application menu items with no handler start disabled.
    for (int id : {32777, 32781, 32710, 32711}) {
        QVERIFY(!commands.action(id)->isEnabled());
        // A shortcut or a stray trigger of a disabled command must not reach any handler.
        QSignalSpy triggered(commands.action(id), &QAction::triggered);
        // QAction::trigger does nothing while the action is disabled, so the spy must stay at
        // zero.
        commands.action(id)->trigger();
        QCOMPARE(triggered.count(), 0);
    }
    // A mix of application menu, Home and file commands that must start enabled.
    for (int id : {32778, 57602, 57665, 424, 431, 57600})
        QVERIFY(commands.action(id)->isEnabled());
}

void CommandSetTest::looksAreExclusive()
{
    CommandSet commands(nullptr);
    // The eleven look ids, matching the ids of the two menus in the View category's Styles panel.
    const QSet<int> lookIds{205, 206, 207, 208, 209, 210, 215, 216, 217, 218, 219};
    QSet<int> grouped;
    for (QAction* action : commands.lookGroup()->actions())
        grouped.insert(action->data().toInt());
    QCOMPARE(grouped, lookIds);
    // Only look commands are checkable; any other checkable action would show a stray check mark.
    for (QAction* action : commands.actions())
        QCOMPARE(action->isCheckable(), lookIds.contains(action->data().toInt()));

    // Switching among looks in a mixed order shows that each trigger moves the single check mark
    // and the group reports the new one.
    for (int id : {215, 219, 205, 216}) {
        commands.action(id)->trigger();
        for (int other : lookIds)
            QCOMPARE(commands.action(other)->isChecked(), other == id);
        QCOMPARE(commands.lookGroup()->checkedAction(), commands.action(id));
    }
    // Choosing the current look again keeps it chosen.
    commands.action(216)->trigger();
    QVERIFY(commands.action(216)->isChecked());
}

void CommandSetTest::duplicatesMenuTriggersCommands()
{
    CommandSet commands(nullptr);
    QWidget owner;
    // The menu is parented to the owner, so it is deleted together with it.
    QMenu* menu = commands.CreateDuplicatesMenu(&owner);
    QCOMPARE(menu->parent(), &owner);
    QCOMPARE(menu->title(), QString("Sorting"));

    // An id of 0 stands for a separator; the texts carry the menu's own mnemonics, which differ
    // from the commands' texts.
    struct Expected {
        int id;
        const char* text;
    };
    const Expected expected[] = {
        {435, "&Check All Duplicates"}, {434, "&UnCheck All Duplicates"}, {436, "&Invert Checks"},
        {0, ""},                        {437, "Compare &Contents"},       {0, ""},
        {431, "&Delete Selected"},      {432, "Delete All Selected"},     {433, "Delete All Duplicates"}};
    const QList<QAction*> items = menu->actions();
    QCOMPARE(items.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Expected& want = expected[i];
        if (want.id == 0) {
            QVERIFY(items[i]->isSeparator());
            continue;
        }
        QCOMPARE(items[i]->text(), QString(want.text));
        QCOMPARE(items[i]->data().toInt(), want.id);

        // Fresh spies on every command for each item. The item must trigger exactly its own
        // command once and no other. QSignalSpy cannot be copied, hence the shared pointers.
        QList<std::shared_ptr<QSignalSpy>> spies;
        for (QAction* command : commands.actions())
            spies.append(std::make_shared<QSignalSpy>(command, &QAction::triggered));
        items[i]->trigger();
        for (qsizetype c = 0; c < spies.size(); ++c) {
            // Pairs spies to commands by index, so it relies on actions() giving the same order on
            // every call.
            const bool isTarget = commands.actions()[c]->data().toInt() == want.id;
            QCOMPARE(spies[c]->count(), isTarget ? 1 : 0);
        }
    }
}

void CommandSetTest::duplicatesMenuFollowsEnabledState()
{
    CommandSet commands(nullptr);
    QWidget owner;
    QMenu* menu = commands.CreateDuplicatesMenu(&owner);
    QAction* deleteSelected = commands.action(431);
    // Located by id and not by position, so this test does not depend on the menu's order.
    QAction* item = nullptr;
    for (QAction* candidate : menu->actions()) {
        if (candidate->data().toInt() == 431)
            item = candidate;
    }
    QVERIFY(item != nullptr);

    // Disabling the command must disable the menu item too, and the item then must not forward a
    // trigger.
    deleteSelected->setEnabled(false);
    QVERIFY(!item->isEnabled());
    QSignalSpy triggered(deleteSelected, &QAction::triggered);
    item->trigger();
    QCOMPARE(triggered.count(), 0);

    // Enabling the command again restores the item, and a single trigger reaches the command once.
    deleteSelected->setEnabled(true);
    QVERIFY(item->isEnabled());
    item->trigger();
    QCOMPARE(triggered.count(), 1);

    // A menu created while the command is disabled starts disabled.
    deleteSelected->setEnabled(false);
    // Created while 431 is disabled: the new item must copy the current state, not only follow
    // later changes.
    QMenu* second = commands.CreateDuplicatesMenu(&owner);
    for (QAction* candidate : second->actions()) {
        if (candidate->data().toInt() == 431)
            QVERIFY(!candidate->isEnabled());
    }
}

void CommandSetTest::shortcutTriggersCommandInWindow()
{
    CommandSet commands(nullptr);
    QWidget window;
    // Adding the actions to the window is what makes their window-context shortcuts live.
    window.addActions(commands.actions());
    window.resize(200, 100);
    window.show();
    // Key events reach shortcuts only in the active window, so the test waits until the window is
    // active.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int id;
    };
    // Covers second shortcuts (Alt+Backspace and Shift+Ins) and shows that F6 with and without
    // Shift reaches two different commands.
    const Key keys[] = {{Qt::Key_Backspace, Qt::AltModifier, 57643}, {Qt::Key_Z, Qt::ControlModifier, 57643},
                        {Qt::Key_Insert, Qt::ShiftModifier, 57637},  {Qt::Key_F6, Qt::ShiftModifier, 57681},
                        {Qt::Key_F6, Qt::NoModifier, 57680},         {Qt::Key_S, Qt::ControlModifier, 57603}};
    for (const Key& key : keys) {
        // A fresh spy per key, so a count of 1 is owed to this key press alone.
        QSignalSpy triggered(commands.action(key.id), &QAction::triggered);
        QTest::keyClick(&window, key.key, key.modifiers);
        QCOMPARE(triggered.count(), 1);
    }
}

void CommandSetTest::ribbonIconsAreOurOwnInEverySize()
{
    // A theme that does not exist: the ribbon must not need any.
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    QIcon::setFallbackThemeName(QStringLiteral("no-such-theme"));
    CommandSet commands(nullptr);
    // availableSizes must list these four sizes exactly and in this order.
    const QList<QSize> sizes{{16, 16}, {24, 24}, {32, 32}, {48, 48}};
    // The ribbon's buttons, the application menu, the quick access row and the about button.
    for (int id : {424,   425,   431,   432,   433,   434,   435,   436,   437,   32725, 32786, 32787,
                   32790, 32724, 32793, 32794, 32707, 32704, 32705, 32706, 57664, 32700, 32701,
                   32702, 32703, 32777, 32778, 32710, 32711, 57602, 57665, 57600, 57601, 57603}) {
        const QIcon icon = commands.action(id)->icon();
        QVERIFY2(!icon.isNull(), qPrintable(QString::number(id)));
        // Any other set of sizes would mean the icon came from somewhere other than the four drawn
        // sizes.
        QCOMPARE(icon.availableSizes(), sizes);
    }
    // The menu buttons of the View category and the Groups page of the Duplicates bar.
    for (const char* name : {"preferences-desktop-theme", "preferences-desktop-wallpaper", "folder-saved-search"})
        QCOMPARE(CommandSet::Icon(QString::fromLatin1(name)).availableSizes(), sizes);
    // The warning must appear word for word; if it does not, QTest fails the test.
    QTest::ignoreMessage(QtWarningMsg, "No ribbon icon is drawn for \"no-such-icon\"");
    // An unknown name gives a null icon rather than falling back to some other picture.
    QVERIFY(CommandSet::Icon(QStringLiteral("no-such-icon")).isNull());
}

void CommandSetTest::deletionAndCheckIconsDiffer()
{
    // The three deletions and the three check commands sit side by side: each must be told apart at a glance.
    CommandSet commands(nullptr);
    const QList<int> ids{431, 432, 433, 434, 435, 436};
    // Compared at 16 and 32 pixels: with six ids that makes 15 pairs per size, and each pair must
    // differ.
    for (int size : {16, 32}) {
        for (qsizetype i = 0; i < ids.size(); ++i) {
            for (qsizetype j = i + 1; j < ids.size(); ++j) {
                const QImage first = commands.action(ids[i])->icon().pixmap(size, size).toImage();
                const QImage second = commands.action(ids[j])->icon().pixmap(size, size).toImage();
                // The pixmap must come out at exactly the requested size, so no two images differ
                // merely by their size.
                QCOMPARE(first.size(), QSize(size, size));
                QVERIFY2(first != second, qPrintable(QStringLiteral("%1 and %2").arg(ids[i]).arg(ids[j])));
            }
        }
    }
}

void CommandSetTest::applicationIconHasEverySize()
{
    const QIcon icon = CommandSet::ApplicationIcon();
    QList<QSize> sizes;
    // Eight square sizes from 16 to 256, expected in this order.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        sizes.append(QSize(size, size));
    QCOMPARE(icon.availableSizes(), sizes);
    for (const QSize& size : sizes) {
        const QImage image = icon.pixmap(size).toImage();
        QCOMPARE(image.size(), size);
        // Transparent around the drawing, drawn in the middle.
        QCOMPARE(qAlpha(image.pixel(0, size.height() - 1)), 0);
        // Checked at every size, so a size whose drawing is missing fails.
        QVERIFY(qAlpha(image.pixel(size.width() / 2, size.height() / 2)) > 0);
    }
}

void CommandSetTest::windowAndAboutBoxShowApplicationIcon()
{
    CMainFrame frame;
    // Called right after construction, before the window icon is read.
    frame.CancelStartupSequence();
    QCOMPARE(frame.windowIcon().availableSizes(), CommandSet::ApplicationIcon().availableSizes());
    // Pixels are compared at 48 because a matching list of sizes alone would also hold for a
    // different picture.
    QCOMPARE(frame.windowIcon().pixmap(48, 48).toImage(), CommandSet::ApplicationIcon().pixmap(48, 48).toImage());

    CAboutDlg about(&frame);
    const auto* picture = about.findChild<QLabel*>(QStringLiteral("aboutIcon"));
    QVERIFY(picture != nullptr);
    // The About box shows the application icon drawn at 128 pixels.
    QCOMPARE(picture->pixmap().toImage(), CommandSet::ApplicationIcon().pixmap(128, 128).toImage());
}

// The moc include supplies the meta-object code for the Q_OBJECT class declared in this .cpp file.
QTEST_MAIN(CommandSetTest)
#include "CommandSetTest.moc"
