/*
 * Exercises MemberListModel, a two-level tree that lists one duplicate group's members under an
 * "Original" header and a "Duplicates" header. Each test builds a ScanIndex holding one group
 * "a.txt" of four copies through FillIndex and hands rows made by Row to SetRows. It then checks
 * what a view reads: column texts, custom roles, and check boxes whose state lives in the index
 * rather than in the rows. It also checks the dataChanged and modelReset signals the model emits.
 * setData and WriteCheck are both checked to update the member's mark together with the group and
 * category counters.
 */
#include "models/MemberListModel.h"
#include "scan/CategoryTable.h"
#include "scan/GroupIndex.h"

#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// One group "a.txt" of four members in the index.
void FillIndex(ScanIndex& index)
{
    // Clearing first gives each test the same empty index, and the category names are assigned
    // before any file is classified.
    ClearIndex(index);
    AssignCategoryNames(index.categories);
    platform::CalendarTime created;
    created.year = 2021;
    created.month = 1;
    created.day = 1;
    for (int i = 0; i < 4; ++i) {
        // Each copy gets its own folder "/m/<i>/", so Row(i) below can describe copy i with the
        // matching folder text.
        const std::int32_t folder = index.folders.RegisterFolder("/m/" + std::to_string(i) + "/");
        AddFileToIndex(index, "a.txt", folder, ClassifyExtension(index.categories, ".txt"), 7, created, 0, 0);
    }
}

// Builds a listing row for the member at `position`. Its folder text matches the folder FillIndex
// registered for that copy, and its size of 7 matches the size entered into the index.
MemberListModel::MemberRow Row(std::int32_t position, bool exists = true)
{
    MemberListModel::MemberRow row;
    row.position = position;
    row.folder = "/m/" + std::to_string(position) + "/";
    row.exists = exists;
    row.size = 7;
    return row;
}

} // namespace

class MemberListModelTest : public QObject
{
    Q_OBJECT

private slots:
    void rowGroupsAndTexts_data();
    void rowGroupsAndTexts();
    void checkBoxesReadTheIndex();
    void setDataReportsAndRepaintsOneRow();
    void writeCheckKeepsTheCounters_data();
    void writeCheckKeepsTheCounters();
    void writeCheckRepaintsOnlyTheListedGroup();
    void newListingResets();
};

void MemberListModelTest::rowGroupsAndTexts_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("isLink");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("description");
    // Each case changes only the existence, link and changed flags of the second duplicate. A
    // missing file shows its reason as the description, a link reads "Link", a changed file reads
    // "Changed since the scan", and any other reads "Duplicate".
    QTest::newRow("duplicate") << true << false << false << QStringLiteral("File exists") << QStringLiteral("Duplicate");
    QTest::newRow("link") << true << true << false << QStringLiteral("File exists") << QStringLiteral("Link");
    QTest::newRow("changed") << true << false << true << QStringLiteral("File exists")
                             << QStringLiteral("Changed since the scan");
    QTest::newRow("gone") << false << false << false << QStringLiteral("Unable to locate file!")
                          << QStringLiteral("No such file or directory");
}

void MemberListModelTest::rowGroupsAndTexts()
{
    QFETCH(bool, exists);
    QFETCH(bool, isLink);
    QFETCH(bool, changed);
    QFETCH(QString, state);
    QFETCH(QString, description);
    ScanIndex index;
    FillIndex(index);
    MemberListModel model;
    model.SetIndex(index);
    MemberListModel::MemberRow duplicate = Row(2, exists);
    duplicate.isLink = isLink;
    duplicate.changed = changed;
    duplicate.reason = QStringLiteral("No such file or directory");
    // The top level holds only the two headers. The one original goes under the first and both
    // duplicates under the second, which is why rowCount is 2 at the top and 1 and 2 beneath.
    model.SetRows("a.txt", {Row(0)}, {Row(1), duplicate});

    QCOMPARE(model.rowCount(), 2);
    const QModelIndex originals = model.RowGroupIndex(MemberListModel::RowGroup::Original);
    const QModelIndex duplicates = model.RowGroupIndex(MemberListModel::RowGroup::Duplicates);
    QCOMPARE(originals.data().toString(), QStringLiteral("Original"));
    QCOMPARE(duplicates.data().toString(), QStringLiteral("Duplicates"));
    QCOMPARE(model.rowCount(originals), 1);
    QCOMPARE(model.rowCount(duplicates), 2);
    // The original's own row also shows "Original" in its Description column, not only its header.
    QCOMPARE(model.index(0, MemberListModel::Description, originals).data().toString(), QStringLiteral("Original"));

    const QModelIndex row = model.index(1, 0, duplicates);
    QCOMPARE(row.siblingAtColumn(MemberListModel::FileName).data().toString(), QStringLiteral("a.txt"));
    QCOMPARE(row.siblingAtColumn(MemberListModel::Path).data().toString(), QStringLiteral("/m/2/"));
    // A file that no longer exists shows "N/A" instead of its size.
    QCOMPARE(row.siblingAtColumn(MemberListModel::Size).data().toString(), exists ? QStringLiteral("7") : "N/A");
    QCOMPARE(row.siblingAtColumn(MemberListModel::State).data().toString(), state);
    QCOMPARE(row.siblingAtColumn(MemberListModel::Description).data().toString(), description);
    // FullPath joins folder and file name as raw bytes. MemberPosition gives the member's place in
    // the group, not its row under the header: row 1 here, position 2.
    QCOMPARE(row.data(int(MemberListModel::Role::FullPath)).toByteArray(), QByteArray("/m/2/a.txt"));
    QCOMPARE(row.data(int(MemberListModel::Role::MemberPosition)).toInt(), 2);
}

