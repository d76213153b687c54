/*
 * Checks the output pane's two tabbed log lists through COutputWnd's accessors: each list starts
 * with one welcome line, new lines go on top, and each list model announces an insert as one row
 * at row 0. Once a model holds OutputLogModel::ImmediateRowLimit rows, further lines wait in the
 * model and arrive in one batched insertion, either on the next event-loop turn or on Flush. Other
 * cases cover right-click focus, fonts taken from the application font and sideways scrolling for
 * long lines. Tests that change QApplication's font set it back, because all test functions share
 * one application.
 */
#include "panes/COutputWnd.h"
#include "models/OutputLogModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace
{

// The expected welcome texts. Each list keeps its tab's line at the bottom, because every newer
// line is inserted above it.
const QString MainWelcome = QStringLiteral("Duplicate files main scan details are shown here.");
const QString DeletedWelcome = QStringLiteral("Deleted Duplicate Files are being displayed here.");

// Reads column 0 of every top-level row in order, so a whole list can be compared with one
// QStringList whose first entry is the newest line.
QStringList Rows(const QAbstractItemModel* model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString();
    return rows;
}

} // namespace

// Each private slot runs as one test under QTEST_MAIN, and the _data slot feeds
// newestLineComesFirst one row at a time.
class COutputWndTest : public QObject
{
    Q_OBJECT

private slots:
    void startsWithOneWelcomeLinePerTab();
    void newestLineComesFirst_data();
    void newestLineComesFirst();
    void eachInsertAnnouncesOneRowAtTheTop();
    void longLogShowsBurstsTogetherInOrder();
    void rightClickTakesFocusOnly();
    void updateFontsTakesTheApplicationFont();
    void longLinesScrollSideways();
};

void COutputWndTest::startsWithOneWelcomeLinePerTab()
{
    const COutputWnd pane;
    QCOMPARE(Rows(pane.mainList()->model()), QStringList{MainWelcome});
    QCOMPARE(Rows(pane.deletedList()->model()), QStringList{DeletedWelcome});
    QCOMPARE(pane.tabs()->count(), 2);
    QCOMPARE(pane.tabs()->tabText(0), QStringLiteral("Main"));
    QCOMPARE(pane.tabs()->tabText(1), QStringLiteral("Deleted"));
    QCOMPARE(pane.tabs()->widget(0), pane.mainList());
    // Tabs sit below the lists. Uniform item sizes are what make every row as wide as the widest
    // line in longLinesScrollSideways.
    QCOMPARE(pane.tabs()->tabPosition(), QTabWidget::South);
    QVERIFY(pane.mainList()->uniformItemSizes());
}

void COutputWndTest::newestLineComesFirst_data()
{
    QTest::addColumn<QStringList>("mainLines");
    QTest::addColumn<QStringList>("deletedLines");
    QTest::addColumn<QStringList>("expectedMain");
    QTest::addColumn<QStringList>("expectedDeleted");

    // Two deletions come out reversed, B above A, with the welcome line still last.
    QTest::newRow("deletion of A then B")
        << QStringList{}
        << QStringList{QStringLiteral("Deleting file: /a/A.txt"), QStringLiteral("Deleting file: /b/B.txt")}
        << QStringList{MainWelcome}
        << QStringList{QStringLiteral("Deleting file: /b/B.txt"), QStringLiteral("Deleting file: /a/A.txt"),
                       DeletedWelcome};
    // Identical lines are not merged: two inserts give two rows.
    QTest::newRow("same summary twice stays twice")
        << QStringList{QStringLiteral("Music :: 3"), QStringLiteral("Music :: 3")} << QStringList{}
        << QStringList{QStringLiteral("Music :: 3"), QStringLiteral("Music :: 3"), MainWelcome}
        << QStringList{DeletedWelcome};
    // An empty QString still makes its own row, and non-ASCII text passes through unchanged.
    QTest::newRow("both tabs, empty and non-ASCII lines")
        << QStringList{QString(), QStringLiteral("Additional Folder not available anymore: /home/ann/Fotos ä")}
        << QStringList{QStringLiteral("Skipping original file deletion: /x/写真.jpg")}
        << QStringList{QStringLiteral("Additional Folder not available anymore: /home/ann/Fotos ä"), QString(),
                       MainWelcome}
        << QStringList{QStringLiteral("Skipping original file deletion: /x/写真.jpg"), DeletedWelcome};
}

