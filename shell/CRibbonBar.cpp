/*
 * Builds the main window's ribbon from a CommandSet's actions and keeps each category page fitted
 * to the width it is given. CRibbonBar creates the application menu, the quick access row and the
 * tab row, then one CRibbonCategory per tab, whose page index in the stack matches its tab index
 * and its place in categories. Each category lays out CRibbonPanel objects separated by lines.
 * Every panel holds both a large and a small CRibbonButton for each command, and FitToWidth
 * switches panels between the two sets on resize and on a tab change. Buttons take their text,
 * icon and state from the shared actions, so enabling or checking an action shows on every button
 * bound to it.
 */
#include "shell/CRibbonBar.h"

#include "shell/CommandIds.h"
#include "shell/CommandSet.h"

#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <initializer_list>

namespace
{

// Side of a large button's icon in pixels; it also sets the height of every panel's button area
// through ButtonAreaHeight, and a large button's minimum width (32 + 20 = 52).
constexpr int LargeIconSize = 32;
// Side of the icons of small buttons, quick access buttons and the about button.
constexpr int SmallIconSize = 16;
// A shrunk panel stacks its small buttons in columns of this many, each button a third of the
// button area high; a fourth command starts a second column.
constexpr int SmallButtonsPerColumn = 3;
// Only the first seven paths passed to SetRecentDocuments are listed, so the mnemonics run from 1
// to 7 and stay single digits.
constexpr int MaxRecentDocuments = 7;
// Width of the application menu in pixels; the width a recent document path is elided to is
// derived from it.
constexpr int RecentDocumentsWidth = 300;

// Large ribbon buttons carry their label on two lines under the icon, broken at the blank nearest the middle,
// so that long labels do not make a button much wider than its neighbours.
QString BreakIntoTwoLines(const QString& label)
{
    // The blank nearest the middle wins, and on a tie the earlier one stays because the test is
    // strict. For "Delete All Duplicates" (21 characters) the middle is 10 and the blanks sit at 6
    // and 10, so the result is "Delete All" over "Duplicates".
    const qsizetype middle = label.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == u' ' && (best < 0 || std::abs(i - middle) < std::abs(best - middle)))
            best = i;
    }
    // A label without blanks stays on one line.
    if (best < 0)
        return label;
    // The chosen blank itself becomes the line break, so neither line starts or ends with it.
    return label.left(best) + u'\n' + label.mid(best + 1);
}

// The height shared by every panel's button area: one large icon over two lines of text.
int ButtonAreaHeight(const QFont& font)
{
    // Adds 12 pixels to the icon and two lines of text; with a line spacing of 16 the area is 32 +
    // 32 + 12 = 76 pixels high.
    return LargeIconSize + 2 * QFontMetrics(font).lineSpacing() + 12;
}

// Chooses the icon size, text placement and object name of a CRibbonButton; it is fixed at
// construction.
enum class ButtonSize { Large, Small };

// A ribbon button in one of two sizes; it takes its text, icon and state from an action or a menu,
// and in the large size keeps its label broken over two lines.
class CRibbonButton : public QToolButton
{
public:
    CRibbonButton(ButtonSize size, QWidget* parent) : QToolButton(parent), size(size)
    {
        setAutoRaise(true);
        // Like a toolbar, the ribbon leaves the keyboard focus in the panes; its commands have shortcuts.
        setFocusPolicy(Qt::NoFocus);
        // The two object names let a style sheet address large and small buttons separately.
        if (size == ButtonSize::Large) {
            setObjectName(QStringLiteral("ribbonLargeButton"));
            setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            setIconSize(QSize(LargeIconSize, LargeIconSize));
        } else {
            setObjectName(QStringLiteral("ribbonSmallButton"));
            setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            setIconSize(QSize(SmallIconSize, SmallIconSize));
        }
    }

    // Binds the button to an action so that clicks trigger it and its enabled and checked state
    // show; the label is broken afterwards because setDefaultAction copies the action's one-line
    // text.
    void Bind(QAction* action)
    {
        setDefaultAction(action);
        RelabelIfLarge();
    }

