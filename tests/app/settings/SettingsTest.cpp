#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "tests/app/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <functional>

namespace
{

// One typed getter and the setter that goes with it, reached by a name the tables can carry.
struct TypedKey
{
    QString key; // the name in group "Workspace"
    std::function<QVariant()> read;
    std::function<void(const QVariant&)> write;
};

TypedKey Flag(const QString& key, bool (*read)(), void (*write)(bool))
{
    return {key, [read] { return QVariant(read()); }, [write](const QVariant& value) { write(value.toBool()); }};
}

TypedKey Number(const QString& key, int (*read)(), void (*write)(int))
{
    return {key, [read] { return QVariant(read()); }, [write](const QVariant& value) { write(value.toInt()); }};
}

TypedKey Colour(const QString& key, std::uint32_t (*read)(), void (*write)(std::uint32_t))
{
    return {key, [read] { return QVariant(static_cast<uint>(read())); },
            [write](const QVariant& value) { write(value.toUInt()); }};
}

TypedKey Text(const QString& key, QString (*read)(), void (*write)(const QString&))
{
    return {key, [read] { return QVariant(read()); }, [write](const QVariant& value) { write(value.toString()); }};
}

TypedKey Question(Settings::Question question)
{
    return {Settings::KeyOf(question), [question] { return QVariant(Settings::DoNotAsk(question)); },
            [question](const QVariant& value) { Settings::SetDoNotAsk(question, value.toBool()); }};
}

const QMap<QString, TypedKey>& TypedKeys()
{
    static const QMap<QString, TypedKey> keys{
        {"ApplicationLook", Number("ApplicationLook", &Settings::ApplicationLook, &Settings::SetApplicationLook)},
        {"CategoryCurrentSel",
         Number("CategoryCurrentSel", &Settings::CategoryCurrentSel, &Settings::SetCategoryCurrentSel)},
        {"OpenScanSheetAtStartup", Flag("ShowFoldersAndDrivesDlgOnStartup", &Settings::OpenScanSheetAtStartup,
                                        &Settings::SetShowFoldersAndDrivesDlgOnStartup)},
        {"ScanSheetAtStartupBoxChecked", Flag("ShowFoldersAndDrivesDlgOnStartup",
                                              &Settings::ScanSheetAtStartupBoxChecked,
                                              &Settings::SetShowFoldersAndDrivesDlgOnStartup)},
        {"OutlookAnimation", Flag("OutlookAnimation", &Settings::OutlookAnimation, &Settings::SetOutlookAnimation)},
        {"ShowProductTour", Flag("ShowProductTour", &Settings::ShowProductTour, &Settings::SetShowProductTour)},
        {"GradientStartColour",
         Colour("GRADIENT_START_COLOR", &Settings::GradientStartColour, &Settings::SetGradientStartColour)},
        {"GradientEndColour", Colour("GRADIENT_END_COLOR", &Settings::GradientEndColour, &Settings::SetGradientEndColour)},
        {"GradientTitleTextColour", Colour("GRADIENT_TITLE_TEXT_COLOR", &Settings::GradientTitleTextColour,
                                           &Settings::SetGradientTitleTextColour)},
        {"GradientSubtitleTextColour", Colour("GRADIENT_SUBTITLE_TEXT_COLOR", &Settings::GradientSubtitleTextColour,
                                              &Settings::SetGradientSubtitleTextColour)},
        {"DoNotAsk DeleteSelected", Question(Settings::Question::DeleteSelected)},
        {"DoNotAsk DeleteAllSelected", Question(Settings::Question::DeleteAllSelected)},
        {"DoNotAsk DeleteAll", Question(Settings::Question::DeleteAll)},
        {"DoNotAsk RestartScan", Question(Settings::Question::RestartScan)},
        {"DeleteOnlyIdenticalCopies", Flag("DeleteOnlyIdenticalCopies", &Settings::DeleteOnlyIdenticalCopies,
                                           &Settings::SetDeleteOnlyIdenticalCopies)},
        {"MoveToTrash", Flag("MoveToTrash", &Settings::MoveToTrash, &Settings::SetMoveToTrash)},
        {"ExcludedFolderPatterns", Text("ExcludedFolderPatterns", &Settings::ExcludedFolderPatterns,
                                        &Settings::SetExcludedFolderPatterns)},
        {"MinimumFileSize", Number("MinimumFileSize", &Settings::MinimumFileSize, &Settings::SetMinimumFileSize)},
        {"FoldersInFlight", Number("FoldersInFlight", &Settings::FoldersInFlight, &Settings::SetFoldersInFlight)},
        {"LastUsedProject", Text("LastUsedProject", &Settings::LastUsedProject, &Settings::SetLastUsedProject)},
        // The group's unnamed value; QSettings keeps it under "Default".
        {"ProjectFolder", Text("Default", &Settings::ProjectFolder, &Settings::SetProjectFolder)},
    };
    return keys;
}

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readSetting_data();
    void readSetting();
    void writeSettingReachesTheFileAtOnce();
    void writeSettingOverwritesAndReportsInOrder();
    void readStringSetting_data();
    void readStringSetting();
    void windowPlacementRoundTrip();
    void typedKeyRead_data();
    void typedKeyRead();
    void typedKeyRoundTrip_data();
    void typedKeyRoundTrip();
    void everyTypedKeyIsInTheTables();
    void mainFrameLayoutKeepsItsKeys();
    void recentFiles_data();
    void recentFiles();
    void storeFolderHoldsTheStore();
};

