/*
 * Tests the two striped list controls: CEmptyDrivesListCtrl's mapping from percentage to colour
 * and its choice of each cell's background, and CEmptyListCtrl's alternating row colours,
 * including the empty area below the last row. MakeModel builds a model of blank items and can put
 * a percentage under PercentageRole in column 0. The pixel checks grab the viewport after clearing
 * the current index, so the style's tint for the current row doesn't change the colours. They
 * sample either near the viewport's right edge or inside a given column.
 */
#include "controls/CEmptyDrivesListCtrl.h"
#include "controls/CEmptyListCtrl.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTest>

namespace
{

// These row colours differ from every percentage colour in percentageColour_data, so a sampled
// pixel shows which rule painted it.
const QColor EvenBlue(241, 244, 254);
const QColor White(255, 255, 255);
const QColor OddGreen(200, 230, 200);

// rows x columns of empty cells; the drives list keeps a row's percentage in its first column.
QStandardItemModel* MakeModel(int rows, int columns, QObject* parent, const QList<int>& percentages = {})
{
    // The model is parented to the list and is deleted with it.
    auto* model = new QStandardItemModel(rows, columns, parent);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            model->setItem(row, column, new QStandardItem());
        // Rows past the list get no percentage, so their PercentageRole data stays unset.
        if (row < percentages.size())
            model->item(row, 0)->setData(percentages.at(row), CEmptyDrivesListCtrl::PercentageRole);
    }
    return model;
}

// The colour in the middle of a row band, right of every column, where no text, grid line or icon is drawn.
QColor ColourRightOfColumns(const QImage& image, int y)
{
    // Four pixels in from the right edge; the callers size their columns so this point is past all
    // of them.
    return image.pixelColor(image.width() - 4, y);
}

} // namespace

class CustomListCtrlTest : public QObject
{
    Q_OBJECT

private slots:
    void percentageColour_data();
    void percentageColour();
    void drivesCellBackground();
    void stripesFillTheEmptyArea_data();
    void stripesFillTheEmptyArea();
    void drivesPercentageColumnIsPainted();
};

void CustomListCtrlTest::percentageColour_data()
{
    QTest::addColumn<int>("percentage");
    QTest::addColumn<QColor>("expected");

    // An arbitrary colour, so a result equal to it shows the row colour was passed through
    // unchanged.
    const QColor rowColour(1, 2, 3);
    // Each band is tested at both ends: up to 0, 1 to 9, 10 to 19, 20 to 34, 35 to 80, and above
    // 80 the row colour.
    QTest::newRow("negative") << -3 << QColor(241, 240, 239);
    QTest::newRow("0") << 0 << QColor(241, 240, 239);
    QTest::newRow("1") << 1 << QColor(254, 240, 245);
    QTest::newRow("9") << 9 << QColor(254, 240, 245);
    QTest::newRow("10") << 10 << QColor(255, 255, 229);
    QTest::newRow("19") << 19 << QColor(255, 255, 229);
    QTest::newRow("20") << 20 << QColor(216, 223, 245);
    QTest::newRow("34") << 34 << QColor(216, 223, 245);
    QTest::newRow("35") << 35 << QColor(230, 251, 236);
    QTest::newRow("80") << 80 << QColor(230, 251, 236);
    QTest::newRow("81") << 81 << rowColour;
    QTest::newRow("100") << 100 << rowColour;
}

void CustomListCtrlTest::percentageColour()
{
    QFETCH(int, percentage);
    QFETCH(QColor, expected);
    QCOMPARE(CEmptyDrivesListCtrl::PercentageColour(percentage, QColor(1, 2, 3)), expected);
}

void CustomListCtrlTest::drivesCellBackground()
{
    CEmptyDrivesListCtrl list;
    list.SetRowColours(EvenBlue, OddGreen);
    // Row 3 has no percentage at all, which counts as 0.
    list.setModel(MakeModel(4, 7, &list, {9, 81, 90}));
    const QAbstractItemModel* model = list.model();

    for (int row = 0; row < 4; ++row) {
        const QColor rowColour = row % 2 == 0 ? EvenBlue : OddGreen;
        for (int column = 0; column < 7; ++column) {
            // Every other column always takes the row's stripe colour.
            if (column == CEmptyDrivesListCtrl::PercentageColumn)
                continue;
            QCOMPARE(list.CellBackgroundColour(model->index(row, column)), rowColour);
        }
    }
    const int percentageColumn = CEmptyDrivesListCtrl::PercentageColumn;
    // Row 0 gets the 1 to 9 colour. Rows 1 and 2 keep their odd and even stripes because they are
    // above 80. Row 3 gets the colour for 0 and below.
    QCOMPARE(list.CellBackgroundColour(model->index(0, percentageColumn)), QColor(254, 240, 245));
    QCOMPARE(list.CellBackgroundColour(model->index(1, percentageColumn)), OddGreen);
    QCOMPARE(list.CellBackgroundColour(model->index(2, percentageColumn)), EvenBlue);
    QCOMPARE(list.CellBackgroundColour(model->index(3, percentageColumn)), QColor(241, 240, 239));
}