    // A button that opens a menu shows the menu's title and icon and opens it on any click.
    void BindMenu(QMenu* menu)
    {
        // Only the large button breaks the title; the tooltip keeps the whole title on one line.
        setText(size == ButtonSize::Large ? BreakIntoTwoLines(menu->title()) : menu->title());
        setIcon(menu->icon());
        setToolTip(menu->title());
        setMenu(menu);
        // InstantPopup opens the menu on a press anywhere on the button, since a menu button has
        // no action of its own to trigger.
        setPopupMode(QToolButton::InstantPopup);
    }

protected:
    void actionEvent(QActionEvent* event) override
    {
        // QToolButton copies the action's text again on every change of the action (enabled, checked, ...).
        QToolButton::actionEvent(event);
        // Without this, a large label would fall back to one line after the first change of its
        // action.
        RelabelIfLarge();
    }

private:
    // Uses iconText, which Qt derives from the action's text without its mnemonic ampersand when
    // no icon text is set.
    void RelabelIfLarge()
    {
        if (size == ButtonSize::Large && defaultAction() != nullptr)
            setText(BreakIntoTwoLines(defaultAction()->iconText()));
    }

    // Kept so that every later bind or action change knows whether to break the label.
    ButtonSize size;
};

// The application button is drawn like a highlighted tab; its colours follow the palette, so a look change
// recolours it.
class CRibbonApplicationButton : public QToolButton
{
public:
    // The text is fixed; a click opens the application menu through
    // CRibbonBar::ShowApplicationMenu.
    explicit CRibbonApplicationButton(QWidget* parent) : QToolButton(parent)
    {
        setObjectName(QStringLiteral("ribbonApplicationButton"));
        setText(QStringLiteral("File"));
        setToolTip(QStringLiteral("File"));
        setFocusPolicy(Qt::NoFocus);
        // WA_Hover makes Qt repaint the button when the pointer enters and leaves, so the lighter
        // hover colour in paintEvent appears and goes away.
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Leaves 18 pixels on each side of the text and 6 above and below it.
        return {metrics.horizontalAdvance(text()) + 36, metrics.height() + 12};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor back = palette().color(QPalette::Highlight);
        // Pressed wins over hovered; a factor of 115 makes the colour 15% darker or lighter, so
        // both states stay visible in any palette.
        if (isDown())
            back = back.darker(115);
        else if (underMouse())
            back = back.lighter(115);
        painter.fillRect(rect(), back);
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The vertical line placed between two neighbouring panels of a category; its colour comes from
// the Mid role, and its width of 1 pixel enters FitToWidth's sum.
QFrame* MakeSeparator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("ribbonSeparator"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    line->setFixedWidth(1);
    return line;
}

} // namespace

// One labelled group of buttons. A panel that need not always show large buttons can switch to small buttons
// stacked in columns when its category runs out of width.
class CRibbonPanel : public QWidget
{
public:
    // AlwaysLarge panels keep their large buttons at any width; MayShrink panels can switch to
    // small columns.
    enum class Sizing { MayShrink, AlwaysLarge };

    // Builds both button areas up front at the same fixed height, so switching between sizes never
    // changes the ribbon's height.
    CRibbonPanel(const QString& title, Sizing sizing, QWidget* parent) : QWidget(parent), sizing(sizing)
    {
        setObjectName(QStringLiteral("ribbonPanel"));
        setAttribute(Qt::WA_StyledBackground);

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->setSpacing(2);

        const int areaHeight = ButtonAreaHeight(font());
        largeRow = new QWidget(this);
        largeRow->setFixedHeight(areaHeight);
        largeLayout = new QHBoxLayout(largeRow);
        largeLayout->setContentsMargins(0, 0, 0, 0);
        largeLayout->setSpacing(2);

        smallColumns = new QWidget(this);
        smallColumns->setFixedHeight(areaHeight);
        smallLayout = new QHBoxLayout(smallColumns);
        smallLayout->setContentsMargins(0, 0, 0, 0);
        smallLayout->setSpacing(4);
        // The panel starts with large buttons; only SetShrunk shows the small columns.
        smallColumns->hide();

        titleLabel = new QLabel(title, this);
        titleLabel->setObjectName(QStringLiteral("ribbonPanelTitle"));
        titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        titleLabel->setForegroundRole(QPalette::Text);

        // Both areas sit in the layout at once, but only the visible one takes space, so the title
        // stays at the bottom in either size.
        layout->addWidget(largeRow, 0, Qt::AlignHCenter);
        layout->addWidget(smallColumns, 0, Qt::AlignHCenter);
        layout->addWidget(titleLabel);
    }