void SettingsTest::init()
{
    ClearSettingsStore();
}

void SettingsTest::cleanup()
{
    SetSettingWriteObserver({});
}

void SettingsTest::readSetting_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<int>("expected");

    QTest::newRow("absent reads the default") << QVariant() << 215 << 215;
    QTest::newRow("absent, other default") << QVariant() << -1 << -1;
    QTest::newRow("zero") << QVariant(0) << 1 << 0;
    QTest::newRow("one") << QVariant(1) << 0 << 1;
    QTest::newRow("negative") << QVariant(-1) << 0 << -1;
    QTest::newRow("colour value") << QVariant(0xEEC49C) << 0 << 0xEEC49C;
    QTest::newRow("largest 32-bit") << QVariant(QStringLiteral("2147483647")) << 0 << 2147483647;
    QTest::newRow("smallest 32-bit") << QVariant(QStringLiteral("-2147483648")) << 0 << int(-2147483647 - 1);
    QTest::newRow("beyond 32 bits") << QVariant(QStringLiteral("2147483648")) << 7 << 7;
    QTest::newRow("text") << QVariant(QStringLiteral("yes")) << 7 << 7;
    QTest::newRow("number with trailing text") << QVariant(QStringLiteral("12abc")) << 7 << 7;
    QTest::newRow("empty text") << QVariant(QString()) << 7 << 7;
    QTest::newRow("fraction") << QVariant(QStringLiteral("1.5")) << 7 << 7;
}

void SettingsTest::readSetting()
{
    QFETCH(QVariant, stored);
    QFETCH(int, defaultValue);
    QFETCH(int, expected);

    if (stored.isValid())
        StoreRawSetting(QStringLiteral("RestartScan"), stored);
    QCOMPARE(ReadSetting(QStringLiteral("RestartScan"), defaultValue), expected);
    // The same value under another group is not the setting.
    QCOMPARE(ReadSetting(QStringLiteral("ShowProductTour"), defaultValue), defaultValue);
}

void SettingsTest::writeSettingReachesTheFileAtOnce()
{
    WriteSetting(QStringLiteral("DoNotShowAgain_DeleteSelected"), 1);

    // Read the file itself, not the in-process cache: a crash right now must not lose the value.
    const QString fileName = RawSettingsStore().fileName();
    QFile file(fileName);
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(fileName));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(QStringLiteral("[Workspace]")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("DoNotShowAgain_DeleteSelected=1")), qPrintable(text));
}

void SettingsTest::writeSettingOverwritesAndReportsInOrder()
{
    QStringList writes;
    SetSettingWriteObserver(
        [&writes](const QString& name, int value) { writes << name + QLatin1Char('=') + QString::number(value); });

    WriteSetting(QStringLiteral("ApplicationLook"), 209);
    WriteSetting(QStringLiteral("CategoryCurrentSel"), -1);
    WriteSetting(QStringLiteral("ApplicationLook"), 217);

    QCOMPARE(ReadSetting(QStringLiteral("ApplicationLook"), 215), 217);
    QCOMPARE(ReadSetting(QStringLiteral("CategoryCurrentSel"), 0), -1);
    const QStringList expected{
        QStringLiteral("ApplicationLook=209"),
        QStringLiteral("CategoryCurrentSel=-1"),
        QStringLiteral("ApplicationLook=217"),
    };
    QCOMPARE(writes, expected);
}

