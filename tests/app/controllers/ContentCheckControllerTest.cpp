/*
 * Tests the content check controller over a small scanned tree. A comparison of the selected group
 * or of all groups runs on a worker and reports how many files it took on. A second start while
 * one is running gets zero, and the verdicts stay in the shared cache. An empty name, an unknown
 * group, or a group with only its original left starts nothing and caches nothing.
 */
#include "tests/core/deletion/DeletionFixture.h"

#include "controllers/ContentCheckController.h"

#include <QSignalSpy>
#include <QTest>

using deletion_test::ScannedTree;

namespace
{

// photo.jpg: a/ (original), b/ the same bytes, c/ other bytes of the same size; view.jpg: a/ and b/, the same.
void MakeTree(ScannedTree& t)
{
    t.AddFile("a", "photo.jpg", "jpeg-1");
    t.AddFile("b", "photo.jpg", "jpeg-1");
    t.AddFile("c", "photo.jpg", "jpeg-2");
    t.AddFile("a", "view.jpg", "view");
    t.AddFile("b", "view.jpg", "view");
    t.FinishScan();
}

} // namespace

Q_DECLARE_METATYPE(ContentCheckScope)

class ContentCheckControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void comparesOnAWorkerAndKeepsTheVerdicts_data()
    {
        QTest::addColumn<ContentCheckScope>("scope");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("identical");
        // Selected group compares b and c of photo.jpg against a: 2 files, b identical. All groups
        // also compares b of view.jpg: 3 files, 2 identical. In both rows only c differs.
        QTest::newRow("selected group") << ContentCheckScope::SelectedGroup << 2 << 1;
        QTest::newRow("all groups") << ContentCheckScope::AllGroups << 3 << 2;
    }
    void comparesOnAWorkerAndKeepsTheVerdicts()
    {
        QFETCH(ContentCheckScope, scope);
        QFETCH(int, files);
        QFETCH(int, identical);
        ScannedTree t;
        MakeTree(t);
        ContentVerdictCache cache;
        ContentCheckController controller(t.index, cache);
        controller.SetProgressDelay(0);
        QSignalSpy finished(&controller, &ContentCheckController::Finished);

        // The return value counts the files queued for comparison, not groups.
        QCOMPARE(controller.Compare(scope, "photo.jpg"), static_cast<std::size_t>(files));
        // A second run waits for the first.
        QCOMPARE(controller.Compare(scope, "photo.jpg"), std::size_t(0));
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(!controller.Running());

        const ContentCheckCounts& counts = controller.lastCounts();
        QCOMPARE(counts.identical, static_cast<std::size_t>(identical));
        QCOMPARE(counts.differs, std::size_t(1));
        QCOMPARE(counts.unreadable, std::size_t(0));
        const std::string original = t.PathOf("a", "photo.jpg");
        QCOMPARE(cache.StateFor(original, t.PathOf("b", "photo.jpg")), ContentState::Identical);
        QCOMPARE(cache.StateFor(original, t.PathOf("c", "photo.jpg")), ContentState::Differs);
        // The view.jpg pair reaches Identical in the cache only when every group was compared.
        const bool viewCompared = scope == ContentCheckScope::AllGroups;
        QCOMPARE(cache.StateFor(t.PathOf("a", "view.jpg"), t.PathOf("b", "view.jpg")) == ContentState::Identical,
                 viewCompared);
    }

    // Nothing to compare: no selected group, an unknown one, or a group whose duplicates are all deleted.
    void nothingToCompareStartsNothing()
    {
        ScannedTree t;
        MakeTree(t);
        // The member flag and the group's deleted count are both set, leaving view.jpg with only
        // its original to compare.
        t.Group("view.jpg").members[1].SetDeleted(true);
        t.Group("view.jpg").deletedCount = 1;
        ContentVerdictCache cache;
        ContentCheckController controller(t.index, cache);
        for (const char* name : {"", "unknown.jpg", "view.jpg"}) {
            QCOMPARE(controller.Compare(ContentCheckScope::SelectedGroup, name), std::size_t(0));
            QVERIFY(!controller.Running());
        }
        // An empty cache shows that none of the three calls started a run, even briefly.
        QCOMPARE(cache.size(), std::size_t(0));
    }
};

QTEST_GUILESS_MAIN(ContentCheckControllerTest)
#include "ContentCheckControllerTest.moc"
