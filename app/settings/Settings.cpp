#include "settings/Settings.h"

#include "settings/SettingsStore.h"
#include "scan/RootScanner.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace
{

const QString ApplicationLookKey = QStringLiteral("ApplicationLook");
const QString CategoryCurrentSelKey = QStringLiteral("CategoryCurrentSel");
const QString ShowScanSheetKey = QStringLiteral("ShowFoldersAndDrivesDlgOnStartup");
const QString OutlookAnimationKey = QStringLiteral("OutlookAnimation");
const QString ShowProductTourKey = QStringLiteral("ShowProductTour");
const QString GradientStartKey = QStringLiteral("GRADIENT_START_COLOR");
const QString GradientEndKey = QStringLiteral("GRADIENT_END_COLOR");
const QString GradientTitleKey = QStringLiteral("GRADIENT_TITLE_TEXT_COLOR");
const QString GradientSubtitleKey = QStringLiteral("GRADIENT_SUBTITLE_TEXT_COLOR");
const QString DeleteOnlyIdenticalKey = QStringLiteral("DeleteOnlyIdenticalCopies");
const QString MoveToTrashKey = QStringLiteral("MoveToTrash");
const QString ExcludedPatternsKey = QStringLiteral("ExcludedFolderPatterns");
const QString MinimumFileSizeKey = QStringLiteral("MinimumFileSize");
const QString FoldersInFlightKey = QStringLiteral("FoldersInFlight");
const QString LastUsedProjectKey = QStringLiteral("LastUsedProject");
const QString PlacementGroup = QStringLiteral("WindowPlacement");
const QString MainFrameGeometryKey = QStringLiteral("Workspace/MainFrame/Geometry");
const QString MainFrameStateKey = QStringLiteral("Workspace/MainFrame/State");
const QString RecentFilesGroup = QStringLiteral("Recent File List");

constexpr std::uint32_t DefaultGradientStart = 0xFFFFFF;
constexpr std::uint32_t DefaultGradientEnd = 0xFFD4B3;
constexpr std::uint32_t DefaultGradientTitle = 0x636363;
constexpr std::uint32_t DefaultGradientSubtitle = 0;

bool ReadFlag(const QString& key, bool defaultValue)
{
    return ReadSetting(key, defaultValue ? 1 : 0) != 0;
}

void WriteFlag(const QString& key, bool value)
{
    WriteSetting(key, value ? 1 : 0);
}

// Colours are stored as the 32-bit number Windows keeps; the top byte is always clear, so they fit an int.
std::uint32_t ReadColour(const QString& key, std::uint32_t defaultValue)
{
    return static_cast<std::uint32_t>(ReadSetting(key, static_cast<int>(defaultValue)));
}

void WriteColour(const QString& key, std::uint32_t colorRef)
{
    WriteSetting(key, static_cast<int>(colorRef));
}

bool IsFoldersInFlight(int count)
{
    return count >= AutomaticFoldersInFlight && count <= static_cast<int>(MaxFoldersInFlight);
}

} // namespace

int Settings::ApplicationLook()
{
    return ReadSetting(ApplicationLookKey, DefaultApplicationLook);
}

void Settings::SetApplicationLook(int look)
{
    WriteSetting(ApplicationLookKey, look);
}

int Settings::CategoryCurrentSel()
{
    return ReadSetting(CategoryCurrentSelKey, 0);
}

void Settings::SetCategoryCurrentSel(int row)
{
    WriteSetting(CategoryCurrentSelKey, row);
}

bool Settings::OpenScanSheetAtStartup()
{
    return ReadFlag(ShowScanSheetKey, true);
}

bool Settings::ScanSheetAtStartupBoxChecked()
{
    return ReadFlag(ShowScanSheetKey, false);
}

void Settings::SetShowFoldersAndDrivesDlgOnStartup(bool show)
{
    WriteFlag(ShowScanSheetKey, show);
}

bool Settings::OutlookAnimation()
{
    return ReadFlag(OutlookAnimationKey, true);
}

void Settings::SetOutlookAnimation(bool animate)
{
    WriteFlag(OutlookAnimationKey, animate);
}

bool Settings::ShowProductTour()
{
    return ReadFlag(ShowProductTourKey, false);
}

void Settings::SetShowProductTour(bool show)
{
    WriteFlag(ShowProductTourKey, show);
}

std::uint32_t Settings::GradientStartColour()
{
    return ReadColour(GradientStartKey, DefaultGradientStart);
}

void Settings::SetGradientStartColour(std::uint32_t colorRef)
{
    WriteColour(GradientStartKey, colorRef);
}

std::uint32_t Settings::GradientEndColour()
{
    return ReadColour(GradientEndKey, DefaultGradientEnd);
}

void Settings::SetGradientEndColour(std::uint32_t colorRef)
{
    WriteColour(GradientEndKey, colorRef);
}

std::uint32_t Settings::GradientTitleTextColour()
{
    return ReadColour(GradientTitleKey, DefaultGradientTitle);
}

