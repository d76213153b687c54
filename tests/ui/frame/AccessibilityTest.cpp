// The window as a screen reader meets it: the accessibility tree of the main window after a scan and of the
// dialogs, walked in-process.

#include "panes/CIterationsListFormView.h"
#include "panes/CListBoxCategories.h"
#include "models/MemberListModel.h"
#include "frame/CFerrulo_App.h"
#include "panes/CIEDemoView.h"
#include "frame/CMainFrame.h"
#include "dialogs/CProductTourDlg.h"
#include "dialogs/CPropertySheetScan.h"
#include "dialogs/CSearchLocations_LogicalDrives.h"
#include "frame/WindowSnapshot.h"
#include "controls/AccessibleDefaults.h"

#include "tests/ui/GuiTestMain.h"
#include "tests/ui/WindowTestSupport.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace
{

// Roles a user acts on or reads: each must carry a name.
bool IsInteractive(const QAccessibleInterface* node)
{
    // A fixed set of roles always counts as interactive; any other role counts only when its state
    // says it can take keyboard focus, so a plain static text or cell is not required to carry a
    // name unless it is focusable.
    switch (node->role()) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ScrollBar:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PageTab:
    case QAccessible::PageTabList:
    case QAccessible::Link:
    case QAccessible::Splitter:
    case QAccessible::Grip:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Document:
        return true;
    default:
        return node->state().focusable;
    }
}

// Builds the line that identifies a node in failure messages and in the dump: class name and
// object name of the backing QObject, or "(item)" for nodes with no object such as table cells,
// then the numeric role and the accessible name in quotes.
QString Describe(const QAccessibleInterface* node)
{
    QString object = node->object() ? QString::fromLatin1(node->object()->metaObject()->className()) + QLatin1Char(' ') +
                                          node->object()->objectName()
                                    : QStringLiteral("(item)");
    return QStringLiteral("%1 [role %2] \"%3\"").arg(object).arg(int(node->role())).arg(node->text(QAccessible::Name));
}

// Findings of one walk. Each list holds path strings, so a failing check prints where in the tree
// the problem sits; all holds every visited node, indented by depth, for the optional dump.
struct Walk {
    QStringList unnamed;     // interactive objects without a name
    // Descriptions that look like rich text or contain any '<'.
    QStringList richDescriptions;
    QStringList silentRows;  // rows whose cells are all empty
    // Nodes with a visible scroll bar child but no name of their own.
    QStringList unnamedScrollBarOwners;
    QStringList all;
};

// For a node that exposes a table interface, reports every row in which no cell has a non-blank
// name; the column loop stops at the first spoken cell. A table with zero columns reports each of
// its rows as silent, since the inner loop never runs. Nodes without a table interface are left
// alone.
void CheckRows(QAccessibleInterface* node, const QString& path, Walk& walk)
{
    QAccessibleTableInterface* table = node->tableInterface();
    if (table == nullptr)
        return;
    for (int row = 0; row < table->rowCount(); ++row) {
        bool spoken = false;
        for (int column = 0; column < table->columnCount() && !spoken; ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            spoken = cell != nullptr && !cell->text(QAccessible::Name).trimmed().isEmpty();
        }
        if (!spoken)
            walk.silentRows << QStringLiteral("%1 row %2").arg(path).arg(row);
    }
}

