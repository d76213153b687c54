#pragma once

#include <QString>

#include <functional>

class QByteArray;

// Preferences live in the per-user settings store, group "Workspace". Every reader passes its own default,
// because different readers of one setting deliberately disagree on it. GUI thread only.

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

// Window placement of resizable dialogs (QWidget::saveGeometry's bytes), kept under the dialog's name outside the
// "Workspace" group. Empty when none was saved.
void SaveWindowPlacement(const QString& name, const QByteArray& geometry);
QByteArray SavedWindowPlacement(const QString& name);
