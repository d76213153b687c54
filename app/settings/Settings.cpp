/*
 * Implements the settings functions on one QSettings store in the native user-scope format, with
 * integers and strings under the "Workspace" group and window placements under "WindowPlacement".
 * Each call opens the store afresh, and every write syncs at once. Integer writes are then
 * reported to an optional observer.
 */
#include "settings/Settings.h"

#include <QByteArray>
#include <QSettings>
#include <QVariant>

#include <limits>
#include <utility>

namespace
{

constexpr const char* OrganizationName = "Kolvera CORPORATION";
constexpr const char* ApplicationName = "Ferrulo v2.17";
constexpr const char* WorkspaceGroup = "Workspace";
constexpr const char* PlacementGroup = "WindowPlacement";
// QSettings cannot hold a value under an empty key; this stands in for the unnamed value.
constexpr const char* UnnamedValueKey = "Default";

// A function-local static, so the observer exists on first use; it stays empty until
// SetSettingWriteObserver sets one.
SettingWriteObserver& WriteObserver()
{
    static SettingWriteObserver observer;
    return observer;
}

// Named explicitly so the store does not depend on the names the QApplication happens to carry.
QSettings OpenStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(OrganizationName),
                     QString::fromLatin1(ApplicationName));
}

QString KeyOf(const QString& name)
{
    // An empty name maps to "Workspace/Default", and any other name to "Workspace/" followed by
    // the name.
    const QString key = name.isEmpty() ? QString::fromLatin1(UnnamedValueKey) : name;
    return QString::fromLatin1(WorkspaceGroup) + QLatin1Char('/') + key;
}

} // namespace

int ReadSetting(const QString& name, int defaultValue)
{
    const QSettings store = OpenStore();
    const QVariant value = store.value(KeyOf(name));
    if (!value.isValid())
        return defaultValue;
    // A hand-edited store may hold text or a number beyond 32 bits; neither is a value we wrote.
    bool ok = false;
    // Going through text accepts a number stored as either type: " 42 " gives 42, while
    // "4294967296" lies beyond int and gives the default.
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(number);
}

void WriteSetting(const QString& name, int value)
{
    {
        // The inner scope closes the store before the observer runs, so the observer sees a value
        // that is already synced.
        QSettings store = OpenStore();
        store.setValue(KeyOf(name), value);
        store.sync();
    }
    if (WriteObserver())
        WriteObserver()(name, value);
}

QString ReadStringSetting(const QString& name, const QString& defaultValue)
{
    const QSettings store = OpenStore();
    const QVariant value = store.value(KeyOf(name));
    if (!value.isValid())
        return defaultValue;
    return value.toString();
}

void WriteStringSetting(const QString& name, const QString& value)
{
    QSettings store = OpenStore();
    store.setValue(KeyOf(name), value);
    store.sync();
}

void SetSettingWriteObserver(SettingWriteObserver observer)
{
    WriteObserver() = std::move(observer);
}

void SaveWindowPlacement(const QString& name, const QByteArray& geometry)
{
    QSettings store = OpenStore();
    store.setValue(QString::fromLatin1(PlacementGroup) + QLatin1Char('/') + name, geometry);
    store.sync();
}

QByteArray SavedWindowPlacement(const QString& name)
{
    const QSettings store = OpenStore();
    // A placement that was never saved yields an invalid value, whose byte array is empty.
    return store.value(QString::fromLatin1(PlacementGroup) + QLatin1Char('/') + name).toByteArray();
}
