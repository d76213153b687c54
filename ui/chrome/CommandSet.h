#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QAction;
class QIcon;
class QActionGroup;
class QMenu;
class QWidget;

// Every command of the main window as one QAction: objectName is the resource name, data() the numeric id
// (CommandIds.h), the status tip the status-line prompt. Ribbon buttons, menus and keyboard shortcuts
// all trigger these same actions; the main frame connects them to their handlers.
class CommandSet : public QObject
{
    Q_OBJECT

public:
    explicit CommandSet(QObject* parent);

    // nullptr when no command has this id.
    QAction* action(int id) const;
    // In a fixed order; the frame adds them to the window so that their shortcuts work everywhere in it.
    QList<QAction*> actions() const;
    // The application looks 205-210 and 215-219: checkable, at most one checked.
    QActionGroup* lookGroup() const { return looks; }

    // The check-and-delete popup shown on a right click in the duplicates pane and the members view. Its items
    // carry menu wording of their own but trigger the commands of this set (and follow their enabled state).
    // The menu belongs to parent.
    QMenu* CreateDuplicatesMenu(QWidget* parent) const;

    // Address of the page about the maker's product that a Kolvera command (32700-32703) opens; empty for any
    // other id.
    static QString ProductPageAddress(int id);

    // One of the ribbon's own icons, by its freedesktop action name (edit-find, user-trash, ...), in every size
    // the ribbon and menus use, for buttons that are not commands. Null for a name the ribbon has no icon for.
    static QIcon Icon(const QString& name);
    // Ferrulo's application icon, 16 to 256 pixels: the window icon and the about box's picture.
    static QIcon ApplicationIcon();

private:
    QList<QAction*> ordered;
    QMap<int, QAction*> byId;
    QActionGroup* looks = nullptr;
};