void Settings::SetGradientTitleTextColour(std::uint32_t colorRef)
{
    WriteColour(GradientTitleKey, colorRef);
}

std::uint32_t Settings::GradientSubtitleTextColour()
{
    return ReadColour(GradientSubtitleKey, DefaultGradientSubtitle);
}

void Settings::SetGradientSubtitleTextColour(std::uint32_t colorRef)
{
    WriteColour(GradientSubtitleKey, colorRef);
}

QString Settings::KeyOf(Question question)
{
    switch (question) {
    case Question::DeleteSelected:
        break;
    case Question::DeleteAllSelected:
        return QStringLiteral("DoNotShowAgain_DeleteAllSelected");
    case Question::DeleteAll:
        return QStringLiteral("DoNotShowAgain_DeleteAll");
    case Question::RestartScan:
        return QStringLiteral("RestartScan");
    }
    return QStringLiteral("DoNotShowAgain_DeleteSelected");
}

bool Settings::DoNotAsk(Question question)
{
    return ReadFlag(KeyOf(question), false);
}

void Settings::SetDoNotAsk(Question question, bool doNotAsk)
{
    WriteFlag(KeyOf(question), doNotAsk);
}

bool Settings::DeleteOnlyIdenticalCopies()
{
    return ReadFlag(DeleteOnlyIdenticalKey, false);
}

void Settings::SetDeleteOnlyIdenticalCopies(bool onlyIdentical)
{
    WriteFlag(DeleteOnlyIdenticalKey, onlyIdentical);
}

bool Settings::MoveToTrash()
{
    return ReadFlag(MoveToTrashKey, false);
}

void Settings::SetMoveToTrash(bool toTrash)
{
    WriteFlag(MoveToTrashKey, toTrash);
}

QString Settings::ExcludedFolderPatterns()
{
    return ReadStringSetting(ExcludedPatternsKey, QString());
}

void Settings::SetExcludedFolderPatterns(const QString& patterns)
{
    WriteStringSetting(ExcludedPatternsKey, patterns);
}

int Settings::MinimumFileSize()
{
    return std::max(0, ReadSetting(MinimumFileSizeKey, 0));
}

void Settings::SetMinimumFileSize(int bytes)
{
    WriteSetting(MinimumFileSizeKey, std::max(0, bytes));
}

int Settings::FoldersInFlight()
{
    // A hand-edited count the walk would not take means nothing we wrote; the file system decides then.
    const int count = ReadSetting(FoldersInFlightKey, AutomaticFoldersInFlight);
    return IsFoldersInFlight(count) ? count : AutomaticFoldersInFlight;
}

void Settings::SetFoldersInFlight(int count)
{
    WriteSetting(FoldersInFlightKey, IsFoldersInFlight(count) ? count : AutomaticFoldersInFlight);
}

QString Settings::LastUsedProject()
{
    return ReadStringSetting(LastUsedProjectKey, QStringLiteral("Untitled.ini"));
}

void Settings::SetLastUsedProject(const QString& fileName)
{
    WriteStringSetting(LastUsedProjectKey, fileName);
}

QString Settings::ProjectFolder()
{
    return ReadStringSetting(QString(), QString());
}

void Settings::SetProjectFolder(const QString& folder)
{
    WriteStringSetting(QString(), folder);
}

QByteArray Settings::WindowPlacement(const QString& dialogName)
{
    return OpenStore().value(PlacementGroup + QLatin1Char('/') + dialogName).toByteArray();
}

void Settings::SetWindowPlacement(const QString& dialogName, const QByteArray& geometry)
{
    QSettings store = OpenStore();
    store.setValue(PlacementGroup + QLatin1Char('/') + dialogName, geometry);
    store.sync();
}

QByteArray Settings::MainFrameGeometry()
{
    return OpenStore().value(MainFrameGeometryKey).toByteArray();
}

QByteArray Settings::MainFrameState()
{
    return OpenStore().value(MainFrameStateKey).toByteArray();
}

void Settings::SetMainFrameLayout(const QByteArray& geometry, const QByteArray& state)
{
    QSettings store = OpenStore();
    store.setValue(MainFrameGeometryKey, geometry);
    store.setValue(MainFrameStateKey, state);
    store.sync();
}

QStringList Settings::RecentFiles()
{
    QSettings store = OpenStore();
    store.beginGroup(RecentFilesGroup);
    QStringList files;
    for (int i = 1; i <= RecentFileCount; ++i) {
        const QString file = store.value(QStringLiteral("File%1").arg(i)).toString();
        if (!file.isEmpty())
            files.append(file);
    }
    return files;
}

void Settings::SetRecentFiles(const QStringList& files)
{
    QSettings store = OpenStore();
    store.remove(RecentFilesGroup);
    store.beginGroup(RecentFilesGroup);
    for (int i = 0; i < files.size() && i < RecentFileCount; ++i)
        store.setValue(QStringLiteral("File%1").arg(i + 1), files.at(i));
    store.endGroup();
    store.sync();
}

QString Settings::StoreFolder()
{
    return QFileInfo(OpenStore().fileName()).absolutePath();
}