void MemberListModelTest::checkBoxesReadTheIndex()
{
    ScanIndex index;
    FillIndex(index);
    MemberListModel model;
    // SetRows runs before SetIndex, so the rows exist while the model has no index to read marks
    // from.
    model.SetRows("a.txt", {Row(0)}, {Row(1), Row(2)});
    const QModelIndex duplicates = model.RowGroupIndex(MemberListModel::RowGroup::Duplicates);
    const QModelIndex second = model.index(1, MemberListModel::Number, duplicates);
    // The mark is set in the index after the rows were listed, and the model shows it once it gets
    // the index, without new rows.
    index.groups.Find("a.txt")->members[2].SetChecked(true);
    // Without an index every box reads unchecked.
    QCOMPARE(second.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    model.SetIndex(index);
    QCOMPARE(second.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.index(0, MemberListModel::Number, duplicates).data(Qt::CheckStateRole).toInt(),
             int(Qt::Unchecked));
    // Only the Number column carries a check box; other columns give no check state at all, not
    // Unchecked.
    QVERIFY(model.flags(second).testFlag(Qt::ItemIsUserCheckable));
    QVERIFY(!model.flags(second.siblingAtColumn(MemberListModel::Path)).testFlag(Qt::ItemIsUserCheckable));
    QVERIFY(!second.siblingAtColumn(MemberListModel::Path).data(Qt::CheckStateRole).isValid());
}

void MemberListModelTest::setDataReportsAndRepaintsOneRow()
{
    ScanIndex index;
    FillIndex(index);
    MemberListModel model;
    model.SetIndex(index);
    model.SetRows("a.txt", {Row(0)}, {Row(1), Row(2), Row(3)});
    std::vector<std::pair<std::int32_t, bool>> reports;
    // checkChanged receives the member position, 3 for the third duplicate row, not the row number
    // 2.
    model.checkChanged = [&](std::int32_t position, bool checked) { reports.emplace_back(position, checked); };
    const DuplicateGroup& group = *index.groups.Find("a.txt");
    const FileCategory& category = index.categories[group.category];
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex duplicates = model.RowGroupIndex(MemberListModel::RowGroup::Duplicates);
    const QModelIndex third = model.index(2, MemberListModel::Number, duplicates);
    QVERIFY(model.setData(third, Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(reports, (std::vector<std::pair<std::int32_t, bool>>{{3, true}}));
    // The mark and the counters the badges read are in the index.
    QVERIFY(group.members[3].IsChecked());
    QCOMPARE(group.checkedCount, 1);
    QCOMPARE(category.checkedCount, 1);
    QCOMPARE(third.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A single dataChanged covering just that row, under the duplicates header, is what repaints
    // the box.
    QCOMPARE(changed.count(), 1);
    const auto topLeft = changed[0][0].value<QModelIndex>();
    const auto bottomRight = changed[0][1].value<QModelIndex>();
    QCOMPARE(topLeft.row(), 2);
    QCOMPARE(bottomRight.row(), 2);
    QCOMPARE(topLeft.parent(), duplicates);

    // The same state again, another role or another column: nothing happens.
    QVERIFY(!model.setData(third, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!model.setData(third, Qt::Unchecked, Qt::EditRole));
    QVERIFY(!model.setData(third.siblingAtColumn(MemberListModel::Path), Qt::Unchecked, Qt::CheckStateRole));
    // A header is not a member, so it takes no check state either.
    QVERIFY(!model.setData(duplicates, Qt::Checked, Qt::CheckStateRole));
    // None of the refused calls reached the callback, emitted a signal or touched the counters.
    QCOMPARE(reports.size(), std::size_t(1));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(group.checkedCount, 1);

    // Unchecking brings both counters back to 0 and emits a second dataChanged.
    QVERIFY(model.setData(third, Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!group.members[3].IsChecked());
    QCOMPARE(group.checkedCount, 0);
    QCOMPARE(category.checkedCount, 0);
    QCOMPARE(changed.count(), 2);
}

void MemberListModelTest::writeCheckKeepsTheCounters_data()
{
    QTest::addColumn<QList<int>>("checks"); // position + 1 to check, -(position + 1) to uncheck
    QTest::addColumn<QList<bool>>("written");
    QTest::addColumn<int>("groupChecked");
    QTest::addColumn<int>("originalChecked");
    QTest::addColumn<int>("categoryOriginals");
    // Unlike setData, WriteCheck reports true even when the member is already checked, yet the
    // counters rise only once.
    QTest::newRow("twice counts once") << QList<int>{2, 2} << QList<bool>{true, true} << 1 << 0 << 0;
    // With originalIndex 0, checking position 0 counts as the group's checked original and as one
    // of the category's checked originals. Checking position 2 adds only to the checked count.
    QTest::newRow("the original") << QList<int>{1, 3} << QList<bool>{true, true} << 2 << 1 << 1;
    QTest::newRow("original checked then unchecked") << QList<int>{1, 2, -1} << QList<bool>{true, true, true} << 1
                                                     << 0 << 0;
    // Unchecking a member that is not checked returns false. Positions 4 and -1 lie outside the
    // four members and are refused.
    QTest::newRow("nothing to uncheck") << QList<int>{-2} << QList<bool>{false} << 0 << 0 << 0;
    QTest::newRow("outside the group") << QList<int>{5, 0} << QList<bool>{false, false} << 0 << 0 << 0;
}

void MemberListModelTest::writeCheckKeepsTheCounters()
{
    QFETCH(QList<int>, checks);
    QFETCH(QList<bool>, written);
    QFETCH(int, groupChecked);
    QFETCH(int, originalChecked);
    QFETCH(int, categoryOriginals);
    ScanIndex index;
    FillIndex(index);
    DuplicateGroup& group = *index.groups.Find("a.txt");
    // Marking member 0 as the original is what makes a check on it feed originalChecked and
    // checkedOriginals.
    group.originalIndex = 0;
    MemberListModel model;
    model.SetIndex(index);
    for (int i = 0; i < checks.size(); ++i) {
        // Decodes the sign convention of the data column: 3 checks position 2, and -1 unchecks
        // position 0.
        const int position = std::abs(checks[i]) - 1;
        QCOMPARE(model.WriteCheck("a.txt", position, checks[i] > 0), written[i]);
    }
    QCOMPARE(group.checkedCount, groupChecked);
    QCOMPARE(group.originalChecked, originalChecked);
    // The category counter equals the group counter because "a.txt" is the only group in that
    // category here.
    QCOMPARE(index.categories[group.category].checkedCount, groupChecked);
    QCOMPARE(index.categories[group.category].checkedOriginals, categoryOriginals);
    QVERIFY(!model.WriteCheck("no such group", 1, true));
}

void MemberListModelTest::writeCheckRepaintsOnlyTheListedGroup()
{
    ScanIndex index;
    FillIndex(index);
    platform::CalendarTime created;
    created.year = 2021;
    created.month = 1;
    created.day = 1;
    // Adds a second group "b.txt" of two copies in other folders, classified into the same
    // category as "a.txt".
    for (int i = 0; i < 2; ++i)
        AddFileToIndex(index, "b.txt", index.folders.RegisterFolder("/n/" + std::to_string(i) + "/"),
                       ClassifyExtension(index.categories, ".txt"), 9, created, 0, 0);
    MemberListModel model;
    model.SetIndex(index);
    model.SetRows("a.txt", {Row(0)}, {Row(1), Row(2)});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // A write into a group the model is not listing changes the index but repaints nothing.
    QVERIFY(model.WriteCheck("b.txt", 1, true));
    QCOMPARE(changed.count(), 0);
    QVERIFY(model.WriteCheck("a.txt", 2, true));
    QCOMPARE(changed.count(), 1);
    // Position 2 of "a.txt" is listed as the second duplicate, so the repaint lands on row 1.
    QCOMPARE(changed[0][0].value<QModelIndex>().row(), 1);
}

void MemberListModelTest::newListingResets()
{
    ScanIndex index;
    FillIndex(index);
    MemberListModel model;
    model.SetIndex(index);
    model.SetRows("a.txt", {Row(0)}, {Row(1)});
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // A listing without the original's row shows the duplicates alone.
    model.SetRows("a.txt", {}, {Row(1), Row(2), Row(3)});
    // Replacing the listing is one reset. With no original, the Original header disappears and the
    // top level holds only the duplicates header.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(!model.RowGroupIndex(MemberListModel::RowGroup::Original).isValid());
    // memberRowCount counts the member rows below the headers, 3 here, while rowCount() counts
    // headers.
    QCOMPARE(model.memberRowCount(), 3);
    // Clear is a second reset and leaves neither headers nor members.
    model.Clear();
    QCOMPARE(resets.count(), 2);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.memberRowCount(), 0);
}

QTEST_GUILESS_MAIN(MemberListModelTest)
#include "MemberListModelTest.moc"
