/*
 * Checks the ribbon bar built over a CommandSet. Each category must list the expected panel titles
 * and command ids, and its buttons must be the very actions the CommandSet owns. The tab row,
 * quick access row, application menu and recent documents list must be wired to those same
 * actions. Panels must lay out without overlap at two widths, shrink when the ribbon is narrow and
 * take their colours from the palette. Every test builds its own CommandSet and CRibbonBar.
 * Geometry is read only after Settle has shown the widget and let events run. The About dialog is
 * checked at the end.
 */
#include "chrome/CRibbonBar.h"
#include "dialogs/CAboutDlg.h"
#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace
{

using IdList = QList<int>;
using PanelList = QList<IdList>;

// Turns actions into their command ids so menu contents compare as plain integer lists. A
// separator yields 0, and so does any action whose data is not a number (toInt on an empty
// variant).
QList<int> IdsOf(const QList<QAction*>& actions)
{
    QList<int> ids;
    for (const QAction* action : actions)
        ids.append(action->isSeparator() ? 0 : action->data().toInt());
    return ids;
}

// The page of the category stack now on show. The stack is found by its object name, so every
// layout check here depends on the ribbon keeping the name "ribbonCategoryArea".
QWidget* CurrentPage(const CRibbonBar& ribbon)
{
    return ribbon.findChild<QStackedWidget*>("ribbonCategoryArea")->currentWidget();
}

// findChildren searches all descendants, not just direct children. Hidden widgets are dropped, so
// panels or buttons swapped out by shrinking do not count. Sorting by x puts the result in
// on-screen left-to-right order.
QList<QWidget*> VisibleChildren(const QWidget* parent, const QString& name)
{
    QList<QWidget*> found;
    for (QWidget* child : parent->findChildren<QWidget*>(name)) {
        if (child->isVisible())
            found.append(child);
    }
    std::sort(found.begin(), found.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    return found;
}

// Maps the widget's rectangle into the ancestor's coordinates, so panels, titles and buttons from
// different nesting levels can be compared with contains().
QRect RectIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// Geometry is only final once the window is exposed and queued layout events have run, hence the
// wait and the extra rounds of event processing.
void Settle(QWidget& widget)
{
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Each slot is one test case; a slot with a _data partner runs once per row that the partner adds.
class CRibbonBarTest : public QObject
{
    Q_OBJECT

private slots:
    void categoriesAndPanels_data();
    void categoriesAndPanels();
    void tabRowAndQuickAccess();
    void applicationMenu();
    void recentDocuments();
    void buttonsRunCommands();
    void layoutIsTidy_data();
    void layoutIsTidy();
    void narrowRibbonShrinksPanels();
    void coloursComeFromPalette();
    void aboutBox();
};

// Each row gives a category index, its panel titles in order and, per panel, the ids it shows. A
// menu button appears as -1 followed by the ids of its menu, so the View row's second panel holds
// two menu buttons.
void CRibbonBarTest::categoriesAndPanels_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<PanelList>("panels");

    QTest::newRow("Home") << 0
                          << QStringList{"Scan for Duplicates", "Delete File Duplicates", "Duplicates Selection",
                                         "Verify", "Settings"}
                          << PanelList{{424, 425}, {431, 432, 433}, {435, 434, 436}, {437}, {32725}};
    // The menu buttons are listed with the commands of their menus.
    QTest::newRow("View") << 1 << QStringList{"Change Views", "Styles"}
                          << PanelList{{32786, 32787, 32790},
                                       {-1, 205, 207, 206, 208, 209, 210, -1, 218, 217, 215, 216, 219}};
    QTest::newRow("Help") << 2 << QStringList{"Help", "Support"}
                          << PanelList{{32724, 32793, 32794}, {32707, 32704, 32705, 32706}};
    QTest::newRow("Kolvera") << 3 << QStringList{"Kolvera Products"} << PanelList{{32700, 32701, 32702, 32703}};
}

void CRibbonBarTest::categoriesAndPanels()
{
    QFETCH(int, category);
    QFETCH(QStringList, titles);
    QFETCH(PanelList, panels);

    // Constructed with no parent; the ribbon is given the command set, which it is expected to
    // draw its actions from.
    CommandSet commands(nullptr);
    CRibbonBar ribbon(&commands, nullptr);
    QCOMPARE(ribbon.categoryNames(), (QStringList{"Home", "View", "Help", "Kolvera"}));
    QCOMPARE(ribbon.panelTitles(category), titles);
    for (int panel = 0; panel < panels.size(); ++panel) {
        QList<int> ids;
        for (QAction* action : ribbon.panelActions(category, panel)) {
            // A button carrying a menu is not itself a command: record -1 and then its menu's ids,
            // matching the data rows.
            if (auto* menu = action->menu()) {
                ids.append(-1);
                ids.append(IdsOf(menu->actions()));
            } else {
                // Plain buttons must hold the very QAction the CommandSet returns for that id, so
                // enabling, checking and triggering stay in step everywhere that action appears.
                QCOMPARE(commands.action(action->data().toInt()), action);
                ids.append(action->data().toInt());
            }
        }
        QCOMPARE(ids, panels[panel]);
    }
    // Asking for one panel past the last gives an empty list rather than failing.
    QVERIFY(ribbon.panelActions(category, int(panels.size())).isEmpty());

    ribbon.SetCurrentCategory(category);
    QCOMPARE(ribbon.currentCategory(), category);
    QCOMPARE(ribbon.findChild<QTabBar*>("ribbonTabBar")->currentIndex(), category);
    // Index 7 is outside the four categories and is ignored; the current category stays what it
    // was.
    ribbon.SetCurrentCategory(7);
    QCOMPARE(ribbon.currentCategory(), category);
}

void CRibbonBarTest::tabRowAndQuickAccess()
{
    CommandSet commands(nullptr);
    CRibbonBar ribbon(&commands, nullptr);

    QList<int> quickAccess;
    for (QToolButton* button : ribbon.findChildren<QToolButton*>("ribbonQuickAccessButton"))
        quickAccess.append(button->defaultAction()->data().toInt());
    // The quick access row holds the new, open and save commands, in that order (57600, 57601,
    // 57603).
    QCOMPARE(quickAccess, (QList<int>{57600, 57601, 57603}));

    auto* style = ribbon.findChild<QToolButton*>("ribbonStyleButton");
    QVERIFY(style != nullptr);
    QCOMPARE(style->text(), QString("Style"));
    // The style button's menu lists the same look ids as the second menu of the View category's
    // Styles panel.
    QCOMPARE(IdsOf(style->menu()->actions()), (QList<int>{218, 217, 215, 216, 219}));
    QCOMPARE(ribbon.findChild<QToolButton*>("ribbonAboutButton")->defaultAction(), commands.action(ID_APP_ABOUT));

    // Clicking a tab switches the panels shown.
    auto* tabs = ribbon.findChild<QTabBar*>("ribbonTabBar");
    // Setting the tab bar's index directly must reach currentCategory, so the tab bar drives the
    // ribbon and not only the other way round.
    tabs->setCurrentIndex(2);
    QCOMPARE(ribbon.currentCategory(), 2);
}

void CRibbonBarTest::applicationMenu()
{
    CommandSet commands(nullptr);
    CRibbonBar ribbon(&commands, nullptr);
    QMenu* menu = ribbon.applicationMenu();
    QCOMPARE(menu->title(), QString("File"));
    // Index 6 and index 9 are separators, and index 8 is the "Recent Documents" heading, which has
    // no command id. Recent entries are inserted starting at index 9, between the heading and
    // Exit.
    QCOMPARE(IdsOf(menu->actions()), (QList<int>{32777, 32778, 32781, 32710, 32711, 32712, 0, 57602, 0, 0, 57665}));
    QCOMPARE(menu->actions()[8]->text(), QString("Recent Documents"));
    // Leaves room for recent paths, which are elided to under 300 pixels.
    QVERIFY(menu->minimumWidth() >= 300);
    for (QAction* action : menu->actions()) {
        const int id = action->data().toInt();
        if (id != 0)
            QCOMPARE(action, commands.action(id));
    }
    // These positions hold 32777, 32781, 32710 and 32711, the commands that CommandSetTest expects
    // to start disabled.
    for (int index : {0, 2, 3, 4})
        QVERIFY(!menu->actions()[index]->isEnabled());

    auto* button = ribbon.findChild<QToolButton*>("ribbonApplicationButton");
    QVERIFY(button != nullptr);
    QCOMPARE(button->text(), QString("File"));
    ribbon.show();
    // QTRY_VERIFY polls because the popup is shown from the event loop and not inside the click.
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(menu->isVisible());
    // Closes the popup so it does not outlive the ribbon.
    menu->close();
}

void CRibbonBarTest::recentDocuments()
{
    CommandSet commands(nullptr);
    CRibbonBar ribbon(&commands, nullptr);
    // Records the path argument of each RecentDocumentActivated emission.
    QSignalSpy activated(&ribbon, &CRibbonBar::RecentDocumentActivated);
    // Recent entries carry no command id, so they are recognised by their object name instead.
    const auto recentEntries = [&ribbon] {
        QList<QAction*> entries;
        for (QAction* action : ribbon.applicationMenu()->actions()) {
            if (action->objectName() == "ribbonRecentDocument")
                entries.append(action);
        }
        return entries;
    };

    QStringList paths;
    // Nine paths go in; only the first seven are listed, in the order given.
    for (int i = 0; i < 9; ++i)
        paths.append(QStringLiteral("/home/ann/project %1.ini").arg(i));
    // An ampersand and a 200-character name test mnemonic escaping and eliding in a single entry.
    paths[1] = "/home/ann/Tom & Jerry/" + QString(200, u'x') + ".ini";
    ribbon.SetRecentDocuments(paths);
    QList<QAction*> entries = recentEntries();
    QCOMPARE(entries.size(), 7);
    // Listed between the "Recent Documents" heading and Exit, most recent first.
    const QList<QAction*> all = ribbon.applicationMenu()->actions();
    QCOMPARE(all.indexOf(entries.first()), 9);
    QCOMPARE(all.last(), commands.action(ID_APP_EXIT));
    // Entries are numbered from &1 as keyboard mnemonics; the literal & in a path is doubled so it
    // shows instead of marking a key.
    QCOMPARE(entries[0]->text(), QString("&1 /home/ann/project 0.ini"));
    QVERIFY(entries[1]->text().startsWith("&2 /home/ann/Tom && "));
    QVERIFY(entries[1]->text().endsWith("x.ini"));
    // The elided label fits the menu's width, while the tooltip keeps the full path.
    QVERIFY(QFontMetrics(ribbon.applicationMenu()->font()).horizontalAdvance(entries[1]->text()) < 300);
    QCOMPARE(entries[1]->toolTip(), paths[1]);

    // A snapshot is written only when the snapshot directory environment variable is set;
    // otherwise the test leaves no files behind.
    const QString snapshots = qEnvironmentVariable("FERRULO_SNAPSHOT_DIR");
    if (!snapshots.isEmpty()) {
        ribbon.applicationMenu()->adjustSize();
        ribbon.applicationMenu()->grab().save(snapshots + "/ribbon-application-menu.png");
    }

    // Triggering an entry emits the full stored path, not the elided label.
    entries[1]->trigger();
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.takeFirst().at(0).toString(), paths[1]);

    // A new list replaces the old entries outright instead of adding to them.
    ribbon.SetRecentDocuments({"/tmp/only.ini"});
    entries = recentEntries();
    QCOMPARE(entries.size(), 1);
    entries[0]->trigger();
    QCOMPARE(activated.takeFirst().at(0).toString(), QString("/tmp/only.ini"));

    ribbon.SetRecentDocuments({});
    QVERIFY(recentEntries().isEmpty());
    // With no recent documents, the menu falls back to the 11 fixed actions checked in
    // applicationMenu.
    QCOMPARE(IdsOf(ribbon.applicationMenu()->actions()).size(), 11);
}

void CRibbonBarTest::buttonsRunCommands()
{
    CommandSet commands(nullptr);
    CRibbonBar ribbon(&commands, nullptr);
    // At 1280 pixels every Home panel fits at full size, so each button is a large one and can be
    // clicked.
    ribbon.resize(1280, ribbon.sizeHint().height());
    Settle(ribbon);

    for (int category = 0; category < 4; ++category) {
        ribbon.SetCurrentCategory(category);
        QCoreApplication::processEvents();
        for (QWidget* widget : VisibleChildren(CurrentPage(ribbon), "ribbonLargeButton")) {
            // Relies on every widget named "ribbonLargeButton" being a QToolButton.
            auto* button = static_cast<QToolButton*>(widget);
            QAction* action = button->defaultAction();
            // A large button without a default action must be a menu button; there is nothing to
            // trigger, so it is skipped.
            if (action == nullptr) {
                QVERIFY(button->menu() != nullptr);
                continue;
            }
            QSignalSpy triggered(action, &QAction::triggered);
            QTest::mouseClick(button, Qt::LeftButton);
            // One click must trigger the action exactly once, with no echo from both button and
            // action.
            QCOMPARE(triggered.count(), 1);
            // Tips are copied from the action, so the status line and hover text match those of
            // every other place that shows the command.
            QCOMPARE(button->toolTip(), action->toolTip());
            QCOMPARE(button->statusTip(), action->statusTip());
        }
    }
    // A look chosen on the ribbon carries its radio mark into every other place that lists it.
    commands.action(ID_VIEW_APPLOOK_VS_2005)->trigger();
    // A radio mark implies the look actions are checkable and grouped exclusively, as
    // looksAreExclusive verifies.
    QVERIFY(commands.action(ID_VIEW_APPLOOK_VS_2005)->isChecked());
    commands.action(ID_VIEW_APPLOOK_WINDOWS_7)->trigger();
    QVERIFY(!commands.action(ID_VIEW_APPLOOK_VS_2005)->isChecked());
}

void CRibbonBarTest::layoutIsTidy_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("category");
    // Eight rows, one per width and category, named "width-category", for example "1920-3".
    for (int width : {1280, 1920}) {
        for (int category = 0; category < 4; ++category)
            QTest::addRow("%d-%d", width, category) << width << category;
    }
}

