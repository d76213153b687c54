/*
 * Exercises ResultListModel, a flat list showing either one row per file category or one row per
 * duplicate group within a category. The helpers build a ScanIndex as a scan would, and AddCopies
 * puts each copy in a folder of its own, so copies of one name form one group. The tests check how
 * FillCategories names the index's category table, and that ShowCategoryTotals and
 * ShowCategoryGroups refill the list in a single reset. They also check how badges, warnings and
 * spoken text follow checked counts, that single-row updates signal just that row, and that icons
 * come from a source the view installs.
 */
#include "models/ResultListModel.h"
#include "report/CategorySummary.h"
#include "scan/CategoryTable.h"
#include "scan/GroupIndex.h"

#include <QSignalSpy>
#include <QTest>

#include <string>

namespace
{

// A fresh index with the category names a scan starts from.
void ResetIndex(ScanIndex& index)
{
    ClearIndex(index);
    AssignCategoryNames(index.categories);
}

// Enters `copies` files of that name and size into the index, each in a folder of its own, as a scan would.
int AddCopies(ScanIndex& index, const std::string& name, std::uint64_t size, int copies)
{
    // ExtensionOf takes the name's extension, so every ".mp3" name lands in the same category.
    const int category = ClassifyExtension(index.categories, ExtensionOf(name));
    platform::CalendarTime created;
    created.year = 2020;
    created.month = 1;
    created.day = 1;
    for (int i = 0; i < copies; ++i) {
        const std::int32_t folder = index.folders.RegisterFolder("/data/" + std::to_string(i) + "/");
        // The category's file count is raised by the helper itself, beside the file entered into
        // the index.
        ++index.categories[category].fileCount;
        AddFileToIndex(index, name, folder, category, size, created, 0, 0);
    }
    // Returns the category index so a test can ask for that category's groups.
    return category;
}

QString Text(const ResultListModel& model, int row, int role = Qt::DisplayRole)
{
    return model.index(row).data(role).toString();
}

} // namespace

class ResultListModelTest : public QObject
{
    Q_OBJECT

private slots:
    void categoriesAreNamedInTheIndex();
    void categoryTotals_data();
    void categoryTotals();
    void groupRowsComeFromTheIndex();
    void groupRowsAreRefilledAfterANewScan();
    void badges_data();
    void badges();
    void oneRowChangedRepaintsThatRowOnly();
    void iconsComeFromTheViewSide();
};

void ResultListModelTest::categoriesAreNamedInTheIndex()
{
    ScanIndex index;
    // The table is only cleared, with no names assigned, so the names read afterwards were written
    // by FillCategories.
    ClearIndex(index);
    ResultListModel model;
    model.SetIndex(index);
    model.FillCategories();
    // One row per used category, each keyed by its table index.
    QCOMPARE(model.rowCount(), UsedCategoryCount);
    for (int row = 0; row < UsedCategoryCount; ++row)
        QCOMPARE(model.index(row).data(int(ResultListModel::Role::Key)).toInt(), row);
    QCOMPARE(Text(model, 3), QStringLiteral("Music"));
    // RowText joins its lines with "\n"; for Music the expected text has four lines, the middle
    // two a single space.
    QCOMPARE(Text(model, 3, int(ResultListModel::Role::RowText)), QStringLiteral("Music\n \n \n1"));
    // The table the scan classifies into learns the names and icon extensions shown.
    QCOMPARE(index.categories[3].name, std::string("Music"));
    QCOMPARE(index.categories[11].iconExtension, std::string(".xxx"));
}

