#pragma once

#include <QString>

#include <functional>

class QSettings;

// The per-user settings store underneath Settings: values by name, preferences in group "Workspace". The
// program reads and writes through Settings, which knows every key and its default; tests use these to see
// what is stored under a name. GUI thread only.

// The store itself, named explicitly so it does not depend on the names the QApplication happens to carry.
QSettings OpenStore();

// The stored 32-bit value, or defaultValue when the setting is absent or does not hold an integer.
int ReadSetting(const QString& name, int defaultValue);
// Stores the value and flushes the store at once, so a crash right afterwards keeps it.
void WriteSetting(const QString& name, int value);
// An empty name stands for the group's unnamed value.
QString ReadStringSetting(const QString& name, const QString& defaultValue);
void WriteStringSetting(const QString& name, const QString& value);

// Called after every WriteSetting with the name and value; lets tests see the order of writes.
using SettingWriteObserver = std::function<void(const QString& name, int value)>;
void SetSettingWriteObserver(SettingWriteObserver observer);