void CRibbonBarTest::layoutIsTidy()
{
    QFETCH(int, width);
    QFETCH(int, category);

    CommandSet commands(nullptr);
    CRibbonBar ribbon(&commands, nullptr);
    ribbon.resize(width, ribbon.sizeHint().height());
    ribbon.SetCurrentCategory(category);
    Settle(ribbon);

    const QString snapshots = qEnvironmentVariable("FERRULO_SNAPSHOT_DIR");
    if (!snapshots.isEmpty())
        ribbon.grab().save(QStringLiteral("%1/ribbon-%2-%3.png").arg(snapshots).arg(width).arg(category));

    const QWidget* page = CurrentPage(ribbon);
    const QList<QWidget*> panels = VisibleChildren(page, "ribbonPanel");
    // Exactly one visible panel per title means no panel is hidden or duplicated at this width.
    QCOMPARE(panels.size(), ribbon.panelTitles(category).size());
    // Wide enough for every panel at full size.
    QVERIFY(VisibleChildren(page, "ribbonSmallButton").isEmpty());

    // Starting previousRight at -1 lets the first panel begin at x 0.
    int previousRight = -1;
    int titleTop = -1;
    int buttonHeight = -1;
    for (const QWidget* panel : panels) {
        const QRect panelRect = RectIn(panel, &ribbon);
        QVERIFY(ribbon.rect().contains(panelRect));
        // A strictly greater left edge means neighbouring panels neither overlap nor touch.
        QVERIFY(panelRect.left() > previousRight);
        previousRight = panelRect.right();

        const QList<QWidget*> titles = VisibleChildren(panel, "ribbonPanelTitle");
        QCOMPARE(titles.size(), 1);
        const QRect titleRect = RectIn(titles[0], &ribbon);
        QVERIFY(panelRect.contains(titleRect));
        // The first panel's title fixes the line that every other title must sit on.
        if (titleTop < 0)
            titleTop = titleRect.top();
        QCOMPARE(titleRect.top(), titleTop);
        // A title narrower than its size hint would be clipped.
        QVERIFY(titleRect.width() >= titles[0]->sizeHint().width());

        const QList<QWidget*> buttons = VisibleChildren(panel, "ribbonLargeButton");
        QVERIFY(!buttons.isEmpty());
        for (const QWidget* button : buttons) {
            const QRect buttonRect = RectIn(button, &ribbon);
            QVERIFY(panelRect.contains(buttonRect));
            // Buttons must end above the title strip, so they never cover it.
            QVERIFY(buttonRect.bottom() < titleRect.top());
            // Labels are never cut off.
            QVERIFY(button->width() >= button->sizeHint().width());
            // The first large button fixes the height every large button in every panel must
            // share.
            if (buttonHeight < 0)
                buttonHeight = button->height();
            QCOMPARE(button->height(), buttonHeight);
        }
    }
}