void ResultListModelTest::categoryTotals_data()
{
    QTest::addColumn<QList<int>>("duplicateCounts"); // per category 0..11
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("keys");
    // With no duplicates anywhere, ShowCategoryTotals returns false and the list holds one message
    // row. Its key is -1, so it cannot be taken for a category.
    QTest::newRow("nothing found") << QList<int>(12, 0) << false
                                   << QStringList{QStringLiteral("No Duplicate Files Found!")} << QList<int>{-1};
    QList<int> two(12, 0);
    // Categories 2 and 5 get 1 and 4 duplicates of 8 bytes each, shown as "8 B". Categories
    // without duplicates are left out, and the rest keep table order.
    two[2] = 1;
    two[5] = 4;
    QTest::newRow("two categories, in table order")
        << two << true
        << QStringList{QStringLiteral("Graphics, Duplicates: 1, Duplicates Size: 8 B"),
                       QStringLiteral("Programming, Duplicates: 4, Duplicates Size: 8 B")}
        << QList<int>{2, 5};
}

void ResultListModelTest::categoryTotals()
{
    QFETCH(QList<int>, duplicateCounts);
    QFETCH(bool, found);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, keys);
    ScanIndex index;
    ResetIndex(index);
    for (int i = 0; i < duplicateCounts.size(); ++i) {
        index.categories[i].duplicateCount = duplicateCounts[i];
        // A size is set only where there are duplicates, so an empty category also has zero size.
        index.categories[i].duplicateSize = duplicateCounts[i] != 0 ? 8 : 0;
    }
    ResultListModel model;
    model.SetIndex(index);
    model.FillCategories();
    // The spy is attached after FillCategories, so the one reset it counts comes from
    // ShowCategoryTotals.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QCOMPARE(model.ShowCategoryTotals(), found);
    // One reset, not a row at a time.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        QCOMPARE(Text(model, row), rows[row]);
        QCOMPARE(model.index(row).data(int(ResultListModel::Role::Key)).toInt(), keys[row]);
    }
}

void ResultListModelTest::groupRowsComeFromTheIndex()
{
    ScanIndex index;
    ResetIndex(index);
    // A name that is not valid UTF-8 keeps its bytes, so its row still finds its group.
    const std::string latin1Name = std::string("caf") + char(0xE9) + ".mp3";
    // Five copies of "song.mp3" form one group. "single.mp3" has one copy and forms none, and
    // "photo.jpg" falls into another category, so the music list holds two rows.
    const int music = AddCopies(index, "song.mp3", 100, 5);
    AddCopies(index, latin1Name, 200, 2);
    AddCopies(index, "single.mp3", 300, 1);
    AddCopies(index, "photo.jpg", 50, 2);
    ResultListModel model;
    model.SetIndex(index);
    model.SetCompact(true);
    const std::optional<CategoryDuplicates> found = model.ShowCategoryGroups(music);
    QVERIFY(found.has_value());
    QCOMPARE(model.rowCount(), 2);
    const int song = model.RowOfGroup("song.mp3");
    const int cafe = model.RowOfGroup(latin1Name);
    QVERIFY(song >= 0 && cafe >= 0);
    // FileName gives back the stored bytes unchanged, while the displayed text only has to be
    // non-empty.
    QCOMPARE(model.index(cafe).data(int(ResultListModel::Role::FileName)).toByteArray(),
             QByteArray::fromStdString(latin1Name));
    QVERIFY(!Text(model, cafe).isEmpty());
    // The group text names the file and counts the copies beyond the first: five copies read "+4
    // duplicates".
    QCOMPARE(Text(model, song, int(ResultListModel::Role::RowText)), QStringLiteral("song.mp3\n+4 duplicates \n"));
    // Total is the number of members, 5 here, and Checked starts at 0.
    QCOMPARE(model.index(song).data(int(ResultListModel::Role::Total)).toInt(), 5);
    QCOMPARE(model.index(song).data(int(ResultListModel::Role::Checked)).toInt(), 0);
    // RowOfGroup returns -1 for a name with no row in the current list.
    QCOMPARE(model.RowOfGroup("single.mp3"), -1);
    QCOMPARE(model.RowOfGroup("photo.jpg"), -1);

    // A category without groups leaves the list empty; one out of range finds nothing.
    model.ShowCategoryGroups(ClassifyExtension(index.categories, ".zip"));
    QCOMPARE(model.rowCount(), 0);
    // Showing music first proves that a category outside the table, -1 or CategoryTableSize,
    // clears the old rows as well as returning no value.
    for (const int outside : {-1, CategoryTableSize}) {
        model.ShowCategoryGroups(music);
        QVERIFY(!model.ShowCategoryGroups(outside).has_value());
        QCOMPARE(model.rowCount(), 0);
    }
}