    QString Title() const { return titleLabel->text(); }
    QList<QAction*> Actions() const { return actions; }

    // Each command gets a large and a small button bound to the same action, so switching sizes
    // only toggles which set shows, and both sets stay in step with the action.
    void AddCommand(QAction* action)
    {
        AddLarge()->Bind(action);
        AddSmall()->Bind(action);
        actions.append(action);
    }

    void AddMenu(QMenu* menu)
    {
        AddLarge()->BindMenu(menu);
        AddSmall()->BindMenu(menu);
        // The menu's menuAction stands for it in Actions, so panelActions can reach the menu's
        // commands through it.
        actions.append(menu->menuAction());
    }

    bool CanShrink() const { return sizing == Sizing::MayShrink; }
    // isVisibleTo(this) asks whether the small area would show once the panel shows, so the answer
    // holds while the category page is hidden.
    bool IsShrunk() const { return smallColumns->isVisibleTo(this); }

    void SetShrunk(bool shrunk)
    {
        // Nothing changes when the panel already has the wanted size or when an AlwaysLarge panel
        // is asked to shrink; growing back is always allowed.
        if (shrunk == IsShrunk() || (shrunk && !CanShrink()))
            return;
        largeRow->setVisible(!shrunk);
        smallColumns->setVisible(shrunk);
    }

    // The width the panel would take in either size, read from the size hints of the shown or
    // hidden area, so it can be asked before switching. The title is never broken, so a long title
    // can make the panel wider than its buttons.
    int WidthWhen(bool shrunk) const
    {
        const QWidget* content = shrunk ? smallColumns : largeRow;
        const QMargins margins = layout()->contentsMargins();
        return qMax(content->sizeHint().width(), titleLabel->sizeHint().width()) + margins.left() + margins.right();
    }

private:
    CRibbonButton* AddLarge()
    {
        auto* button = new CRibbonButton(ButtonSize::Large, largeRow);
        // A large button fills the row's fixed height, the same area height that a small column
        // shares among its three buttons.
        button->setFixedHeight(largeRow->height());
        button->setMinimumWidth(LargeIconSize + 20);
        largeLayout->addWidget(button);
        return button;
    }

    CRibbonButton* AddSmall()
    {
        // Starts a new column when none exists yet or the last one is full; with four commands the
        // columns hold three and one.
        if (column == nullptr || column->count() == SmallButtonsPerColumn) {
            column = new QVBoxLayout;
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            column->setAlignment(Qt::AlignTop);
            smallLayout->addLayout(column);
        }
        auto* button = new CRibbonButton(ButtonSize::Small, smallColumns);
        // With an area of 76 pixels each small button is 76 / 3 = 25 pixels high, the integer
        // division dropping the remainder.
        button->setFixedHeight(smallColumns->height() / SmallButtonsPerColumn);
        column->addWidget(button, 0, Qt::AlignLeft);
        return button;
    }

    // Set at construction and never changed.
    Sizing sizing;
    QWidget* largeRow = nullptr;
    QHBoxLayout* largeLayout = nullptr;
    QWidget* smallColumns = nullptr;
    QHBoxLayout* smallLayout = nullptr;
    // The column AddSmall is filling; null until the first small button is added.
    QVBoxLayout* column = nullptr;
    QLabel* titleLabel = nullptr;
    // One action per command or menu, in the order added, returned by Actions for
    // CRibbonBar::panelActions.
    QList<QAction*> actions;
};

// The panels of one ribbon tab, left to right, separated by thin lines.
class CRibbonCategory : public QWidget
{
public:
    CRibbonCategory(const QString& name, QWidget* parent) : QWidget(parent), name(name)
    {
        setObjectName(QStringLiteral("ribbonCategory"));
        // The page may be narrower than its panels: they then shrink, and what still does not fit is cut off
        // on the right instead of forcing the window wider.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row = new QHBoxLayout(this);
        row->setContentsMargins(4, 3, 4, 1);
        row->setSpacing(3);
        // The stretch stays the last item, so panels pack to the left and extra width collects on
        // the right.
        row->addStretch(1);
    }