void COutputWndTest::newestLineComesFirst()
{
    QFETCH(QStringList, mainLines);
    QFETCH(QStringList, deletedLines);
    QFETCH(QStringList, expectedMain);
    QFETCH(QStringList, expectedDeleted);

    // A fresh pane for each data row, so every row starts from just the two welcome lines.
    COutputWnd pane;
    for (const QString& line : mainLines)
        pane.InsertMainLine(line);
    for (const QString& line : deletedLines)
        pane.InsertDeletedLine(line);

    QCOMPARE(Rows(pane.mainList()->model()), expectedMain);
    QCOMPARE(Rows(pane.deletedList()->model()), expectedDeleted);
}

void COutputWndTest::eachInsertAnnouncesOneRowAtTheTop()
{
    COutputWnd pane;
    QAbstractItemModel* model = pane.mainList()->model();
    // The spy on the deleted tab's model shows that the tabs keep separate models: inserts into
    // Main must not reach it.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy otherInserted(pane.deletedList()->model(), &QAbstractItemModel::rowsInserted);

    pane.InsertMainLine(QStringLiteral("one"));
    pane.InsertMainLine(QStringLiteral("two"));

    QCOMPARE(inserted.count(), 2);
    for (const QList<QVariant>& arguments : inserted) {
        // Each insert announces an invalid parent (top level) with first and last row 0, which is
        // exactly one row prepended.
        QVERIFY(!arguments.at(0).toModelIndex().isValid());
        QCOMPARE(arguments.at(1).toInt(), 0);
        QCOMPARE(arguments.at(2).toInt(), 0);
    }
    // Existing rows only move down; none of them changes or is reset.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(otherInserted.count(), 0);
    // One welcome line plus two inserts gives 3 rows. Row 3 is past the end and yields an invalid
    // QVariant, and row 0 has no children, so the model is flat.
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("two"));
    QVERIFY(!model->index(3, 0).data().isValid());
    QCOMPARE(model->rowCount(model->index(0, 0)), 0);
}

void COutputWndTest::longLogShowsBurstsTogetherInOrder()
{
    COutputWnd pane;
    OutputLogModel* model = pane.deletedModel();
    // This gives 5000 lines beyond the limit. The loop inserts total - 1 lines, numbered 1 to
    // total - 1.
    const int total = OutputLogModel::ImmediateRowLimit + 5000;
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);

    for (int line = 1; line < total; ++line)
        pane.InsertDeletedLine(QString::number(line));

    // Up to the limit every line showed at once; the rest waits for one insertion.
    QCOMPARE(model->rowCount(), OutputLogModel::ImmediateRowLimit);
    // The welcome row counts toward the limit, so only ImmediateRowLimit - 1 lines showed at once,
    // each with its own signal. The remaining total - ImmediateRowLimit lines are pending.
    QCOMPARE(inserted.count(), OutputLogModel::ImmediateRowLimit - 1);
    QCOMPARE(model->pendingCount(), total - OutputLogModel::ImmediateRowLimit);

    // The pending lines arrive once control returns to the event loop, announced by a single
    // rowsInserted.
    QVERIFY(inserted.wait());
    QCOMPARE(inserted.count(), OutputLogModel::ImmediateRowLimit);
    const QList<QVariant> last = inserted.last();
    QCOMPARE(last.at(1).toInt(), 0);
    // That batch covers rows 0 to total - ImmediateRowLimit - 1, which is 0 to 4999. Rows 4999 and
    // 5000 below therefore straddle the batch and the lines shown at once.
    QCOMPARE(last.at(2).toInt(), total - OutputLogModel::ImmediateRowLimit - 1);
    QCOMPARE(model->pendingCount(), 0);
    QCOMPARE(model->rowCount(), total);
    for (int row : {0, 1, 4999, 5000, total - 2})
        QCOMPARE(model->index(row, 0).data().toString(), QString::number(total - 1 - row));
    QCOMPARE(model->index(total - 1, 0).data().toString(), DeletedWelcome);

    // Flushing by hand shows what is waiting at once, and a flush with nothing waiting announces nothing.
    pane.InsertDeletedLine(QStringLiteral("after"));
    // With the model already past ImmediateRowLimit rows, the new line waits instead of showing.
    QCOMPARE(model->rowCount(), total);
    model->Flush();
    QCOMPARE(model->rowCount(), total + 1);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("after"));
    const int before = inserted.count();
    model->Flush();
    QCOMPARE(inserted.count(), before);
}