void CRibbonBarTest::narrowRibbonShrinksPanels()
{
    CommandSet commands(nullptr);
    CRibbonBar ribbon(&commands, nullptr);
    ribbon.resize(1280, ribbon.sizeHint().height());
    Settle(ribbon);
    const int height = ribbon.height();

    ribbon.resize(620, height);
    QCoreApplication::processEvents();
    const QString snapshots = qEnvironmentVariable("FERRULO_SNAPSHOT_DIR");
    if (!snapshots.isEmpty())
        ribbon.grab().save(snapshots + "/ribbon-620-0.png");

    QWidget* page = CurrentPage(ribbon);
    const QList<QWidget*> panels = VisibleChildren(page, "ribbonPanel");
    QCOMPARE(panels.size(), 5);
    // Panels shrink from the right; the ones marked always large keep their large buttons.
    QCOMPARE(VisibleChildren(panels[0], "ribbonSmallButton").size(), 2);
    QCOMPARE(VisibleChildren(panels[1], "ribbonSmallButton").size(), 3);
    QCOMPARE(VisibleChildren(panels[2], "ribbonLargeButton").size(), 3);
    QCOMPARE(VisibleChildren(panels[3], "ribbonLargeButton").size(), 1);
    QCOMPARE(VisibleChildren(panels[4], "ribbonLargeButton").size(), 1);
    for (const QWidget* panel : panels)
        QVERIFY(ribbon.rect().contains(RectIn(panel, &ribbon)));
    QCOMPARE(ribbon.height(), height);

    // A category that was hidden while the width changed is fitted when it is shown.
    ribbon.SetCurrentCategory(2);
    QCoreApplication::processEvents();
    const QList<QWidget*> helpPanels = VisibleChildren(CurrentPage(ribbon), "ribbonPanel");
    QCOMPARE(helpPanels.size(), 2);
    QVERIFY(ribbon.rect().contains(RectIn(helpPanels.last(), &ribbon)));

    // Home is made current before widening, so the check reads the page being refitted.
    ribbon.SetCurrentCategory(0);
    ribbon.resize(1280, height);
    QCoreApplication::processEvents();
    QVERIFY(VisibleChildren(CurrentPage(ribbon), "ribbonSmallButton").isEmpty());
    QCOMPARE(VisibleChildren(CurrentPage(ribbon), "ribbonLargeButton").size(), 10);
}