void ResultListModelTest::groupRowsAreRefilledAfterANewScan()
{
    ScanIndex index;
    ResetIndex(index);
    const int music = AddCopies(index, "old.mp3", 10, 2);
    ResultListModel model;
    model.SetIndex(index);
    model.ShowCategoryGroups(music);
    QCOMPARE(model.RowOfGroup("old.mp3"), 0);

    // The same index object is reset under the model, so ShowCategoryGroups must read the groups
    // afresh rather than reuse the old list.
    ResetIndex(index);
    AddCopies(index, "new.mp3", 10, 3);
    AddCopies(index, "other.mp3", 20, 2);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.ShowCategoryGroups(music);
    // The refill is one reset, and "old.mp3" no longer has a row.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.RowOfGroup("old.mp3"), -1);
    QVERIFY(model.RowOfGroup("new.mp3") >= 0);
}

void ResultListModelTest::badges_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("groupOriginalChecked");
    QTest::addColumn<int>("categoryOriginalsChecked");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<bool>("warning");
    // A category list shows only the checked count, a compact list shows checked/total, and with
    // nothing checked the badge is empty.
    QTest::newRow("category") << false << 3 << 9 << 0 << 0 << QStringLiteral(" Selected: 3") << false;
    QTest::newRow("compact") << true << 2 << 5 << 0 << 0 << QStringLiteral(" Selected: 2/5") << false;
    QTest::newRow("nothing checked") << true << 0 << 5 << 0 << 0 << QString() << false;
    // The warning follows the original count that belongs to the list's mode:
    // categoryOriginalsChecked for the category list and groupOriginalChecked for the compact
    // group list.
    QTest::newRow("category with a checked original") << false << 1 << 0 << 0 << 1 << QStringLiteral(" Selected: 1")
                                                      << true;
    // Each list warns for its own original only.
    QTest::newRow("category ignores a group's original") << false << 1 << 0 << 1 << 0
                                                         << QStringLiteral(" Selected: 1") << false;
    QTest::newRow("group with its original checked") << true << 1 << 2 << 1 << 0 << QStringLiteral(" Selected: 1/2")
                                                     << true;
    QTest::newRow("group ignores the category's originals") << true << 1 << 2 << 0 << 3
                                                            << QStringLiteral(" Selected: 1/2") << false;
}

void ResultListModelTest::badges()
{
    QFETCH(bool, compact);
    QFETCH(int, checked);
    QFETCH(int, total);
    QFETCH(int, groupOriginalChecked);
    QFETCH(int, categoryOriginalsChecked);
    QFETCH(QString, badge);
    QFETCH(bool, warning);
    ResultListModel model;
    model.SetCompact(compact);
    model.AppendKeyedRow(4, QStringLiteral("Movies"), QStringLiteral(".avi"), QString(), QString());
    // SetBadge returns 0 for a row it updated and -1 for a row outside the list.
    QCOMPARE(model.SetBadge(0, checked, total, groupOriginalChecked, categoryOriginalsChecked), 0);
    const QModelIndex row = model.index(0);
    QCOMPARE(row.data(int(ResultListModel::Role::BadgeText)).toString(), badge);
    QCOMPARE(row.data(int(ResultListModel::Role::Warning)).toBool(), warning);
    QCOMPARE(row.data(int(ResultListModel::Role::Key)).toInt(), 4);
    // A screen reader hears the badge with the row; the drawn text does not repeat it.
    const QString spoken = row.data(Qt::AccessibleTextRole).toString();
    QCOMPARE(spoken.contains(QStringLiteral("Selected")), checked > 0);
    QVERIFY(!row.data(Qt::DisplayRole).toString().contains(QStringLiteral("Selected")));

    // ResetBadges clears the badge text but leaves the row's key in place.
    model.ResetBadges();
    QCOMPARE(row.data(int(ResultListModel::Role::BadgeText)).toString(), QString());
    QCOMPARE(row.data(int(ResultListModel::Role::Key)).toInt(), 4);
}

