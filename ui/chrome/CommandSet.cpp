/*
 * Builds every main-window command once, as a QAction owned by the CommandSet, from the static
 * Commands table. Each row's prompts string is split into a status tip and a tooltip, with
 * shortcut names appended to the tooltip. Icons come from PNG resources compiled into a static
 * library, loaded through LoadIconResources before first use. Look rows become checkable members
 * of one exclusive action group, and NoHandler rows start disabled. Callers reach the actions by
 * numeric id through action(), and CreateDuplicatesMenu builds a popup whose items forward to
 * those same actions and mirror their enabled state.
 */
#include "chrome/CommandSet.h"

#include "chrome/CommandIds.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>

#include <iterator>

namespace
{

// Command is a plain action; Look becomes checkable, joins the exclusive looks group and gets a
// prompt built from its text; NoHandler is created disabled.
enum class Kind { Command, Look, NoHandler };

// Where a command's keys work: anywhere in the window, or only while the focus is in a view the frame adds the
// command to (a Delete key that deleted files from a text field would be a trap).
enum class KeyScope { Window, FocusedView };

// One row per command; the constructor turns each row into exactly one QAction, in table order.
struct CommandEntry {
    int id;
    const char* name;
    const char* text;
    // Status-line prompt, a line feed, then the tooltip.
    const char* prompts;
    // An empty string means the action gets no icon; RibbonIcon is not called for it.
    const char* iconName;
    // Key sequences separated by "; ".
    const char* shortcuts;
    // keyScope has a default, so only rows that name KeyScope::FocusedView get a widget-scoped
    // shortcut; every other row's keys work window-wide.
    Kind kind;
    KeyScope keyScope = KeyScope::Window;
};

// clang-format off
const CommandEntry Commands[] = {
    {IDC_BUTTON_SCAN_FOR_DUPLICATES, "IDC_BUTTON_SCAN_FOR_DUPLICATES", "Scan Duplicates",
     "Scan for Duplicate Files...\nScan for Duplicates", "edit-find", "Ctrl+D; F5", Kind::Command},
    {IDC_BUTTON_ADD_ADDITIONAL_FOLDERS, "IDC_BUTTON_ADD_ADDITIONAL_FOLDERS", "Add Folder(s)",
     "Add Additional Folders to Scan for Duplicate Files...\nAdd Additional Folders", "folder-new", "Ctrl+M",
     Kind::Command},
    {IDC_BUTTON_DELETE_SELECTED_DUPLICATES, "IDC_BUTTON_DELETE_SELECTED_DUPLICATES", "Delete Selected",
     "&Delete Selected\nDelete Current File Selected Duplicates", "edit-delete", "Del", Kind::Command,
     KeyScope::FocusedView},
    {IDC_BUTTON_DELETE_ALL_SELECTED_DUPLICATES, "IDC_BUTTON_DELETE_ALL_SELECTED_DUPLICATES", "Delete All Selected",
     "Delete All Selected\nDelete All Selected Duplicates from All Files", "user-trash", "", Kind::Command},
    {IDC_BUTTON_DELETE_ALL_DUPLICATES, "IDC_BUTTON_DELETE_ALL_DUPLICATES", "Delete All Duplicates",
     "Delete All Duplicates\nDelete All Duplicates from All Files", "user-trash-full", "", Kind::Command},
    {ID_BUTTON_CHECK_ALL_DUPLICATES, "ID_BUTTON_CHECK_ALL_DUPLICATES", "Check All",
     "&Check All Duplicates\nCheck All Duplicates", "edit-select-all", "", Kind::Command},
    {ID_BUTTON_CHECK_NONE, "ID_BUTTON_CHECK_NONE", "UnCheck All",
     "&UnCheck All Duplicates\nUncheck All Duplicates", "edit-clear-all", "", Kind::Command},
    {ID_BUTTON_INVERT_SELECTION, "ID_BUTTON_INVERT_SELECTION", "Invert Checks",
     "&Invert Checks\nUncheck items that are checked and vice versa", "object-flip-horizontal", "", Kind::Command},
    {ID_BUTTON_COMPARE_CONTENTS, "ID_BUTTON_COMPARE_CONTENTS", "Compare Contents",
     "Compare &Contents\nCompare each duplicate's bytes with its original's", "document-compare", "Ctrl+Shift+C",
     Kind::Command},
    {ID_BUTTON_GENERAL_SETTINGS, "ID_BUTTON_GENERAL_SETTINGS", "General Settings",
     "General Settings\nGeneral Settings", "preferences-system", "Ctrl+,", Kind::Command},

    {ID_BUTTON_SHOW_FILE_PROPERTY, "ID_BUTTON_SHOW_FILE_PROPERTY", "Property Pane",
     "Show or hide the Properties pane\nProperty Pane", "document-properties", "", Kind::Command},
    {ID_BUTTON_SHOW_OUTPUT_PANE, "ID_BUTTON_SHOW_OUTPUT_PANE", "Output Pane",
     "Show or hide the Output pane\nOutput Pane", "utilities-terminal", "", Kind::Command},
    {ID_BUTTON_SHOW_OUTLOOK_BAR, "ID_BUTTON_SHOW_OUTLOOK_BAR", "Outlook Pane",
     "Show or hide the Duplicates bar with the file categories\nOutlook Pane", "system-file-manager", "",
     Kind::Command},
    {ID_VIEW_DUPLICATES_PANE, "ID_VIEW_DUPLICATES_PANE", "Duplicate Files",
     "Show the Duplicate Files pane\nDuplicate Files", "", "", Kind::Command},
    {ID_VIEW_PROPERTIES_PANE, "ID_VIEW_PROPERTIES_PANE", "Properties",
     "Show the Properties pane\nProperties", "", "", Kind::Command},

    {ID_VIEW_APPLOOK_WIN_2000, "ID_VIEW_APPLOOK_WIN_2000", "Windows 2000 Style", "", "", "", Kind::Look},
    {ID_VIEW_APPLOOK_OFF_XP, "ID_VIEW_APPLOOK_OFF_XP", "Windows Style &Off", "", "", "", Kind::Look},
    {ID_VIEW_APPLOOK_WIN_XP, "ID_VIEW_APPLOOK_WIN_XP", "Windows XP Style", "", "", "", Kind::Look},
    {ID_VIEW_APPLOOK_OFF_2003, "ID_VIEW_APPLOOK_OFF_2003", "&Windows 2003", "", "", "", Kind::Look},
    {ID_VIEW_APPLOOK_VS_2005, "ID_VIEW_APPLOOK_VS_2005", "&Visual Studio 2005 Style", "", "", "", Kind::Look},
    {ID_VIEW_APPLOOK_VS_2008, "ID_VIEW_APPLOOK_VS_2008", "V&isual Studio 2008 Style", "", "", "", Kind::Look},
    {ID_VIEW_APPLOOK_OFF_2007_BLUE, "ID_VIEW_APPLOOK_OFF_2007_BLUE", "Office 2007 (&Blue Style)", "", "", "",
     Kind::Look},
    {ID_VIEW_APPLOOK_OFF_2007_BLACK, "ID_VIEW_APPLOOK_OFF_2007_BLACK", "Office 2007 (B&lack Style)", "", "", "",
     Kind::Look},
    {ID_VIEW_APPLOOK_OFF_2007_SILVER, "ID_VIEW_APPLOOK_OFF_2007_SILVER", "Office 2007 (&Silver Style)", "", "", "",
     Kind::Look},
    {ID_VIEW_APPLOOK_OFF_2007_AQUA, "ID_VIEW_APPLOOK_OFF_2007_AQUA", "Office 2007 (&Aqua Style)", "", "", "",
     Kind::Look},
    {ID_VIEW_APPLOOK_WINDOWS_7, "ID_VIEW_APPLOOK_WINDOWS_7", "Win&dows 7", "", "", "", Kind::Look},

    {ID_BUTTON_SHOW_PRODUCT_TOUR, "ID_BUTTON_SHOW_PRODUCT_TOUR", "Product Tour",
     "Take a short tour of Ferrulo\nProduct Tour", "help-faq", "", Kind::Command},
    {ID_BUTTON_SHOW_LOCAL_HELP_FILE, "ID_BUTTON_SHOW_LOCAL_HELP_FILE", "Local Help File",
     "Open the help file installed with Ferrulo\nLocal Help File", "help-contents", "", Kind::Command},
    {ID_BUTTON_SHOW_ONLINE_HELP_FILE, "ID_BUTTON_SHOW_ONLINE_HELP_FILE", "Online Docs",
     "Read the online documentation in your web browser\nOnline Docs", "help-browser", "", Kind::Command},
    {ID_BUTTON_ONLINE_WEBSITE_HOME, "ID_BUTTON_ONLINE_WEBSITE_HOME", "Kolvera WebSite",
     "Visit the Kolvera website\nKolvera WebSite", "go-home", "", Kind::Command},
    {ID_BUTTON_ONLINE_CONTACT_PAGE, "ID_BUTTON_ONLINE_CONTACT_PAGE", "Online Contact",
     "Open the Kolvera contact page\nOnline Contact", "contact-new", "", Kind::Command},
    {ID_BUTTON_EMAIL_CONTACT_NOW, "ID_BUTTON_EMAIL_CONTACT_NOW", "Email Contact",
     "Write an email to Kolvera\nEmail Contact", "mail-message-new", "", Kind::Command},
    {ID_BUTTON_ONLINE_SUPPORT_PAGE, "ID_BUTTON_ONLINE_SUPPORT_PAGE", "Online Support",
     "Open the Kolvera support page\nOnline Support", "system-help", "", Kind::Command},
    {ID_HELP, "ID_HELP", "&Help Topics", "Open the help file\nHelp Topics", "help-contents", "F1", Kind::Command},
    {ID_APP_ABOUT, "ID_APP_ABOUT", "&About Ferrulo...",
     "Display program information, version number and copyright\nAbout", "help-about", "", Kind::Command},

    {ID_BUTTON_PRODUCT_VEXAL_UI, "ID_BUTTON_PRODUCT_VEXAL_UI", "Vexal UI",
     "Read about Vexal UI, gradient banners and controls for desktop programs\nVexal UI", "applications-graphics",
     "", Kind::Command},
    {ID_BUTTON_PRODUCT_PLIMSA_LINKS, "ID_BUTTON_PRODUCT_PLIMSA_LINKS", "Plimsa Links",
     "Read about Plimsa Links, hyperlink controls for dialogs\nPlimsa Links", "insert-link", "", Kind::Command},
    {ID_BUTTON_PRODUCT_ORLENTA_NOTES, "ID_BUTTON_PRODUCT_ORLENTA_NOTES", "Orlenta Notes",
     "Read about Orlenta Notes, a notebook for project documents\nOrlenta Notes", "accessories-text-editor", "",
     Kind::Command},
    {ID_BUTTON_PRODUCT_DRIVE_INVENTORY, "ID_BUTTON_PRODUCT_DRIVE_INVENTORY", "Drive Inventory",
     "Read about Drive Inventory, a browser of disks and volumes\nDrive Inventory", "drive-harddisk", "",
     Kind::Command},

    {ID_APP_MENU_NEW, "ID_APP_MENU_NEW", "&New", "Create a new document\nNew", "document-new", "", Kind::NoHandler},
    {ID_APP_MENU_OPEN, "ID_APP_MENU_OPEN", "&Open...", "Open an existing document\nOpen", "document-open", "",
     Kind::Command},
    {ID_APP_MENU_NEW_WIZARD, "ID_APP_MENU_NEW_WIZARD", "New &Wizard",
     "Create a new document with a wizard\nNew Wizard", "", "", Kind::NoHandler},
    {ID_APP_MENU_SAVE, "ID_APP_MENU_SAVE", "&Save", "Save the active document\nSave", "document-save", "",
     Kind::NoHandler},
    {ID_APP_MENU_SAVE_AS, "ID_APP_MENU_SAVE_AS", "Save &As...", "Save the active document with a new name\nSave As",
     "document-save-as", "", Kind::NoHandler},
    {ID_FILE_EXPORT_RESULTS, "ID_FILE_EXPORT_RESULTS", "&Export Results...",
     "Write the current results to a CSV, JSON or HTML file\nExport Results", "document-save", "Ctrl+E",
     Kind::Command},
    {ID_FILE_CLOSE, "ID_FILE_CLOSE", "&Close", "Close the active document\nClose", "window-close", "", Kind::Command},
    {ID_APP_EXIT, "ID_APP_EXIT", "E&xit", "Quit the application\nExit", "application-exit", "", Kind::Command},

    {ID_FILE_NEW, "ID_FILE_NEW", "&New", "Create a new document\nNew", "document-new", "Ctrl+N", Kind::Command},
    {ID_FILE_OPEN, "ID_FILE_OPEN", "&Open...", "Open an existing document\nOpen", "document-open", "Ctrl+O",
     Kind::Command},
    {ID_FILE_SAVE, "ID_FILE_SAVE", "&Save", "Save the active document\nSave", "document-save", "Ctrl+S",
     Kind::Command},

    {ID_FILE_PRINT, "ID_FILE_PRINT", "&Print...", "Print the active document\nPrint", "document-print", "Ctrl+P",
     Kind::Command},
    {ID_EDIT_UNDO, "ID_EDIT_UNDO", "&Undo", "Undo the last action\nUndo", "edit-undo", "Ctrl+Z; Alt+Backspace",
     Kind::Command},
    {ID_EDIT_CUT, "ID_EDIT_CUT", "Cu&t", "Cut the selection and put it on the Clipboard\nCut", "edit-cut",
     "Ctrl+X; Shift+Del", Kind::Command},
    {ID_EDIT_COPY, "ID_EDIT_COPY", "&Copy", "Copy the selection and put it on the Clipboard\nCopy", "edit-copy",
     "Ctrl+C; Ctrl+Ins", Kind::Command},
    {ID_EDIT_PASTE, "ID_EDIT_PASTE", "&Paste", "Insert Clipboard contents\nPaste", "edit-paste",
     "Ctrl+V; Shift+Ins", Kind::Command},
    {ID_NEXT_PANE, "ID_NEXT_PANE", "Next Pane", "Switch to the next window pane\nNext Pane", "", "F6",
     Kind::Command},
    {ID_PREV_PANE, "ID_PREV_PANE", "Previous Pane", "Switch back to the previous window pane\nPrevious Pane", "",
     "Shift+F6", Kind::Command},
    {ID_RIBBON_FOCUS, "ID_RIBBON_FOCUS", "Ribbon", "Move the keyboard focus to the ribbon\nRibbon", "",
     "F10; Ctrl+F6", Kind::Command},
};
// clang-format on

struct MenuItem {
    // An id of 0 with a null text marks a separator rather than a command.
    int id;
    const char* text;
};

// Every non-separator id here must have a row in Commands: CreateDuplicatesMenu dereferences
// action(id) without a null check.
const MenuItem DuplicatesMenuItems[] = {
    {ID_BUTTON_CHECK_ALL_DUPLICATES, "&Check All Duplicates"},
    {ID_BUTTON_CHECK_NONE, "&UnCheck All Duplicates"},
    {ID_BUTTON_INVERT_SELECTION, "&Invert Checks"},
    {0, nullptr},
    {ID_BUTTON_COMPARE_CONTENTS, "Compare &Contents"},
    {0, nullptr},
    {IDC_BUTTON_DELETE_SELECTED_DUPLICATES, "&Delete Selected"},
    {IDC_BUTTON_DELETE_ALL_SELECTED_DUPLICATES, "Delete All Selected"},
    {IDC_BUTTON_DELETE_ALL_DUPLICATES, "Delete All Duplicates"},
};

// A status bar shows text literally, so the mnemonic markers of a menu-style prompt would show as stray "&".
QString WithoutMnemonics(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    // An "&" followed by another character is dropped and that character kept, so "&Delete
    // Selected" becomes "Delete Selected" and "&&" becomes a single "&"; an "&" as the last
    // character stays.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

} // namespace

// The icons live in a static library, whose resource object the linker would leave out unless called for.
static void LoadIconResources()
{
    // A function-local static is initialised once, and thread-safely under C++11, so
    // Q_INIT_RESOURCE runs only on the first call however many icons are built.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)loaded;
}

namespace
{

// The ribbon's pictures are our own, drawn in one style (scripts/make-icons.py) and compiled in, so that no
// desktop icon theme mixes its style in. Each size is drawn for itself; Qt picks the nearest for other sizes.
QIcon RibbonIcon(const QString& name)
{
    LoadIconResources();
    QIcon icon;
    // Only sizes whose PNG exists are added, so a name drawn at 16 and 32 alone yields an icon
    // with two pixmaps and Qt scales those for 24 or 48.
    for (int size : {16, 24, 32, 48}) {
        const QString file = QStringLiteral(":/icons/ribbon/%1-%2.png").arg(name).arg(size);
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    // A theme icon here would mix another style in: a new command needs its picture in scripts/make-icons.py.
    if (icon.isNull())
        qWarning("No ribbon icon is drawn for \"%s\"", qPrintable(name));
    return icon;
}

} // namespace

// Public access to the same resource lookup the commands use, so non-command buttons match the
// commands' style.
QIcon CommandSet::Icon(const QString& name)
{
    return RibbonIcon(name);
}

QIcon CommandSet::ApplicationIcon()
{
    LoadIconResources();
    QIcon icon;
    // Unlike RibbonIcon, files are added without checking that they exist, so all eight sizes are
    // expected in the resource.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/app/%1.png").arg(size), QSize(size, size));
    return icon;
}

// The looks group is parented to this object, as is every action created below, so all are
// destroyed with the CommandSet.
CommandSet::CommandSet(QObject* parent) : QObject(parent), looks(new QActionGroup(this))
{
    looks->setExclusive(true);
    for (const CommandEntry& entry : Commands) {
        // The table text keeps its "&" mnemonic markers; only the status tip and a Look's tooltip
        // have them stripped.
        auto* action = new QAction(QString::fromUtf8(entry.text), this);
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setData(entry.id);
        // A held key must not run a scan or a deletion over and over.
        action->setAutoRepeat(false);

        QString prompt;
        QString toolTip;
        // For a Look, e.g. "Windows Style &Off", the tooltip becomes "Windows Style Off" and the
        // prompt "Switch the application look to Windows Style Off"; the row's empty prompts
        // string is ignored.
        if (entry.kind == Kind::Look) {
            toolTip = WithoutMnemonics(action->text());
            prompt = QStringLiteral("Switch the application look to %1").arg(toolTip);
        } else {
            const QString prompts = QString::fromUtf8(entry.prompts);
            // With no line feed, indexOf returns -1: left(-1) gives the whole string and mid(0)
            // the whole string too, so prompt and tooltip are then the same text.
            const qsizetype lineFeed = prompts.indexOf(u'\n');
            prompt = WithoutMnemonics(prompts.left(lineFeed));
            // Only the prompt loses its mnemonics; the tooltip part is used as written.
            toolTip = prompts.mid(lineFeed + 1);
        }
        action->setStatusTip(prompt);

        if (*entry.iconName != '\0')
            action->setIcon(RibbonIcon(QString::fromLatin1(entry.iconName)));
        if (*entry.shortcuts != '\0') {
            // Sequences are separated by "; ", so "Ctrl+D; F5" yields two shortcuts, and the
            // tooltip "Scan for Duplicates" becomes "Scan for Duplicates (Ctrl+D, F5)", written in
            // the platform's native key names.
            const QList<QKeySequence> keys = QKeySequence::listFromString(QString::fromLatin1(entry.shortcuts));
            action->setShortcuts(keys);
            // Qt::WidgetShortcut makes the keys fire only while the widget the action was added to
            // has the focus, which is how Del is kept out of text fields.
            if (entry.keyScope == KeyScope::FocusedView)
                action->setShortcutContext(Qt::WidgetShortcut);
            // Keys that nothing on the screen shows are keys nobody finds: the tooltip names them.
            QStringList names;
            for (const QKeySequence& key : keys)
                names << key.toString(QKeySequence::NativeText);
            toolTip += QStringLiteral(" (%1)").arg(names.join(QStringLiteral(", ")));
        }
        action->setToolTip(toolTip);

        // Adding a checkable action to the exclusive group means checking one look unchecks the
        // one checked before.
        if (entry.kind == Kind::Look) {
            action->setCheckable(true);
            looks->addAction(action);
        }
        if (entry.kind == Kind::NoHandler)
            action->setEnabled(false);

        // ordered keeps table order for actions(), while byId serves lookups by the number also
        // stored in data().
        ordered.append(action);
        byId.insert(entry.id, action);
    }
}

QAction* CommandSet::action(int id) const
{
    // An unknown id gives nullptr rather than inserting an empty entry into byId.
    return byId.value(id, nullptr);
}

QList<QAction*> CommandSet::actions() const
{
    return ordered;
}

QMenu* CommandSet::CreateDuplicatesMenu(QWidget* parent) const
{
    // The menu is parented to the caller's widget, so it lives and dies with that widget rather
    // than with this CommandSet.
    auto* menu = new QMenu(QStringLiteral("Sorting"), parent);
    menu->setObjectName(QStringLiteral("duplicatesMenu"));
    for (const MenuItem& item : DuplicatesMenuItems) {
        // The {0, nullptr} rows become separators, splitting the items into check, compare and
        // delete groups.
        if (item.text == nullptr) {
            menu->addSeparator();
            continue;
        }
        QAction* command = action(item.id);
        // Each item is a new action with the menu's own wording but the command's icon, status tip
        // and current enabled state.
        auto* entry = menu->addAction(command->icon(), QString::fromUtf8(item.text));
        entry->setObjectName(command->objectName() + QStringLiteral("_Menu"));
        entry->setData(item.id);
        entry->setStatusTip(command->statusTip());
        entry->setEnabled(command->isEnabled());
        // The frame enables and disables the command (431 while nothing is checked); the menu item follows it.
        connect(command, &QAction::changed, entry, [command, entry] { entry->setEnabled(command->isEnabled()); });
        // Triggering the item calls the command's trigger(), so the handlers connected to the
        // command run with no connection to the menu item itself; a disabled command ignores
        // trigger().
        connect(entry, &QAction::triggered, command, &QAction::trigger);
    }
    return menu;
}

QString CommandSet::ProductPageAddress(int id)
{
    // Only the four product ids have a page; every other id falls to the default and gets an empty
    // QString, which callers can test with isEmpty().
    switch (id) {
    case ID_BUTTON_PRODUCT_VEXAL_UI:
        return QStringLiteral("https://www.kolvera.com/products/vexal-ui/");
    case ID_BUTTON_PRODUCT_PLIMSA_LINKS:
        return QStringLiteral("https://www.kolvera.com/products/plimsa-links/");
    case ID_BUTTON_PRODUCT_ORLENTA_NOTES:
        return QStringLiteral("https://www.kolvera.com/products/orlenta-notes/");
    case ID_BUTTON_PRODUCT_DRIVE_INVENTORY:
        return QStringLiteral("https://www.kolvera.com/products/drive-inventory/");
    default:
        return {};
    }
}