void CRibbonBarTest::coloursComeFromPalette()
{
    CommandSet commands(nullptr);
    CRibbonBar ribbon(&commands, nullptr);
    ribbon.resize(1280, ribbon.sizeHint().height());
    Settle(ribbon);

    QPalette palette = ribbon.palette();
    // Three distinct pure colours let each sampled pixel show which palette role painted it:
    // Highlight for the application button, Base for the category area and Window for the top
    // strip.
    palette.setColor(QPalette::Highlight, QColor(200, 0, 0));
    palette.setColor(QPalette::Base, QColor(0, 150, 0));
    palette.setColor(QPalette::Window, QColor(0, 0, 170));
    ribbon.setPalette(palette);
    QCoreApplication::processEvents();
    const QImage image = ribbon.grab().toImage();

    auto* button = ribbon.findChild<QToolButton*>("ribbonApplicationButton");
    // Sampling 2 pixels inside the corner keeps clear of any border drawn on the button's edge.
    const QPoint buttonCorner = button->mapTo(&ribbon, QPoint(2, 2));
    QCOMPARE(image.pixelColor(buttonCorner), QColor(200, 0, 0));
    auto* area = ribbon.findChild<QStackedWidget*>("ribbonCategoryArea");
    // Sampled 3 pixels in from the area's right edge, at half its height.
    const QPoint areaCorner = area->mapTo(&ribbon, QPoint(area->width() - 3, area->height() / 2));
    QCOMPARE(image.pixelColor(areaCorner), QColor(0, 150, 0));
    // The top row at the far right is where the ribbon's own background shows.
    QCOMPARE(image.pixelColor(ribbon.width() - 3, 1), QColor(0, 0, 170));
}

void CRibbonBarTest::aboutBox()
{
    CAboutDlg dialog;
    QCOMPARE(dialog.windowTitle(), QString("About Ferrulo"));
    QCOMPARE(dialog.findChild<QLabel*>("aboutVersion")->text(), QString("Ferrulo, Version 2.17.115.2699"));
    QVERIFY(!dialog.findChild<QLabel*>("aboutNotice")->text().isEmpty());

    QSignalSpy finished(&dialog, &QDialog::finished);
    // open() shows the dialog without blocking, so the test can click OK itself; exec() would wait
    // in its own loop.
    dialog.open();
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QCOMPARE(ok->text(), QString("OK"));
    // Being the default button, OK also answers Enter.
    QVERIFY(ok->isDefault());
    QTest::mouseClick(ok, Qt::LeftButton);
    // A single finished signal with Accepted shows that OK closes the dialog by accepting it.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// Expands to a main() that creates the application object and runs every private slot of the test
// class.
QTEST_MAIN(CRibbonBarTest)
#include "CRibbonBarTest.moc"
