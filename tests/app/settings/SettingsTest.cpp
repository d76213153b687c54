/*
 * Tests the settings functions against the platform's native user store, read and written directly
 * through QSettings. init empties the store and flushes it before each test so rows never see
 * earlier values. cleanup removes the write observer after each test. Integer settings sit under a
 * Workspace group and only whole 32-bit numbers are read back. Window placements are kept apart
 * from the string and integer preferences.
 */
#include "settings/Settings.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTest>

namespace
{

// Opens the same native user-scope store the settings functions use, so a test can plant or read
// values behind their back.
QSettings RawStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
                     QStringLiteral("Ferrulo v2.17"));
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
};

void SettingsTest::init()
{
    QSettings store = RawStore();
    // sync after clear pushes the emptied store to disk, so a value written by an earlier test
    // cannot reappear.
    store.clear();
    store.sync();
}

void SettingsTest::cleanup()
{
    // Drops the observer so a later write never calls a lambda whose captured list has gone out of
    // scope.
    SetSettingWriteObserver({});
}

void SettingsTest::readSetting_data()
{
    // Stored values are planted as raw QVariants under Workspace/RestartScan, the key ReadSetting
    // is expected to use for the bare name.
    QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<int>("expected");

    QTest::newRow("absent reads the default") << QVariant() << 215 << 215;
    QTest::newRow("absent, other default") << QVariant() << -1 << -1;
    QTest::newRow("zero") << QVariant(0) << 1 << 0;
    QTest::newRow("one") << QVariant(1) << 0 << 1;
    QTest::newRow("negative") << QVariant(-1) << 0 << -1;
    QTest::newRow("colour value") << QVariant(0xEEC49C) << 0 << 0xEEC49C;
    // Numbers are stored as text, as the native file holds them, so the parse limits are
    // exercised: both ends of int range read back exactly.
    QTest::newRow("largest 32-bit") << QVariant(QStringLiteral("2147483647")) << 0 << 2147483647;
    QTest::newRow("smallest 32-bit") << QVariant(QStringLiteral("-2147483648")) << 0 << int(-2147483647 - 1);
    // One past INT_MAX, non-numeric text, trailing characters, an empty string and a fraction are
    // all rejected and give the default.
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

    if (stored.isValid()) {
        QSettings store = RawStore();
        // The bare setting name is placed under the Workspace group, which is where ReadSetting
        // must look.
        store.setValue(QStringLiteral("Workspace/RestartScan"), stored);
        store.sync();
    }
    QCOMPARE(ReadSetting(QStringLiteral("RestartScan"), defaultValue), expected);
    // The same value under another group is not the setting.
    QCOMPARE(ReadSetting(QStringLiteral("ShowProductTour"), defaultValue), defaultValue);
}

void SettingsTest::writeSettingReachesTheFileAtOnce()
{
    WriteSetting(QStringLiteral("DoNotShowAgain_DeleteSelected"), 1);

    // Read the file itself, not the in-process cache: a crash right now must not lose the value.
    const QString fileName = RawStore().fileName();
    // Opening the file as text only works for the file-backed native formats; the fileName in the
    // failure message shows which path was tried.
    QFile file(fileName);
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(fileName));
    const QString text = QString::fromUtf8(file.readAll());
    // The group header and key=value line together show the value went into the Workspace section.
    QVERIFY2(text.contains(QStringLiteral("[Workspace]")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("DoNotShowAgain_DeleteSelected=1")), qPrintable(text));
}

void SettingsTest::writeSettingOverwritesAndReportsInOrder()
{
    QStringList writes;
    // The observer sees every write in call order, including a repeat of the same name.
    SetSettingWriteObserver(
        [&writes](const QString& name, int value) { writes << name + QLatin1Char('=') + QString::number(value); });

    WriteSetting(QStringLiteral("ApplicationLook"), 209);
    WriteSetting(QStringLiteral("CategoryCurrentSel"), -1);
    WriteSetting(QStringLiteral("ApplicationLook"), 217);

    // The later write of ApplicationLook replaces 209; the default 215 would appear only if
    // nothing had been written.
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
    // An empty name is a valid key: an absent one gives the default and a stored one reads back
    // unchanged.
    QTest::newRow("unnamed absent") << QString() << QVariant() << QStringLiteral("Untitled.ini");
    QTest::newRow("unnamed present") << QString() << QVariant(QStringLiteral("/home/ann/projects/"))
                                     << QStringLiteral("/home/ann/projects/");
}

void SettingsTest::readStringSetting()
{
    QFETCH(QString, name);
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);

    // Written through WriteStringSetting, unlike the integer rows, so the pair is tested as a
    // round trip.
    if (stored.isValid())
        WriteStringSetting(name, stored.toString());
    QCOMPARE(ReadStringSetting(name, QStringLiteral("Untitled.ini")), expected);
}

void SettingsTest::windowPlacementRoundTrip()
{
    // An unknown window has no saved placement and gives an empty array.
    QVERIFY(SavedWindowPlacement(QStringLiteral("TestWnd")).isEmpty());
    // Geometry bytes as QWidget::saveGeometry makes them; the store keeps them as they are.
    const QByteArray geometry("\x01\xd9\xd0\xcb\x00\x03\x00\x00 placement", 18);
    SaveWindowPlacement(QStringLiteral("TestWnd"), geometry);

    QCOMPARE(SavedWindowPlacement(QStringLiteral("TestWnd")), geometry);
    // The placement lives beside the preferences, not among them.
    QCOMPARE(ReadStringSetting(QStringLiteral("TestWnd"), QStringLiteral("none")), QStringLiteral("none"));
}

QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
