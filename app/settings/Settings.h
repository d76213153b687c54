#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// How many folders of one scanned root are read at once when the user has not chosen: the root's file system
// decides (many on network mounts, a few on local disks).
constexpr int AutomaticFoldersInFlight = 0;

// Every preference the program keeps, one typed getter and setter per key, each key's default stated once here.
// Key names and stored forms are what earlier versions wrote, so stores and project files carried over from them
// keep working. A stored value that is not of the key's type reads as the default. Setters write through at
// once. GUI thread only.
class Settings
{
public:
    Settings() = delete;

    // "ApplicationLook": the command id of the window's look; absent, "Office 2007 (Blue Style)".
    static constexpr int DefaultApplicationLook = 215;
    static int ApplicationLook();
    static void SetApplicationLook(int look);

    // "CategoryCurrentSel": the category row selected when the window last closed.
    static int CategoryCurrentSel();
    static void SetCategoryCurrentSel(int row);

    // "ShowFoldersAndDrivesDlgOnStartup" is read two ways on purpose: the window opens the scan sheet at start
    // when the key is absent, while General Options and the scan sheet's own box show an absent key unchecked.
    static bool OpenScanSheetAtStartup();      // the window at start: absent means yes
    static bool ScanSheetAtStartupBoxChecked(); // the option boxes: absent means no
    static void SetShowFoldersAndDrivesDlgOnStartup(bool show);

    // "OutlookAnimation": whether the Outlook bar animates a change of page.
    static bool OutlookAnimation();
    static void SetOutlookAnimation(bool animate);

    // "ShowProductTour": whether the product tour opens at start.
    static bool ShowProductTour();
    static void SetShowProductTour(bool show);

    // The members view's banner, colours as Windows keeps them (0x00BBGGRR): "GRADIENT_START_COLOR",
    // "GRADIENT_END_COLOR", "GRADIENT_TITLE_TEXT_COLOR", "GRADIENT_SUBTITLE_TEXT_COLOR".
    static std::uint32_t GradientStartColour();
    static void SetGradientStartColour(std::uint32_t colorRef);
    static std::uint32_t GradientEndColour();
    static void SetGradientEndColour(std::uint32_t colorRef);
    static std::uint32_t GradientTitleTextColour();
    static void SetGradientTitleTextColour(std::uint32_t colorRef);
    static std::uint32_t GradientSubtitleTextColour();
    static void SetGradientSubtitleTextColour(std::uint32_t colorRef);

    // The questions the user can silence with "Do not show this dialog again!", each under its own key.
    enum class Question {
        DeleteSelected,    // "DoNotShowAgain_DeleteSelected"
        DeleteAllSelected, // "DoNotShowAgain_DeleteAllSelected"
        DeleteAll,         // "DoNotShowAgain_DeleteAll"
        RestartScan,       // "RestartScan"
    };
    static QString KeyOf(Question question);
    static bool DoNotAsk(Question question);
    static void SetDoNotAsk(Question question, bool doNotAsk);

    // "DeleteOnlyIdenticalCopies": deletion spares a copy whose bytes differ from the file kept.
    static bool DeleteOnlyIdenticalCopies();
    static void SetDeleteOnlyIdenticalCopies(bool onlyIdentical);

    // "MoveToTrash": deleted files go to the Trash instead of away.
    static bool MoveToTrash();
    static void SetMoveToTrash(bool toTrash);

    // "ExcludedFolderPatterns": folder-name patterns left out of scans, joined by ";"; none by default.
    static QString ExcludedFolderPatterns();
    static void SetExcludedFolderPatterns(const QString& patterns);

    // "MinimumFileSize": files smaller than this many bytes are left out of scans; 0 by default, never negative.
    static int MinimumFileSize();
    static void SetMinimumFileSize(int bytes);

    // "FoldersInFlight": AutomaticFoldersInFlight or 1..MaxFoldersInFlight; anything else reads and stores as
    // AutomaticFoldersInFlight.
    static int FoldersInFlight();
    static void SetFoldersInFlight(int count);

    // "LastUsedProject": the project file's name; "Untitled.ini" by default.
    static QString LastUsedProject();
    static void SetLastUsedProject(const QString& fileName);
    // The group's unnamed value: the folder of the project file; empty means the program picks one.
    static QString ProjectFolder();
    static void SetProjectFolder(const QString& folder);

    // A resizable dialog's placement (QWidget::saveGeometry's bytes) under "WindowPlacement/<dialog name>";
    // empty when none was saved.
    static QByteArray WindowPlacement(const QString& dialogName);
    static void SetWindowPlacement(const QString& dialogName, const QByteArray& geometry);

    // The main window's placement and pane layout (QMainWindow::saveGeometry and saveState bytes) under
    // "Workspace/MainFrame"; empty when none was saved.
    static QByteArray MainFrameGeometry();
    static QByteArray MainFrameState();
    static void SetMainFrameLayout(const QByteArray& geometry, const QByteArray& state);

    // "Recent File List": File1 (the newest) to File7; empty entries are skipped.
    static constexpr int RecentFileCount = 7;
    static QStringList RecentFiles();
    // Replaces the list; entries beyond RecentFileCount are dropped.
    static void SetRecentFiles(const QStringList& files);

    // The folder the store's file lives in, whether or not the file exists yet.
    static QString StoreFolder();
};