    QString Name() const { return name; }
    QList<CRibbonPanel*> Panels() const { return panels; }

    // Adds a panel at the right end of the row, with a separator before it unless it is the first.
    CRibbonPanel* AddPanel(const QString& title, CRibbonPanel::Sizing sizing)
    {
        // Keep the stretch last.
        const int at = row->count() - 1;
        // The separator takes the stretch's old place; the panel is then inserted before the
        // stretch again, landing after the separator.
        if (!panels.isEmpty())
            row->insertWidget(at, MakeSeparator(this));
        auto* panel = new CRibbonPanel(title, sizing, this);
        row->insertWidget(row->count() - 1, panel);
        panels.append(panel);
        return panel;
    }

    // Shrinks panels from the right until the category fits into the given width, and grows them back when the
    // width returns.
    void FitToWidth(int width)
    {
        const QMargins margins = row->contentsMargins();
        int needed = margins.left() + margins.right();
        // Sums every panel at full size plus, between neighbours, the 1-pixel separator and two
        // gaps of row spacing: with a spacing of 3, each further panel costs 7 pixels more.
        for (int i = 0; i < panels.size(); ++i)
            needed += panels[i]->WidthWhen(false) + (i > 0 ? 1 + 2 * row->spacing() : 0);
        // Walks from the right, shrinking only while the sum still exceeds the width. With a width
        // of 600 and a need of 700, an AlwaysLarge panel at the right is passed over, the next one
        // saving 80 leaves 620, and one more saving 50 leaves 570, so the panels left of it stay
        // large.
        for (qsizetype i = panels.size() - 1; i >= 0; --i) {
            CRibbonPanel* panel = panels[i];
            const bool shrink = needed > width && panel->CanShrink();
            if (shrink)
                needed -= panel->WidthWhen(false) - panel->WidthWhen(true);
            // Every panel gets an explicit state on each call, so a wider page grows back panels
            // shrunk earlier; since the sum starts from full widths, the outcome does not depend
            // on the previous state.
            panel->SetShrunk(shrink);
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Refits at every resize of the page; with the Ignored horizontal policy that width is
        // whatever the stack gives the page.
        FitToWidth(event->size().width());
    }

private:
    QString name;
    QHBoxLayout* row = nullptr;
    QList<CRibbonPanel*> panels;
};

// Order matters: the tab bar and the category area must exist before BuildCategories adds tabs and
// pages to both.
CRibbonBar::CRibbonBar(CommandSet* commands, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ribbon"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    BuildApplicationMenu(commands);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BuildQuickAccessRow(commands));
    layout->addWidget(BuildTabRow(commands));

    categoryArea = new QStackedWidget(this);
    categoryArea->setObjectName(QStringLiteral("ribbonCategoryArea"));
    categoryArea->setAttribute(Qt::WA_StyledBackground);
    categoryArea->setAutoFillBackground(true);
    categoryArea->setBackgroundRole(QPalette::Base);
    layout->addWidget(categoryArea);

    auto* bottomLine = new QFrame(this);
    bottomLine->setObjectName(QStringLiteral("ribbonSeparator"));
    bottomLine->setFrameShape(QFrame::HLine);
    bottomLine->setFrameShadow(QFrame::Plain);
    bottomLine->setForegroundRole(QPalette::Mid);
    bottomLine->setFixedHeight(1);
    layout->addWidget(bottomLine);

    BuildCategories(commands);
    // Connected only once the tabs exist, so adding the first tab, which makes it current, does
    // not reach SetCurrentCategory during construction.
    connect(tabBar, &QTabBar::currentChanged, this, &CRibbonBar::SetCurrentCategory);
}

void CRibbonBar::BuildApplicationMenu(CommandSet* commands)
{
    applicationMenuWidget = new QMenu(QStringLiteral("File"), this);
    applicationMenuWidget->setObjectName(QStringLiteral("ribbonApplicationMenu"));
    applicationMenuWidget->setToolTipsVisible(true);
    // The same width that the path eliding in SetRecentDocuments assumes.
    applicationMenuWidget->setMinimumWidth(RecentDocumentsWidth);
    for (int id : {ID_APP_MENU_NEW, ID_APP_MENU_OPEN, ID_APP_MENU_NEW_WIZARD, ID_APP_MENU_SAVE, ID_APP_MENU_SAVE_AS,
                   ID_FILE_EXPORT_RESULTS})
        applicationMenuWidget->addAction(commands->action(id));
    applicationMenuWidget->addSeparator();
    applicationMenuWidget->addAction(commands->action(ID_FILE_CLOSE));
    applicationMenuWidget->addSection(QStringLiteral("Recent Documents"));
    // This separator marks where recent document entries are inserted: they land between the
    // "Recent Documents" section and the exit command, in the order inserted.
    recentDocumentsEnd = applicationMenuWidget->addSeparator();
    applicationMenuWidget->addAction(commands->action(ID_APP_EXIT));
}

QWidget* CRibbonBar::BuildQuickAccessRow(CommandSet* commands)
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("ribbonQuickAccess"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 0);
    layout->setSpacing(1);
    // Plain tool buttons rather than CRibbonButton, so their labels are never broken; they show
    // each action's icon at the small size.
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE}) {
        auto* button = new QToolButton(row);
        button->setObjectName(QStringLiteral("ribbonQuickAccessButton"));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(SmallIconSize, SmallIconSize));
        button->setDefaultAction(commands->action(id));
        layout->addWidget(button);
    }
    // Keeps the three buttons at the left end of the row.
    layout->addStretch(1);
    return row;
}