void CustomListCtrlTest::stripesFillTheEmptyArea_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("scrollTo");
    QTest::addColumn<QSize>("resizeTo");

    // -1 means no scrolling and an invalid QSize means no resize.
    QTest::newRow("three rows") << 3 << -1 << QSize();
    QTest::newRow("three rows, resized") << 3 << -1 << QSize(260, 400);
    QTest::newRow("scrolled to the end") << 40 << 39 << QSize();
    QTest::newRow("empty") << 0 << -1 << QSize();
}

void CustomListCtrlTest::stripesFillTheEmptyArea()
{
    QFETCH(int, rows);
    QFETCH(int, scrollTo);
    QFETCH(QSize, resizeTo);

    CEmptyListCtrl list(EvenBlue, OddGreen);
    list.setModel(MakeModel(rows, 1, &list));
    // A 60-pixel column without stretch leaves the right part of the 200-pixel viewport outside
    // every column.
    list.header()->resizeSection(0, 60);
    list.header()->setStretchLastSection(false);
    list.resize(200, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The style tints the current row; without a current index every row shows its plain stripe.
    list.selectionModel()->clearCurrentIndex();
    if (scrollTo >= 0)
        list.scrollTo(list.model()->index(scrollTo, 0), QAbstractItemView::PositionAtBottom);
    if (resizeTo.isValid())
        list.resize(resizeTo);

    const QImage image = list.viewport()->grab().toImage();
    int bottomOfRows = 0;
    for (int row = 0; row < rows; ++row) {
        const QRect rowRect = list.visualRect(list.model()->index(row, 0));
        // Rows scrolled out of the viewport have no pixels to check.
        if (rowRect.bottom() < 0 || rowRect.top() >= image.height())
            continue;
        const QColor expected = row % 2 == 0 ? EvenBlue : OddGreen;
        QCOMPARE(ColourRightOfColumns(image, rowRect.center().y()), expected);
        bottomOfRows = rowRect.bottom() + 1;
    }
    // Unless scrolled to the end, more than 4 pixels of empty area must remain below the rows, or
    // the loop below would test nothing; with no rows, bottomOfRows stays 0.
    QVERIFY(bottomOfRows < image.height() - 4 || scrollTo >= 0);
    // Below the last row, between grid lines: the odd-row colour, not the window colour.
    for (int y = bottomOfRows + 3; y < image.height(); y += 7) {
        const QColor colour = ColourRightOfColumns(image, y);
        if (colour != OddGreen) {
            // Only a grid line may differ, and a grid line is one pixel high.
            QCOMPARE(ColourRightOfColumns(image, y + 1), OddGreen);
        }
    }
}

void CustomListCtrlTest::drivesPercentageColumnIsPainted()
{
    CEmptyDrivesListCtrl list;
    list.SetRowColours(EvenBlue, OddGreen);
    list.setModel(MakeModel(2, 7, &list, {5, 50}));
    list.header()->setStretchLastSection(false);
    for (int column = 0; column < 7; ++column)
        list.header()->resizeSection(column, 40);
    list.resize(400, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The style tints the current row while the list has focus.
    list.selectionModel()->clearCurrentIndex();

    const QImage image = list.viewport()->grab().toImage();
    const int percentageColumn = CEmptyDrivesListCtrl::PercentageColumn;
    // Each column is 40 pixels wide, so +20 is the middle of the percentage column.
    const int x = list.columnViewportPosition(percentageColumn) + 20;
    const QRect first = list.visualRect(list.model()->index(0, 0));
    const QRect second = list.visualRect(list.model()->index(1, 0));
    // Row 0 (5) takes the 1 to 9 colour and row 1 (50) the 35 to 80 colour.
    QCOMPARE(image.pixelColor(x, first.center().y()), QColor(254, 240, 245));
    QCOMPARE(image.pixelColor(x, second.center().y()), QColor(230, 251, 236));
    // The neighbouring column keeps the stripe.
    QCOMPARE(image.pixelColor(x - 40, second.center().y()), OddGreen);
}

QTEST_MAIN(CustomListCtrlTest)
#include "CustomListCtrlTest.moc"