void SettingsTest::readStringSetting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("absent") << QStringLiteral("LastUsedProject") << QVariant() << QStringLiteral("Untitled.ini");
    QTest::newRow("present") << QStringLiteral("LastUsedProject") << QVariant(QStringLiteral("Photos.ini"))
                             << QStringLiteral("Photos.ini");
    QTest::newRow("non-ASCII") << QStringLiteral("LastUsedProject") << QVariant(QStringLiteral("Fotos ä 写真.ini"))
                               << QStringLiteral("Fotos ä 写真.ini");
    QTest::newRow("unnamed absent") << QString() << QVariant() << QStringLiteral("Untitled.ini");
    QTest::newRow("unnamed present") << QString() << QVariant(QStringLiteral("/home/ann/projects/"))
                                     << QStringLiteral("/home/ann/projects/");
}

void SettingsTest::readStringSetting()
{
    QFETCH(QString, name);
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);

    if (stored.isValid())
        WriteStringSetting(name, stored.toString());
    QCOMPARE(ReadStringSetting(name, QStringLiteral("Untitled.ini")), expected);
}

void SettingsTest::windowPlacementRoundTrip()
{
    QVERIFY(Settings::WindowPlacement(QStringLiteral("TestWnd")).isEmpty());
    // Geometry bytes as QWidget::saveGeometry makes them; the store keeps them as they are.
    const QByteArray geometry("\x01\xd9\xd0\xcb\x00\x03\x00\x00 placement", 18);
    Settings::SetWindowPlacement(QStringLiteral("TestWnd"), geometry);

    QCOMPARE(Settings::WindowPlacement(QStringLiteral("TestWnd")), geometry);
    // The placement lives beside the preferences, not among them.
    QCOMPARE(ReadStringSetting(QStringLiteral("TestWnd"), QStringLiteral("none")), QStringLiteral("none"));
}