QWidget* CRibbonBar::BuildTabRow(CommandSet* commands)
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("ribbonTabRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 0);
    layout->setSpacing(4);

    applicationButton = new CRibbonApplicationButton(row);
    connect(applicationButton, &QToolButton::clicked, this, &CRibbonBar::ShowApplicationMenu);
    layout->addWidget(applicationButton, 0, Qt::AlignBottom);

    tabBar = new QTabBar(row);
    tabBar->setObjectName(QStringLiteral("ribbonTabBar"));
    // Without the base line and with non-expanding tabs, each tab keeps its natural width and no
    // line is drawn under the tabs.
    tabBar->setDrawBase(false);
    tabBar->setExpanding(false);
    tabBar->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(tabBar, 0, Qt::AlignBottom);
    layout->addStretch(1);

    // The menu belongs to the row; the button opens it on any press, like a menu CRibbonButton.
    auto* styleMenu = new QMenu(QStringLiteral("Style"), row);
    styleMenu->setObjectName(QStringLiteral("ribbonStyleMenu"));
    for (int id : {ID_VIEW_APPLOOK_OFF_2007_AQUA, ID_VIEW_APPLOOK_OFF_2007_SILVER, ID_VIEW_APPLOOK_OFF_2007_BLUE,
                   ID_VIEW_APPLOOK_OFF_2007_BLACK, ID_VIEW_APPLOOK_WINDOWS_7})
        styleMenu->addAction(commands->action(id));
    auto* styleButton = new QToolButton(row);
    styleButton->setObjectName(QStringLiteral("ribbonStyleButton"));
    styleButton->setText(QStringLiteral("Style"));
    styleButton->setToolTip(QStringLiteral("Style"));
    styleButton->setAutoRaise(true);
    styleButton->setFocusPolicy(Qt::NoFocus);
    styleButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    styleButton->setMenu(styleMenu);
    styleButton->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(styleButton, 0, Qt::AlignVCenter);

    auto* aboutButton = new QToolButton(row);
    aboutButton->setObjectName(QStringLiteral("ribbonAboutButton"));
    aboutButton->setAutoRaise(true);
    aboutButton->setFocusPolicy(Qt::NoFocus);
    aboutButton->setIconSize(QSize(SmallIconSize, SmallIconSize));
    aboutButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    aboutButton->setDefaultAction(commands->action(ID_APP_ABOUT));
    layout->addWidget(aboutButton, 0, Qt::AlignVCenter);
    return row;
}