// Recursive depth-first walk. The depth bound of 40 stops a runaway recursion, and an invisible
// node is skipped with its whole subtree, which is why the windows are shown and exposed before
// walking.
void Visit(QAccessibleInterface* node, const QString& path, Walk& walk, int depth = 0)
{
    if (node == nullptr || depth > 40 || node->state().invisible)
        return;
    const QString here = path + QStringLiteral(" / ") + Describe(node);
    // Indent is two spaces per level, e.g. depth 3 gives six spaces before the description.
    walk.all << QString(depth * 2, QLatin1Char(' ')) + Describe(node) + QStringLiteral(" desc: ") +
                    node->text(QAccessible::Description);
    if (IsInteractive(node) && node->text(QAccessible::Name).trimmed().isEmpty())
        walk.unnamed << here;
    const QString description = node->text(QAccessible::Description);
    // Either test flags the description, so any '<' counts even where Qt would not guess rich
    // text.
    if (Qt::mightBeRichText(description) || description.contains(QLatin1Char('<')))
        walk.richDescriptions << here + QStringLiteral(": ") + description;
    CheckRows(node, here, walk);
    // Computed once per node and used below to skip item children that CheckRows already covered.
    const bool cells = node->tableInterface() != nullptr;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child == nullptr)
            continue;
        // The owner, not the scroll bar, is reported: a visible scroll bar inside an unnamed
        // container leaves the reader nothing to tell what it scrolls.
        if (child->role() == QAccessible::ScrollBar && !child->state().invisible &&
            node->text(QAccessible::Name).trimmed().isEmpty())
            walk.unnamedScrollBarOwners << here;
        // A table's cells are checked row by row above; their children are the same cells again.
        if (cells && (child->role() == QAccessible::Cell || child->role() == QAccessible::ListItem ||
                      child->role() == QAccessible::TreeItem || child->role() == QAccessible::Row))
            continue;
        Visit(child, here, walk, depth + 1);
    }
}

// Starts at the top widget's interface with an empty path, so every recorded path begins with " /
// ".
Walk WalkTree(QWidget* top)
{
    Walk walk;
    Visit(QAccessible::queryAccessibleInterface(top), QString(), walk);
    return walk;
}

QAccessibleInterface* InterfaceOf(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Returns the name of the first-column cell of the given row, or an empty string when the view
// exposes no table interface or no cell there; callers treat an empty result as a failure.
QString NameOfRow(QAbstractItemView* view, int row)
{
    QAccessibleInterface* list = InterfaceOf(view);
    if (list == nullptr || list->tableInterface() == nullptr)
        return QString();
    QAccessibleInterface* cell = list->tableInterface()->cellAt(row, 0);
    return cell ? cell->text(QAccessible::Name) : QString();
}

} // namespace

using WindowMaker = std::function<QWidget*(CMainFrame& frame)>;
// Registering the std::function types lets them be used as QTest data columns and fetched with
// QFETCH.
Q_DECLARE_METATYPE(WindowMaker)
using PartFinder = std::function<QWidget*(QWidget& window)>;
Q_DECLARE_METATYPE(PartFinder)

class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once; init and cleanup run around every test function and every data row, so each row
    // gets a fresh frame and sample folder.
    void initTestCase();
    void init();
    void cleanup();

    void everyObjectIsNamedAndSpeaksPlainText_data();
    void everyObjectIsNamedAndSpeaksPlainText();
    void headerFiguresAreTextThatFollowsTheScan();
    void selectedBadgeIsPartOfTheRowName();
    void guideIsADocumentWithLinks();
    void qtsOwnPartsAreNamed_data();
    void qtsOwnPartsAreNamed();
    void richToolTipsBecomePlainDescriptions_data();
    void richToolTipsBecomePlainDescriptions();

private:
    // A frame over a scan of the sample tree, its largest group shown.
    void ShowScan();

    // Recreated in init for each test; cleanup destroys the frame before the folder.
    std::unique_ptr<QTemporaryDir> tree;
    std::unique_ptr<CMainFrame> frame;
};

// Runs once before all test functions; without an active assistive technology Qt does not build
// the accessibility tree, so every query below would find nothing.
void AccessibilityTest::initTestCase()
{
    // Qt builds the accessibility tree only for an active assistive technology; the walk is one.
    QAccessible::setActive(true);
}

