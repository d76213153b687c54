#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class CommandSet;
class CRibbonCategory;
class QAction;
class QKeyEvent;
class QLabel;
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
// "ribbonSmallButton", "ribbonKeyTip".
//
// The keyboard: F10, Ctrl+F6 or F6 (through the frame) bring the focus onto the current tab; arrows move
// between the tabs and buttons, Enter and Space press, Escape gives the focus back to where it was. Alt pressed
// and released alone shows key tips: a letter over each tab and tab-row button, then, after a tab's letter, a
// letter over each button of that tab; the letter presses, Escape steps back a level.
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

    // Moves the keyboard focus onto the current tab, remembering where it was.
    void FocusRibbon();
    // Gives the focus back to the widget that had it before the ribbon took it.
    void LeaveRibbon();
    // Whether the focus is on one of the ribbon's controls.
    bool hasKeyboardFocus() const;

    enum class KeyTipLevel { None, Tabs, Category };
    // Tabs: the tabs and the tab-row buttons; Category: the buttons of a category (the current one).
    void ShowKeyTips(KeyTipLevel level);
    void HideKeyTips();
    KeyTipLevel keyTipLevel() const { return tipLevel; }
    // The key tips on the screen: the letter, and the name of the tab or command it presses.
    QMap<QString, QString> shownKeyTips() const;

signals:
    void RecentDocumentActivated(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct KeyTip {
        QString letter;
        QString name;
        QWidget* target; // the control the letter stands over
        QRect area;      // where over the target, in the target's coordinates
        std::function<void()> press;
    };
    QList<KeyTip> KeyTipsOf(KeyTipLevel level);
    bool HandleKeyTipKey(QKeyEvent* event);
    bool HandleNavigationKey(QWidget* control, QKeyEvent* event);
    // The rows of focusable controls top to bottom: quick access, tab row, the current category's buttons.
    QList<QList<QWidget*>> KeyboardRows() const;
    QList<QWidget*> AllKeyboardControls() const;
    void SetControlsFocusable(bool focusable);
    void MoveFocusTo(QWidget* control);
    void PressControl(QWidget* control);
    void OnFocusChanged(QWidget* old, QWidget* now);
    bool IsInThisWindow(const QWidget* widget) const;

    void BuildApplicationMenu(CommandSet* commands);
    QWidget* BuildQuickAccessRow(CommandSet* commands);
    QWidget* BuildTabRow(CommandSet* commands);
    void BuildCategories(CommandSet* commands);
    void ShowApplicationMenu();

    QList<QToolButton*> quickAccessButtons;
    QToolButton* styleButton = nullptr;
    QToolButton* aboutButton = nullptr;
    QPointer<QWidget> focusBeforeRibbon;
    bool altAlone = false;
    KeyTipLevel tipLevel = KeyTipLevel::None;
    QList<KeyTip> shownTips;
    QList<QLabel*> tipLabels;
    QToolButton* applicationButton = nullptr;
    QMenu* applicationMenuWidget = nullptr;
    QAction* recentDocumentsEnd = nullptr;
    QList<QAction*> recentDocumentActions;
    QTabBar* tabBar = nullptr;
    QStackedWidget* categoryArea = nullptr;
    QList<CRibbonCategory*> categories;
};