// The categories, panels and commands are fixed here, and their order is the order panelTitles and
// panelActions report.
void CRibbonBar::BuildCategories(CommandSet* commands)
{
    using Sizing = CRibbonPanel::Sizing;
    // Adds the page to the stack and the tab to the tab bar in the same order, so stack index, tab
    // index and position in categories match; SetCurrentCategory relies on this.
    const auto addCategory = [this](const QString& name) {
        auto* category = new CRibbonCategory(name, categoryArea);
        categoryArea->addWidget(category);
        tabBar->addTab(name);
        categories.append(category);
        return category;
    };
    const auto addCommands = [commands](CRibbonPanel* panel, std::initializer_list<int> ids) {
        for (int id : ids)
            panel->AddCommand(commands->action(id));
    };
    // The menu and its menuAction share the object name, so the action returned by panelActions
    // can be told apart by name.
    const auto makeMenu = [this, commands](const QString& title, const QString& name, const QString& iconName,
                                           std::initializer_list<int> ids) {
        auto* menu = new QMenu(title, this);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        menu->setIcon(CommandSet::Icon(iconName));
        for (int id : ids)
            menu->addAction(commands->action(id));
        return menu;
    };

    CRibbonCategory* home = addCategory(QStringLiteral("Home"));
    addCommands(home->AddPanel(QStringLiteral("Scan for Duplicates"), Sizing::MayShrink),
                {IDC_BUTTON_SCAN_FOR_DUPLICATES, IDC_BUTTON_ADD_ADDITIONAL_FOLDERS});
    addCommands(home->AddPanel(QStringLiteral("Delete File Duplicates"), Sizing::MayShrink),
                {IDC_BUTTON_DELETE_SELECTED_DUPLICATES, IDC_BUTTON_DELETE_ALL_SELECTED_DUPLICATES,
                 IDC_BUTTON_DELETE_ALL_DUPLICATES});
    addCommands(home->AddPanel(QStringLiteral("Duplicates Selection"), Sizing::AlwaysLarge),
                {ID_BUTTON_CHECK_ALL_DUPLICATES, ID_BUTTON_CHECK_NONE, ID_BUTTON_INVERT_SELECTION});
    addCommands(home->AddPanel(QStringLiteral("Verify"), Sizing::AlwaysLarge), {ID_BUTTON_COMPARE_CONTENTS});
    addCommands(home->AddPanel(QStringLiteral("Settings"), Sizing::AlwaysLarge), {ID_BUTTON_GENERAL_SETTINGS});

    CRibbonCategory* view = addCategory(QStringLiteral("View"));
    addCommands(view->AddPanel(QStringLiteral("Change Views"), Sizing::MayShrink),
                {ID_BUTTON_SHOW_FILE_PROPERTY, ID_BUTTON_SHOW_OUTPUT_PANE, ID_BUTTON_SHOW_OUTLOOK_BAR});
    // The only panel built from menus: its two buttons each open a list of look commands instead
    // of triggering one.
    CRibbonPanel* styles = view->AddPanel(QStringLiteral("Styles"), Sizing::MayShrink);
    styles->AddMenu(makeMenu(QStringLiteral("Visual Styles"), QStringLiteral("ribbonVisualStylesMenu"),
                             QStringLiteral("preferences-desktop-theme"),
                             {ID_VIEW_APPLOOK_WIN_2000, ID_VIEW_APPLOOK_WIN_XP, ID_VIEW_APPLOOK_OFF_XP,
                              ID_VIEW_APPLOOK_OFF_2003, ID_VIEW_APPLOOK_VS_2005, ID_VIEW_APPLOOK_VS_2008}));
    styles->AddMenu(
        makeMenu(QStringLiteral("Win7 Styles"), QStringLiteral("ribbonWin7StylesMenu"),
                 QStringLiteral("preferences-desktop-wallpaper"),
                 {ID_VIEW_APPLOOK_OFF_2007_AQUA, ID_VIEW_APPLOOK_OFF_2007_SILVER, ID_VIEW_APPLOOK_OFF_2007_BLUE,
                  ID_VIEW_APPLOOK_OFF_2007_BLACK, ID_VIEW_APPLOOK_WINDOWS_7}));

    CRibbonCategory* help = addCategory(QStringLiteral("Help"));
    addCommands(help->AddPanel(QStringLiteral("Help"), Sizing::MayShrink),
                {ID_BUTTON_SHOW_PRODUCT_TOUR, ID_BUTTON_SHOW_LOCAL_HELP_FILE, ID_BUTTON_SHOW_ONLINE_HELP_FILE});
    addCommands(help->AddPanel(QStringLiteral("Support"), Sizing::MayShrink),
                {ID_BUTTON_ONLINE_WEBSITE_HOME, ID_BUTTON_ONLINE_CONTACT_PAGE, ID_BUTTON_EMAIL_CONTACT_NOW,
                 ID_BUTTON_ONLINE_SUPPORT_PAGE});

    CRibbonCategory* kolvera = addCategory(QStringLiteral("Kolvera"));
    addCommands(kolvera->AddPanel(QStringLiteral("Kolvera Products"), Sizing::MayShrink),
                {ID_BUTTON_PRODUCT_VEXAL_UI, ID_BUTTON_PRODUCT_PLIMSA_LINKS, ID_BUTTON_PRODUCT_ORLENTA_NOTES,
                 ID_BUTTON_PRODUCT_DRIVE_INVENTORY});
}