namespace
{

// What each getter makes of an absent key and of what a hand edit may leave.
struct ReadCase
{
    const char* accessor;
    const char* what;
    QVariant stored; // invalid: nothing stored
    QVariant expected;
};

const QList<ReadCase>& ReadCases()
{
    const QVariant absent;
    static const QList<ReadCase> cases{
        {"ApplicationLook", "absent", absent, 215},
        {"ApplicationLook", "text", "blue", 215},
        {"CategoryCurrentSel", "absent", absent, 0},
        {"CategoryCurrentSel", "fraction", "2.5", 0},
        // One key, two deliberate readings of its absence; a stored value reads alike in both.
        {"OpenScanSheetAtStartup", "absent", absent, true},
        {"OpenScanSheetAtStartup", "text", "no", true},
        {"OpenScanSheetAtStartup", "stored off", 0, false},
        {"ScanSheetAtStartupBoxChecked", "absent", absent, false},
        {"ScanSheetAtStartupBoxChecked", "text", "yes", false},
        {"ScanSheetAtStartupBoxChecked", "stored on", 1, true},
        {"OutlookAnimation", "absent", absent, true},
        {"OutlookAnimation", "text", "off", true},
        {"ShowProductTour", "absent", absent, false},
        {"ShowProductTour", "any non-zero number", 2, true},
        {"ShowProductTour", "beyond 32 bits", "4294967296", false},
        {"GradientStartColour", "absent", absent, 0xFFFFFFu},
        {"GradientEndColour", "absent", absent, 0xFFD4B3u},
        {"GradientEndColour", "colour name", "#B3D4FF", 0xFFD4B3u},
        {"GradientTitleTextColour", "absent", absent, 0x636363u},
        {"GradientSubtitleTextColour", "absent", absent, 0u},
        {"GradientSubtitleTextColour", "text", "black", 0u},
        {"DoNotAsk DeleteSelected", "absent", absent, false},
        {"DoNotAsk DeleteAllSelected", "absent", absent, false},
        {"DoNotAsk DeleteAll", "absent", absent, false},
        {"DoNotAsk RestartScan", "absent", absent, false},
        {"DoNotAsk RestartScan", "text", "true", false},
        {"DeleteOnlyIdenticalCopies", "absent", absent, false},
        {"MoveToTrash", "absent", absent, false},
        {"MoveToTrash", "empty text", QString(), false},
        {"ExcludedFolderPatterns", "absent", absent, QString()},
        {"MinimumFileSize", "absent", absent, 0},
        {"MinimumFileSize", "negative", -5, 0},
        {"MinimumFileSize", "with a unit", "4k", 0},
        {"FoldersInFlight", "absent", absent, 0},
        {"FoldersInFlight", "largest", 32, 32},
        {"FoldersInFlight", "one too many", 33, 0},
        {"FoldersInFlight", "negative", -1, 0},
        {"FoldersInFlight", "text", "many", 0},
        {"LastUsedProject", "absent", absent, "Untitled.ini"},
        {"ProjectFolder", "absent", absent, QString()},
    };
    return cases;
}

// A value written through the setter reads back, and the store holds it in the form earlier versions wrote.
struct RoundTripCase
{
    const char* accessor;
    const char* what;
    QVariant written;
    QVariant readBack;
    const char* storedText;
};

const QList<RoundTripCase>& RoundTripCases()
{
    static const QList<RoundTripCase> cases{
        {"ApplicationLook", "other look", 217, 217, "217"},
        {"CategoryCurrentSel", "no row", -1, -1, "-1"},
        {"OpenScanSheetAtStartup", "off", false, false, "0"},
        {"ScanSheetAtStartupBoxChecked", "on", true, true, "1"},
        {"OutlookAnimation", "off", false, false, "0"},
        {"ShowProductTour", "on", true, true, "1"},
        {"GradientStartColour", "grey", 0x9C9C9Cu, 0x9C9C9Cu, "10263708"},
        {"GradientEndColour", "grey", 0xBFC4C9u, 0xBFC4C9u, "12567753"},
        {"GradientTitleTextColour", "black", 0u, 0u, "0"},
        {"GradientSubtitleTextColour", "grey", 0x636363u, 0x636363u, "6513507"},
        {"DoNotAsk DeleteSelected", "on", true, true, "1"},
        {"DoNotAsk DeleteAllSelected", "on", true, true, "1"},
        {"DoNotAsk DeleteAll", "on", true, true, "1"},
        {"DoNotAsk RestartScan", "on", true, true, "1"},
        {"DeleteOnlyIdenticalCopies", "on", true, true, "1"},
        {"MoveToTrash", "on", true, true, "1"},
        {"ExcludedFolderPatterns", "two patterns", "node_modules;*.tmp", "node_modules;*.tmp", "node_modules;*.tmp"},
        {"MinimumFileSize", "bytes", 4096, 4096, "4096"},
        {"MinimumFileSize", "negative stores none", -5, 0, "0"},
        {"FoldersInFlight", "a count", 8, 8, "8"},
        {"FoldersInFlight", "too many stores automatic", 40, 0, "0"},
        {"LastUsedProject", "non-ASCII", "Fotos ä 写真.ini", "Fotos ä 写真.ini", "Fotos ä 写真.ini"},
        {"ProjectFolder", "a folder", "/home/ann/projects/", "/home/ann/projects/", "/home/ann/projects/"},
    };
    return cases;
}

} // namespace

void SettingsTest::typedKeyRead_data()
{
    QTest::addColumn<QString>("accessor");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");
    for (const ReadCase& c : ReadCases())
        QTest::addRow("%s: %s", c.accessor, c.what) << QString::fromLatin1(c.accessor) << c.stored << c.expected;
}

void SettingsTest::typedKeyRead()
{
    QFETCH(QString, accessor);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);

    const TypedKey& typed = TypedKeys()[accessor];
    if (stored.isValid())
        StoreRawSetting(typed.key, stored);
    QCOMPARE(typed.read(), expected);
}