void AccessibilityTest::init()
{
    // Clears the stored user settings before each test, so a value written by an earlier row (such
    // as the tour switch below) cannot change how the next frame starts.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
              QStringLiteral("Ferrulo v2.17"))
        .clear();
    // The sample tree: one/report.txt and two/report.txt share content, as do the two photo.jpg
    // files, while three/report.txt differs.
    tree = std::make_unique<QTemporaryDir>();
    QVERIFY(tree->isValid());
    WriteFile(tree->filePath(QStringLiteral("one/report.txt")), "quarterly");
    WriteFile(tree->filePath(QStringLiteral("two/report.txt")), "quarterly");
    WriteFile(tree->filePath(QStringLiteral("three/report.txt")), "quarterly, older");
    WriteFile(tree->filePath(QStringLiteral("one/photo.jpg")), "jpeg bytes");
    WriteFile(tree->filePath(QStringLiteral("two/photo.jpg")), "jpeg bytes");
    frame = std::make_unique<CMainFrame>();
    frame->CancelStartupSequence();
    frame->resize(1280, 800);
    frame->show();
    // Waits until the frame is mapped; before that its nodes report invisible and the walk would
    // skip them.
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
}

void AccessibilityTest::cleanup()
{
    frame.reset();
    tree.reset();
}

void AccessibilityTest::ShowScan()
{
    // Scans the sample folder, then selects the first group both in the list and through the
    // frame's handler, and checks that the members view really filled.
    ShowScanOfFolder(*frame, tree->path());
    CListBoxCategories* groups = frame->duplicatesList();
    QVERIFY(groups->count() > 0);
    groups->SetCurrentSelection(0);
    frame->OnGroupSelected(0);
    QVERIFY(!frame->membersView()->MemberRows().isEmpty());
}

void AccessibilityTest::everyObjectIsNamedAndSpeaksPlainText_data()
{
    QTest::addColumn<WindowMaker>("makeWindow");
    // Returns the frame itself, which the fixture owns, so the test must not delete it.
    QTest::newRow("main window after a scan") << WindowMaker([](CMainFrame& frame) -> QWidget* { return &frame; });
    QTest::newRow("scan dialog") << WindowMaker([](CMainFrame& frame) -> QWidget* {
        auto* sheet = frame.NewScanSheet();
        sheet->page()->InitialisePage();
        // Stops the sheet's load timer and fills the drives list at once, so the list is complete
        // before the walk instead of waiting on the timer.
        sheet->page()->findChild<QTimer*>(QStringLiteral("TIMER_LOAD"))->stop();
        sheet->page()->FillDrivesList();
        return sheet;
    });
    QTest::newRow("product tour") << WindowMaker([](CMainFrame& frame) -> QWidget* {
        // Switched off, the tour closes as soon as it opens.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
                  QStringLiteral("Ferrulo v2.17"))
            .setValue(QStringLiteral("Workspace/ShowProductTour"), 1);
        // The tour is parented to the frame; the test's unique_ptr deletes it first, and Qt
        // removes a deleted child from its parent, so the frame does not delete it again.
        return new CProductTourDlg(&frame);
    });
}

