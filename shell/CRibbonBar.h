#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class CommandSet;
class CRibbonCategory;
class QAction;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

// The ribbon of the main window: a quick access row, a tab row (application button, categories, "Style" menu
// and about button) and, below it, the panels of the current category. Every button triggers an action of the
// CommandSet it was built from.
//
// It paints nothing in fixed colours: backgrounds and texts come from palette roles, and the parts carry object
// names a style sheet can address: "ribbon", "ribbonApplicationButton", "ribbonQuickAccess",
// "ribbonQuickAccessButton", "ribbonTabBar", "ribbonStyleButton", "ribbonAboutButton", "ribbonCategoryArea",
// "ribbonCategory", "ribbonPanel", "ribbonPanelTitle", "ribbonSeparator", "ribbonLargeButton",
// "ribbonSmallButton".
class CRibbonBar : public QWidget
{
    Q_OBJECT

public:
    CRibbonBar(CommandSet* commands, QWidget* parent);

    // The "File" menu of the application button, with the recent documents below its commands.
    QMenu* applicationMenu() const { return applicationMenuWidget; }
    // Up to seven paths, most recent first; they are listed under "Recent Documents".
    void SetRecentDocuments(const QStringList& paths);

    QStringList categoryNames() const;
    void SetCurrentCategory(int index);
    int currentCategory() const;

    // Titles of the panels of a category, left to right.
    QStringList panelTitles(int category) const;
    // The actions of a panel's buttons in their order; a menu button contributes an action whose menu() holds
    // the menu's commands.
    QList<QAction*> panelActions(int category, int panel) const;

signals:
    void RecentDocumentActivated(const QString& path);

private:
    void BuildApplicationMenu(CommandSet* commands);
    QWidget* BuildQuickAccessRow(CommandSet* commands);
    QWidget* BuildTabRow(CommandSet* commands);
    void BuildCategories(CommandSet* commands);
    void ShowApplicationMenu();

    QToolButton* applicationButton = nullptr;
    QMenu* applicationMenuWidget = nullptr;
    QAction* recentDocumentsEnd = nullptr;
    QList<QAction*> recentDocumentActions;
    QTabBar* tabBar = nullptr;
    QStackedWidget* categoryArea = nullptr;
    QList<CRibbonCategory*> categories;
};
