#pragma once

// The settings store by name, for tests that look at what was written or plant what a hand edit leaves.
#include "settings/SettingsStore.h"

#include <QSettings>
#include <QString>
#include <QVariant>

// What the tests of app and above share: the program's settings store opened under its own names, spelled out
// here rather than taken from the program, so a renamed store fails the tests instead of losing users' settings.

inline QSettings RawSettingsStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
                     QStringLiteral("Ferrulo v2.17"));
}

// Every test starts from a store as a first run finds it.
inline void ClearSettingsStore()
{
    QSettings store = RawSettingsStore();
    store.clear();
    store.sync();
}

// Stores any value, also one the program would never write, under a preference's name.
inline void StoreRawSetting(const QString& name, const QVariant& value)
{
    QSettings store = RawSettingsStore();
    store.setValue(QStringLiteral("Workspace/") + name, value);
    store.sync();
}

// Leaves a preference absent, as a first run finds it.
inline void ForgetSetting(const QString& name)
{
    QSettings store = RawSettingsStore();
    store.remove(QStringLiteral("Workspace/") + name);
    store.sync();
}