void ResultListModelTest::oneRowChangedRepaintsThatRowOnly()
{
    ResultListModel model;
    for (int key = 0; key < 4; ++key)
        model.AppendKeyedRow(key, QStringLiteral("Row %1").arg(key), QStringLiteral(".txt"), QString(), QString());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Two single-row updates, on rows 2 and 1. Each must emit one dataChanged whose two corners
    // are the same index.
    QCOMPARE(model.SetBadge(2, 1, 0, 0, 0), 0);
    FileCategory entry;
    entry.name = "Web";
    entry.duplicateCount = 1234;
    entry.duplicateSize = 2048;
    // UpdateCategoryRow rewrites row 1 from the category entry. 1234 duplicates print with a group
    // separator, and 2048 bytes print as "2.00 KB".
    QCOMPARE(model.UpdateCategoryRow(1, entry, 3), 0);
    QCOMPARE(changed.count(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto topLeft = changed[i][0].value<QModelIndex>();
        const auto bottomRight = changed[i][1].value<QModelIndex>();
        QCOMPARE(topLeft, bottomRight);
        QCOMPARE(topLeft.row(), i == 0 ? 2 : 1);
    }
    QCOMPARE(Text(model, 1), QStringLiteral("Web, Duplicates: 1,234, Duplicates Size: 2.00 KB"));

    // No row, no signal.
    QCOMPARE(model.SetBadge(4, 1, 0, 0, 0), -1);
    // Row 4 is one past the four rows, -1 lies before them and 9 lies far outside. Each call
    // returns -1 and leaves the spy at two signals.
    QCOMPARE(model.SetKey(-1, 0), -1);
    QCOMPARE(model.UpdateGroupRow(9, QString(), 0, 0, 0, 0), -1);
    QCOMPARE(changed.count(), 2);
}

void ResultListModelTest::iconsComeFromTheViewSide()
{
    ResultListModel model;
    model.AppendKeyedRow(0, QStringLiteral("Archives"), QStringLiteral(".zip"), QString(), QString());
    // MakeFileRow builds a group row from the raw file name, appended here without a key.
    model.AppendRow(ResultListModel::MakeFileRow("notes.txt", QStringLiteral("+1 duplicate"), QString(), QString(),
                                                 0, 2, 0, 0));
    // Without a source there is no icon, and nothing breaks.
    QVERIFY(!model.index(0).data(Qt::DecorationRole).isValid());
    QStringList asked;
    // The source maps a file name to the decoration value. Returning the name in upper case makes
    // each request visible in the result.
    model.SetDecorationSource([&asked](const QString& key) {
        asked << key;
        return QVariant(key.toUpper());
    });
    // An extension alone stands for a file bearing it.
    QCOMPARE(model.index(0).data(Qt::DecorationRole).toString(), QStringLiteral("FILE.ZIP"));
    QCOMPARE(model.index(1).data(Qt::DecorationRole).toString(), QStringLiteral("NOTES.TXT"));
    // A category row asks for "file" plus its extension, and a file row asks for its own name; two
    // reads make exactly two requests.
    QCOMPARE(asked, (QStringList{QStringLiteral("file.zip"), QStringLiteral("notes.txt")}));
}

QTEST_GUILESS_MAIN(ResultListModelTest)
#include "ResultListModelTest.moc"