void SettingsTest::typedKeyRoundTrip_data()
{
    QTest::addColumn<QString>("accessor");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("readBack");
    QTest::addColumn<QString>("storedText");
    for (const RoundTripCase& c : RoundTripCases())
        QTest::addRow("%s: %s", c.accessor, c.what)
            << QString::fromLatin1(c.accessor) << c.written << c.readBack << QString::fromUtf8(c.storedText);
}

void SettingsTest::typedKeyRoundTrip()
{
    QFETCH(QString, accessor);
    QFETCH(QVariant, written);
    QFETCH(QVariant, readBack);
    QFETCH(QString, storedText);

    const TypedKey& typed = TypedKeys()[accessor];
    typed.write(written);
    QCOMPARE(typed.read(), readBack);
    QCOMPARE(RawSettingsStore().value(QStringLiteral("Workspace/") + typed.key).toString(), storedText);
    // Nothing else was written beside it.
    QCOMPARE(RawSettingsStore().allKeys(), QStringList{QStringLiteral("Workspace/") + typed.key});
}

// A getter added to the list above without rows in both tables would go untested.
void SettingsTest::everyTypedKeyIsInTheTables()
{
    for (const QString& accessor : TypedKeys().keys()) {
        const auto read = std::find_if(ReadCases().cbegin(), ReadCases().cend(), [&accessor](const ReadCase& c) {
            return accessor == QLatin1String(c.accessor) && !c.stored.isValid();
        });
        QVERIFY2(read != ReadCases().cend(), qPrintable(accessor + QStringLiteral(": no absent row")));
        const auto roundTrip =
            std::find_if(RoundTripCases().cbegin(), RoundTripCases().cend(),
                         [&accessor](const RoundTripCase& c) { return accessor == QLatin1String(c.accessor); });
        QVERIFY2(roundTrip != RoundTripCases().cend(), qPrintable(accessor + QStringLiteral(": no round trip")));
    }
}

void SettingsTest::mainFrameLayoutKeepsItsKeys()
{
    QVERIFY(Settings::MainFrameGeometry().isEmpty());
    QVERIFY(Settings::MainFrameState().isEmpty());
    const QByteArray geometry = QByteArray::fromHex("01d9d0cb000300") + "geometry";
    const QByteArray state = QByteArray::fromHex("000000ff00") + "state";
    Settings::SetMainFrameLayout(geometry, state);

    QCOMPARE(Settings::MainFrameGeometry(), geometry);
    QCOMPARE(Settings::MainFrameState(), state);
    QCOMPARE(RawSettingsStore().value(QStringLiteral("Workspace/MainFrame/Geometry")).toByteArray(), geometry);
    QCOMPARE(RawSettingsStore().value(QStringLiteral("Workspace/MainFrame/State")).toByteArray(), state);
}

void SettingsTest::recentFiles_data()
{
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("readBack");

    QTest::newRow("none") << QStringList{} << QStringList{};
    QTest::newRow("two") << QStringList{"/p/b.ini", "/p/a.ini"} << QStringList{"/p/b.ini", "/p/a.ini"};
    const QStringList nine{"/p/1.ini", "/p/2.ini", "/p/3.ini", "/p/4.ini", "/p/5.ini",
                           "/p/6.ini", "/p/7.ini", "/p/8.ini", "/p/9.ini"};
    QTest::newRow("beyond seven, the oldest go") << nine << nine.mid(0, 7);
}

void SettingsTest::recentFiles()
{
    QFETCH(QStringList, written);
    QFETCH(QStringList, readBack);

    // A longer list stored before must not leave its tail behind.
    Settings::SetRecentFiles(QStringList(7, QStringLiteral("/old.ini")));
    Settings::SetRecentFiles(written);

    QCOMPARE(Settings::RecentFiles(), readBack);
    QSettings store = RawSettingsStore();
    store.beginGroup(QStringLiteral("Recent File List"));
    QCOMPARE(store.allKeys().size(), readBack.size());
    for (int i = 0; i < readBack.size(); ++i)
        QCOMPARE(store.value(QStringLiteral("File%1").arg(i + 1)).toString(), readBack.at(i));
}

void SettingsTest::storeFolderHoldsTheStore()
{
    QCOMPARE(Settings::StoreFolder(), QFileInfo(RawSettingsStore().fileName()).absolutePath());
}

QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