void CRibbonBar::ShowApplicationMenu()
{
    // bottomLeft is mapped to screen coordinates, so the menu opens right below the button.
    applicationMenuWidget->popup(applicationButton->mapToGlobal(applicationButton->rect().bottomLeft()));
}

void CRibbonBar::SetRecentDocuments(const QStringList& paths)
{
    // Entries from the previous call are deleted, which also takes them out of the menu, before
    // the new ones are made.
    for (QAction* entry : std::as_const(recentDocumentActions))
        delete entry;
    recentDocumentActions.clear();

    const QFontMetrics metrics(applicationMenuWidget->font());
    // Leaves room for about three characters of prefix and 32 more pixels; with an average
    // character width of 7 this is 300 - 21 - 32 = 247 pixels.
    const int textWidth = RecentDocumentsWidth - 3 * metrics.averageCharWidth() - 32;
    for (qsizetype i = 0; i < paths.size() && i < MaxRecentDocuments; ++i) {
        const QString& path = paths[i];
        // Eliding in the middle keeps both the start of the path and the file name visible.
        QString shown = metrics.elidedText(path, Qt::ElideMiddle, textWidth);
        // Doubled so that an ampersand in a path shows as itself instead of marking a mnemonic.
        shown.replace(u'&', QStringLiteral("&&"));
        // The leading "&1" to "&7" makes the entry's position its mnemonic key.
        auto* entry = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), applicationMenuWidget);
        entry->setObjectName(QStringLiteral("ribbonRecentDocument"));
        entry->setData(path);
        entry->setToolTip(path);
        entry->setStatusTip(path);
        // The path is captured by value, so each entry signals its own full path rather than the
        // shortened text.
        connect(entry, &QAction::triggered, this, [this, path] { emit RecentDocumentActivated(path); });
        // Inserting each entry before the marker keeps the order of the paths, the most recent at
        // the top.
        applicationMenuWidget->insertAction(recentDocumentsEnd, entry);
        recentDocumentActions.append(entry);
    }
}

QStringList CRibbonBar::categoryNames() const
{
    QStringList names;
    for (const CRibbonCategory* category : categories)
        names.append(category->Name());
    return names;
}

void CRibbonBar::SetCurrentCategory(int index)
{
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= categories.size())
        return;
    // Setting the tab emits currentChanged, which calls this method again; that nested call finds
    // the tab already current and does not set it again, so the recursion stops after one level.
    if (tabBar->currentIndex() != index)
        tabBar->setCurrentIndex(index);
    categoryArea->setCurrentIndex(index);
    // A page that was hidden while the ribbon changed width has not been fitted yet.
    categories[index]->FitToWidth(categoryArea->width());
}

// The stack's index, kept in step with the tab bar by SetCurrentCategory.
int CRibbonBar::currentCategory() const
{
    return categoryArea->currentIndex();
}

// A category out of range gives an empty list.
QStringList CRibbonBar::panelTitles(int category) const
{
    QStringList titles;
    if (category >= 0 && category < categories.size()) {
        for (const CRibbonPanel* panel : categories[category]->Panels())
            titles.append(panel->Title());
    }
    return titles;
}

// Either index out of range gives an empty list.
QList<QAction*> CRibbonBar::panelActions(int category, int panel) const
{
    if (category < 0 || category >= categories.size())
        return {};
    const QList<CRibbonPanel*> panels = categories[category]->Panels();
    if (panel < 0 || panel >= panels.size())
        return {};
    return panels[panel]->Actions();
}