void COutputWndTest::rightClickTakesFocusOnly()
{
    // A line edit holds focus first, so the test can see focus move to the list.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* pane = new COutputWnd(&window);
    layout->addWidget(edit);
    layout->addWidget(pane);
    pane->InsertMainLine(QStringLiteral("second"));
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QVERIFY(edit->hasFocus());

    QListView* list = pane->mainList();
    const QPoint onFirstRow = list->visualRect(list->model()->index(0, 0)).center();
    // A right click on the top row gives the list focus but must not select that row.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, onFirstRow);

    QVERIFY(list->hasFocus());
    QVERIFY(!list->selectionModel()->hasSelection());

    // The left button still selects as usual.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onFirstRow);
    QVERIFY(list->selectionModel()->isRowSelected(0));
}

void COutputWndTest::updateFontsTakesTheApplicationFont()
{
    const QFont original = QApplication::font();
    COutputWnd pane;
    QFont larger = original;
    // Seven points larger, so the new font surely differs from the one the pane started with.
    larger.setPointSize(original.pointSize() + 7);
    QApplication::setFont(larger);

    pane.UpdateFonts();
    QCOMPARE(pane.mainList()->font(), larger);
    QCOMPARE(pane.deletedList()->font(), larger);

    // Restoring the application font keeps later test functions unaffected. UpdateFonts has to run
    // again before the lists follow the change.
    QApplication::setFont(original);
    pane.UpdateFonts();
    QCOMPARE(pane.mainList()->font(), original);
}

void COutputWndTest::longLinesScrollSideways()
{
    COutputWnd pane;
    pane.resize(500, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QListView* list = pane.mainList();
    QCoreApplication::processEvents();
    // With only the welcome line, the horizontal scroll range is empty.
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);

    // The long line is not the newest one: every row is as wide as the widest line.
    pane.InsertMainLine(QStringLiteral("Additional Folder not available anymore: ") + QString(200, QLatin1Char('x')));
    pane.InsertMainLine(QStringLiteral("short"));
    QCoreApplication::processEvents();
    // doItemsLayout lays the rows out now rather than on a deferred event, so the scroll range
    // read next is current.
    list->doItemsLayout();
    const int range = list->horizontalScrollBar()->maximum();
    QVERIFY(range > 0);
    // Row 0 holds "short", yet its rectangle is wider than the viewport.
    QVERIFY(list->visualRect(list->model()->index(0, 0)).width() > list->viewport()->width());

    QFont larger = QApplication::font();
    const QFont original = larger;
    // Doubling the point size widens the widest line, so the scroll range must grow once
    // UpdateFonts and a fresh layout have run.
    larger.setPointSize(original.pointSize() * 2);
    QApplication::setFont(larger);
    pane.UpdateFonts();
    list->doItemsLayout();
    QVERIFY(list->horizontalScrollBar()->maximum() > range);
    QApplication::setFont(original);
}

QTEST_MAIN(COutputWndTest)
#include "COutputWndTest.moc"