void AccessibilityTest::everyObjectIsNamedAndSpeaksPlainText()
{
    QFETCH(WindowMaker, makeWindow);
    ShowScan();
    QWidget* window = makeWindow(*frame);
    // Only windows other than the frame are owned here, and they are deleted when the test
    // function ends.
    std::unique_ptr<QWidget> dialog(window == frame.get() ? nullptr : window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    const Walk walk = WalkTree(window);
    // Setting this environment variable prints the indented tree, which helps find a node named in
    // a failure.
    if (qEnvironmentVariableIsSet("FERRULO_DUMP_ACCESSIBLE_TREE"))
        qInfo().noquote() << walk.all.join(QLatin1Char('\n'));
    // Guards against a collapsed tree passing all the emptiness checks below vacuously.
    QVERIFY2(walk.all.size() > 8, "the walk reached almost nothing");
    QVERIFY2(walk.unnamed.isEmpty(), qPrintable(walk.unnamed.join(QLatin1Char('\n'))));
    QVERIFY2(walk.unnamedScrollBarOwners.isEmpty(), qPrintable(walk.unnamedScrollBarOwners.join(QLatin1Char('\n'))));
    QVERIFY2(walk.richDescriptions.isEmpty(), qPrintable(walk.richDescriptions.join(QLatin1Char('\n'))));
    QVERIFY2(walk.silentRows.isEmpty(), qPrintable(walk.silentRows.join(QLatin1Char('\n'))));
}

// Checks the labels first before any scan, then again after ShowScan.
void AccessibilityTest::headerFiguresAreTextThatFollowsTheScan()
{
    CIterationsListFormView* view = frame->membersView();
    struct Figure {
        QLabel* label;
        QString caption;
    };
    // Each label is paired with the caption its name must begin with: Name is "caption: text" and
    // Value is the bare text, e.g. an Originals label reading 2 gives the name "Originals: 2".
    const Figure figures[] = {{view->originalsTotal(), QStringLiteral("Originals")},
                              {view->duplicatesTotal(), QStringLiteral("Duplicates")},
                              {view->sizeTotal(), QStringLiteral("Duplicate Size")},
                              {view->fileNameText(), QStringLiteral("File")}};
    // Before a scan the totals read 0 and no file is shown: the caption alone.
    QCOMPARE(InterfaceOf(view->originalsTotal())->text(QAccessible::Name), QStringLiteral("Originals: 0"));
    QCOMPARE(InterfaceOf(view->fileNameText())->text(QAccessible::Name), QStringLiteral("File"));

    ShowScan();
    for (const Figure& figure : figures) {
        QAccessibleInterface* node = InterfaceOf(figure.label);
        QVERIFY(node != nullptr);
        QVERIFY2(!figure.label->text().isEmpty(), qPrintable(figure.caption));
        QCOMPARE(node->text(QAccessible::Name), figure.caption + QStringLiteral(": ") + figure.label->text());
        QCOMPARE(node->text(QAccessible::Value), figure.label->text());
        QAccessibleTextInterface* text = node->textInterface();
        QVERIFY(text != nullptr);
        QCOMPARE(text->text(0, text->characterCount()), figure.label->text());
    }
    // With the sample tree the test expects 2 originals and 3 duplicates, and the shown file is
    // one of the .jpg or .txt files.
    QCOMPARE(view->originalsTotal()->text(), QStringLiteral("2"));
    QCOMPARE(view->duplicatesTotal()->text(), QStringLiteral("3"));
    QVERIFY(view->fileNameText()->text().endsWith(QStringLiteral(".jpg")) ||
            view->fileNameText()->text().endsWith(QStringLiteral(".txt")));

    // A new figure is told to a screen reader, not only drawn.
    QAccessibleInterface* originals = InterfaceOf(view->originalsTotal());
    // The originals interface was fetched before this call and is reused, so the check shows the
    // same interface reports the new figure; 1234 is expected to be spoken with a thousands
    // separator as "1,234".
    view->ShowScanTotals(7, 1234, 0);
    QCOMPARE(originals->text(QAccessible::Name), QStringLiteral("Originals: 7"));
    QCOMPARE(InterfaceOf(view->duplicatesTotal())->text(QAccessible::Name), QStringLiteral("Duplicates: 1,234"));
    // Clearing the members returns the file label's name to the caption alone.
    view->ClearMembers();
    QCOMPARE(InterfaceOf(view->fileNameText())->text(QAccessible::Name), QStringLiteral("File"));
}

void AccessibilityTest::selectedBadgeIsPartOfTheRowName()
{
    ShowScan();
    CListBoxCategories* groups = frame->duplicatesList();
    // Name of the first group row before anything is checked; it must not yet carry a badge.
    const QString before = NameOfRow(groups, 0);
    QVERIFY(!before.isEmpty());
    QVERIFY2(!before.contains(QStringLiteral("Selected")), qPrintable(before));

    CIterationsListFormView* view = frame->membersView();
    const QList<QModelIndex> rows = view->MemberRows();
    QVERIFY(rows.size() > 1);
    // Checking the second member appends a badge: the row keeps its old name as a prefix and ends
    // with "Selected: 1".
    QVERIFY(view->members()->setData(rows[1], Qt::Checked, Qt::CheckStateRole));
    const QString checked = NameOfRow(groups, 0);
    QVERIFY2(checked.startsWith(before) && checked.endsWith(QStringLiteral("Selected: 1")), qPrintable(checked));
    // The category row carries the category's badge too.
    const QString category = NameOfRow(frame->categoryList(), frame->categoryList()->currentIndex().row());
    QVERIFY2(category.contains(QStringLiteral("Selected: 1")), qPrintable(category));

    // Unchecking must restore exactly the earlier name, with no badge left behind.
    QVERIFY(view->members()->setData(rows[1], Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(NameOfRow(groups, 0), before);
}

void AccessibilityTest::guideIsADocumentWithLinks()
{
    CIEDemoView* view = frame->documentationView();
    // QTRY_VERIFY spins the event loop until the document has content or the timeout passes.
    QTRY_VERIFY(!view->document()->isEmpty());
    QAccessibleInterface* guide = InterfaceOf(view);
    QCOMPARE(guide->role(), QAccessible::Document);
    QCOMPARE(guide->text(QAccessible::Name), QStringLiteral("User guide"));
    QVERIFY(guide->state().readOnly);
    QAccessibleTextInterface* text = guide->textInterface();
    QVERIFY(text != nullptr);
    // The text interface must match the document's plain text both in length and in content.
    QCOMPARE(text->characterCount(), view->document()->toPlainText().size());
    QCOMPARE(text->text(0, text->characterCount()), view->document()->toPlainText());

    // Every link of the page is a child named by its words, pressable; an address inside the guide opens there.
    QList<QAccessibleInterface*> links;
    // Only children with the Link role are collected; other children of the guide are ignored
    // here.
    for (int i = 0; i < guide->childCount(); ++i) {
        QAccessibleInterface* child = guide->child(i);
        if (child != nullptr && child->role() == QAccessible::Link)
            links << child;
    }
    QVERIFY(!links.isEmpty());
    QAccessibleInterface* inside = nullptr;
    for (QAccessibleInterface* link : std::as_const(links)) {
        QVERIFY(!link->text(QAccessible::Name).trimmed().isEmpty());
        QVERIFY(!link->text(QAccessible::Name).contains(QLatin1Char('<')));
        QCOMPARE(link->parent(), guide);
        // Links must be the last children, in page order: with 5 children and 2 links, the first
        // link sits at index 3 and the second at 4.
        QCOMPARE(guide->indexOfChild(link), guide->childCount() - links.size() + links.indexOf(link));
        QVERIFY(link->actionInterface() != nullptr);
        const QUrl address(link->text(QAccessible::Value));
        // The first link with the same scheme as the current page but a different path is taken as
        // a link to another guide page.
        if (inside == nullptr && address.scheme() == view->source().scheme() && address.path() != view->source().path())
            inside = link;
    }
    QVERIFY2(inside != nullptr, "the first page has no link to another guide page");
    const QUrl target(inside->text(QAccessible::Value));
    // Pressing the link must navigate; QTRY_COMPARE waits until the view's path equals the link's
    // target path.
    inside->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(view->source().path(), target.path());
    // The new page's links replace the old ones.
    for (int i = 0; i < guide->childCount(); ++i) {
        QAccessibleInterface* child = guide->child(i);
        QVERIFY(child != nullptr && child->isValid());
    }
}

void AccessibilityTest::qtsOwnPartsAreNamed_data()
{
    QTest::addColumn<PartFinder>("findPart");
    QTest::addColumn<QString>("name");
    // Finds the first descendant that inherits className and, when objectName is given, has that
    // object name; returns null if none matches, which the test then fails on.
    const auto child = [](const char* className, const char* objectName = nullptr) {
        return PartFinder([className, objectName](QWidget& window) -> QWidget* {
            for (QWidget* widget : window.findChildren<QWidget*>()) {
                if (widget->inherits(className) && (objectName == nullptr || widget->objectName() == QLatin1String(objectName)))
                    return widget;
            }
            return nullptr;
        });
    };
    QTest::newRow("size grip") << child("QSizeGrip") << QStringLiteral("Size grip");
    QTest::newRow("vertical scroll bar") << child("QScrollBar", "vertical") << QStringLiteral("Vertical scroll bar");
    QTest::newRow("horizontal scroll bar") << child("QScrollBar", "horizontal")
                                           << QStringLiteral("Horizontal scroll bar");
    // The container Qt places around a scroll area's vertical bar is expected to carry the scroll
    // bar's name.
    QTest::newRow("scroll bar's container") << child("QWidget", "qt_scrollarea_vcontainer")
                                            << QStringLiteral("Vertical scroll bar");
    QTest::newRow("splitter handle") << child("QSplitterHandle", "handle") << QStringLiteral("Splitter handle");
    QTest::newRow("tool bar's overflow button") << child("QToolButton", "qt_toolbar_ext_button")
                                                << QStringLiteral("More tools");
    QTest::newRow("combo box's list") << PartFinder([](QWidget& window) -> QWidget* {
        auto* combo = window.findChild<QComboBox*>();
        return combo ? combo->view() : nullptr;
    }) << QStringLiteral("Choices");
    // A name set with setAccessibleName must win over any default naming.
    QTest::newRow("a name given by hand stays") << child("QScrollBar", "named") << QStringLiteral("Mine");
}

void AccessibilityTest::qtsOwnPartsAreNamed()
{
    QFETCH(PartFinder, findPart);
    QFETCH(QString, name);
    // Each data row builds a fresh dialog holding one of every part the finders look for.
    QDialog window;
    window.setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QPlainTextEdit(&window);
    // Always on, so the vertical bar exists and is shown even though the edit holds no text.
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->verticalScrollBar()->setObjectName(QStringLiteral("vertical"));
    layout->addWidget(text);
    auto* bar = new QScrollBar(Qt::Horizontal, &window);
    bar->setObjectName(QStringLiteral("horizontal"));
    layout->addWidget(bar);
    auto* named = new QScrollBar(Qt::Horizontal, &window);
    named->setObjectName(QStringLiteral("named"));
    named->setAccessibleName(QStringLiteral("Mine"));
    layout->addWidget(named);
    auto* splitter = new QSplitter(&window);
    splitter->addWidget(new QLabel(QStringLiteral("left")));
    splitter->addWidget(new QLabel(QStringLiteral("right")));
    // Handle 1 is the one between the two labels; QSplitter keeps the handle before the first
    // widget hidden.
    splitter->handle(1)->setObjectName(QStringLiteral("handle"));
    layout->addWidget(splitter);
    auto* tools = new QToolBar(&window);
    tools->addAction(QStringLiteral("One"));
    layout->addWidget(tools);
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    layout->addWidget(combo);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QWidget* part = findPart(window);
    QVERIFY(part != nullptr);
    QCOMPARE(InterfaceOf(part)->text(QAccessible::Name), name);
}

void AccessibilityTest::richToolTipsBecomePlainDescriptions_data()
{
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("handMadeDescription");
    QTest::addColumn<QString>("description");
    // Tags are dropped, the entity is decoded and separate blocks join with one space, giving "Add
    // Press F1 & read".
    QTest::newRow("rich") << QStringLiteral("<b>Add</b><hr/><table><tr><td>Press F1 &amp; read</td></tr></table>")
                          << QString() << QStringLiteral("Add Press F1 & read");
    QTest::newRow("plain tooltip is description already") << QStringLiteral("Adds a folder") << QString()
                                                          << QStringLiteral("Adds a folder");
    QTest::newRow("hand-made description stays") << QStringLiteral("<b>Add</b>") << QStringLiteral("Mine")
                                                 << QStringLiteral("Mine");
}

void AccessibilityTest::richToolTipsBecomePlainDescriptions()
{
    QFETCH(QString, toolTip);
    QFETCH(QString, handMadeDescription);
    QFETCH(QString, description);
    QWidget widget;
    // An empty value here means no hand-made description, as in the first two rows.
    widget.setAccessibleDescription(handMadeDescription);
    // An earlier tooltip is set first, so the description must follow the latest tooltip, not the
    // first one set.
    widget.setToolTip(QStringLiteral("<p>an <i>earlier</i> tooltip</p>"));
    widget.setToolTip(toolTip);
    QCOMPARE(InterfaceOf(&widget)->text(QAccessible::Description), description);
}

int main(int argc, char** argv)
{
    // Runs the test class under the application type through the shared GUI test entry point.
    return RunGuiTest<CFerrulo_App, AccessibilityTest>(argc, argv);
}

#include "AccessibilityTest.moc"
