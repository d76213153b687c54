#include "chrome/CRibbonBar.h"

#include "chrome/CommandIds.h"
#include "chrome/CommandSet.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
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
#include <iterator>

namespace
{

constexpr int LargeIconSize = 32;
constexpr int SmallIconSize = 16;
constexpr int SmallButtonsPerColumn = 3;
constexpr int MaxRecentDocuments = 7;
constexpr int RecentDocumentsWidth = 300;
// The key tips over the tabs, in the order of the categories. "H" is the one desktop ribbons give Home; "E" is
// Help's because "H" is taken.
constexpr const char* CategoryKeyTips[] = {"H", "V", "E", "K"};

// A button's label as one line without mnemonic markers, for naming it.
QString PlainLabel(const QString& text)
{
    QString plain = text;
    plain.replace(u'\n', u' ');
    plain.remove(u'&');
    return plain;
}

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// Large ribbon buttons carry their label on two lines under the icon, broken at the blank nearest the middle,
// so that long labels do not make a button much wider than its neighbours.
QString BreakIntoTwoLines(const QString& label)
{
    const qsizetype middle = label.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == u' ' && (best < 0 || std::abs(i - middle) < std::abs(best - middle)))
            best = i;
    }
    if (best < 0)
        return label;
    return label.left(best) + u'\n' + label.mid(best + 1);
}

// The height shared by every panel's button area: one large icon over two lines of text.
int ButtonAreaHeight(const QFont& font)
{
    return LargeIconSize + 2 * QFontMetrics(font).lineSpacing() + 12;
}

// Draws the keyboard focus as a frame in the highlight colour over whatever the look paints: an auto-raised
// button under a style sheet shows no focus of its own, and a keyboard user must see where Enter will go.
void PaintFocusFrame(QWidget* widget)
{
    QPainter painter(widget);
    QPen pen(widget->palette().color(QPalette::Highlight));
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(widget->rect().adjusted(1, 1, -1, -1));
}

// A tool button of the ribbon. Like a toolbar's, it takes no focus from a click (the panes keep it); the ribbon
// lets the keyboard in while the user works in it (CRibbonBar::FocusRibbon).
class CRibbonToolButton : public QToolButton
{
public:
    explicit CRibbonToolButton(QWidget* parent) : QToolButton(parent)
    {
        setAutoRaise(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QToolButton::paintEvent(event);
        if (hasFocus())
            PaintFocusFrame(this);
    }

    bool event(QEvent* event) override
    {
        // A command whose keys work only in the views it acts on (Delete) is also bound to its button; with
        // the focus on the button, those keys must stay as inert as anywhere else outside the views.
        if (event->type() == QEvent::ShortcutOverride && defaultAction() != nullptr &&
            defaultAction()->shortcutContext() == Qt::WidgetShortcut) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (defaultAction()->shortcuts().contains(QKeySequence(key->keyCombination()))) {
                event->accept();
                return true;
            }
        }
        return QToolButton::event(event);
    }
};

// The tab row. With the focus on it, the current tab carries the focus frame: the looks' style sheets draw
// no focus of their own on tabs.
class CRibbonTabBar : public QTabBar
{
public:
    explicit CRibbonTabBar(QWidget* parent) : QTabBar(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QTabBar::paintEvent(event);
        if (!hasFocus() || currentIndex() < 0)
            return;
        QPainter painter(this);
        QPen pen(palette().color(QPalette::Highlight));
        pen.setWidth(2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(tabRect(currentIndex()).adjusted(2, 2, -2, -1));
    }
};

enum class ButtonSize { Large, Small };

class CRibbonButton : public CRibbonToolButton
{
public:
    CRibbonButton(ButtonSize size, QWidget* parent) : CRibbonToolButton(parent), size(size)
    {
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

    void Bind(QAction* action)
    {
        setDefaultAction(action);
        RelabelIfLarge();
    }

    // A button that opens a menu shows the menu's title and icon and opens it on any click.
    void BindMenu(QMenu* menu)
    {
        setText(size == ButtonSize::Large ? BreakIntoTwoLines(menu->title()) : menu->title());
        setIcon(menu->icon());
        setToolTip(menu->title());
        setMenu(menu);
        setPopupMode(QToolButton::InstantPopup);
    }

protected:
    void actionEvent(QActionEvent* event) override
    {
        // QToolButton copies the action's text again on every change of the action (enabled, checked, ...).
        CRibbonToolButton::actionEvent(event);
        RelabelIfLarge();
    }

private:
    void RelabelIfLarge()
    {
        if (size == ButtonSize::Large && defaultAction() != nullptr)
            setText(BreakIntoTwoLines(defaultAction()->iconText()));
    }

    ButtonSize size;
};

// The application button is drawn like a highlighted tab; its colours follow the palette, so a look change
// recolours it.
class CRibbonApplicationButton : public QToolButton
{
public:
    explicit CRibbonApplicationButton(QWidget* parent) : QToolButton(parent)
    {
        setObjectName(QStringLiteral("ribbonApplicationButton"));
        setText(QStringLiteral("File"));
        setToolTip(QStringLiteral("File"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 36, metrics.height() + 12};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor back = palette().color(QPalette::Highlight);
        if (isDown())
            back = back.darker(115);
        else if (underMouse())
            back = back.lighter(115);
        painter.fillRect(rect(), back);
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) {
            // The button is drawn in the highlight colour, so its focus frame takes the text's colour.
            QPen pen(palette().color(QPalette::HighlightedText));
            pen.setWidth(1);
            pen.setStyle(Qt::DotLine);
            painter.setPen(pen);
            painter.drawRect(rect().adjusted(2, 2, -3, -3));
        }
    }
};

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
    enum class Sizing { MayShrink, AlwaysLarge };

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
        smallColumns->hide();

        titleLabel = new QLabel(title, this);
        titleLabel->setObjectName(QStringLiteral("ribbonPanelTitle"));
        titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        titleLabel->setForegroundRole(QPalette::Text);

        layout->addWidget(largeRow, 0, Qt::AlignHCenter);
        layout->addWidget(smallColumns, 0, Qt::AlignHCenter);
        layout->addWidget(titleLabel);
    }

    QString Title() const { return titleLabel->text(); }
    QList<QAction*> Actions() const { return actions; }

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
        actions.append(menu->menuAction());
    }

    // The buttons on the screen, in the order of the actions: the large ones, or the small ones when shrunk.
    QList<QToolButton*> ShownButtons() const { return IsShrunk() ? smallButtons : largeButtons; }
    QList<QToolButton*> AllButtons() const { return largeButtons + smallButtons; }

    bool CanShrink() const { return sizing == Sizing::MayShrink; }
    bool IsShrunk() const { return smallColumns->isVisibleTo(this); }

    void SetShrunk(bool shrunk)
    {
        if (shrunk == IsShrunk() || (shrunk && !CanShrink()))
            return;
        largeRow->setVisible(!shrunk);
        smallColumns->setVisible(shrunk);
    }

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
        button->setFixedHeight(largeRow->height());
        button->setMinimumWidth(LargeIconSize + 20);
        largeLayout->addWidget(button);
        largeButtons.append(button);
        return button;
    }

    CRibbonButton* AddSmall()
    {
        if (column == nullptr || column->count() == SmallButtonsPerColumn) {
            column = new QVBoxLayout;
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            column->setAlignment(Qt::AlignTop);
            smallLayout->addLayout(column);
        }
        auto* button = new CRibbonButton(ButtonSize::Small, smallColumns);
        button->setFixedHeight(smallColumns->height() / SmallButtonsPerColumn);
        column->addWidget(button, 0, Qt::AlignLeft);
        smallButtons.append(button);
        return button;
    }

    Sizing sizing;
    QWidget* largeRow = nullptr;
    QHBoxLayout* largeLayout = nullptr;
    QWidget* smallColumns = nullptr;
    QHBoxLayout* smallLayout = nullptr;
    QVBoxLayout* column = nullptr;
    QLabel* titleLabel = nullptr;
    QList<QAction*> actions;
    QList<QToolButton*> largeButtons;
    QList<QToolButton*> smallButtons;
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
        row->addStretch(1);
    }

    QString Name() const { return name; }
    QList<CRibbonPanel*> Panels() const { return panels; }

    QList<QToolButton*> ShownButtons() const
    {
        QList<QToolButton*> buttons;
        for (const CRibbonPanel* panel : panels)
            buttons += panel->ShownButtons();
        return buttons;
    }

    QList<QToolButton*> AllButtons() const
    {
        QList<QToolButton*> buttons;
        for (const CRibbonPanel* panel : panels)
            buttons += panel->AllButtons();
        return buttons;
    }

    // The button on the screen for an action (a menu button's is its menu's action); nullptr when none.
    QToolButton* ShownButtonOf(const QAction* action) const
    {
        for (QToolButton* button : ShownButtons()) {
            if (button->defaultAction() == action ||
                (button->menu() != nullptr && button->menu()->menuAction() == action))
                return button;
        }
        return nullptr;
    }

    // The key tips of the buttons, by action, in the order the buttons stand.
    QList<QPair<QString, QAction*>> keyTips;

    CRibbonPanel* AddPanel(const QString& title, CRibbonPanel::Sizing sizing)
    {
        // Keep the stretch last.
        const int at = row->count() - 1;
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
        for (int i = 0; i < panels.size(); ++i)
            needed += panels[i]->WidthWhen(false) + (i > 0 ? 1 + 2 * row->spacing() : 0);
        for (qsizetype i = panels.size() - 1; i >= 0; --i) {
            CRibbonPanel* panel = panels[i];
            const bool shrink = needed > width && panel->CanShrink();
            if (shrink)
                needed -= panel->WidthWhen(false) - panel->WidthWhen(true);
            panel->SetShrunk(shrink);
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        FitToWidth(event->size().width());
    }

private:
    QString name;
    QHBoxLayout* row = nullptr;
    QList<CRibbonPanel*> panels;
};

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
    connect(tabBar, &QTabBar::currentChanged, this, &CRibbonBar::SetCurrentCategory);

    // Alt and the key tips' letters arrive wherever the focus is in the window, so the ribbon watches them
    // there; everything else passes untouched.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &CRibbonBar::OnFocusChanged);
}

void CRibbonBar::BuildApplicationMenu(CommandSet* commands)
{
    applicationMenuWidget = new QMenu(QStringLiteral("File"), this);
    applicationMenuWidget->setObjectName(QStringLiteral("ribbonApplicationMenu"));
    applicationMenuWidget->setToolTipsVisible(true);
    applicationMenuWidget->setMinimumWidth(RecentDocumentsWidth);
    for (int id : {ID_APP_MENU_NEW, ID_APP_MENU_OPEN, ID_APP_MENU_NEW_WIZARD, ID_APP_MENU_SAVE, ID_APP_MENU_SAVE_AS,
                   ID_FILE_EXPORT_RESULTS})
        applicationMenuWidget->addAction(commands->action(id));
    applicationMenuWidget->addSeparator();
    applicationMenuWidget->addAction(commands->action(ID_FILE_CLOSE));
    applicationMenuWidget->addSection(QStringLiteral("Recent Documents"));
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
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE}) {
        auto* button = new CRibbonToolButton(row);
        button->setObjectName(QStringLiteral("ribbonQuickAccessButton"));
        button->setIconSize(QSize(SmallIconSize, SmallIconSize));
        button->setDefaultAction(commands->action(id));
        layout->addWidget(button);
        quickAccessButtons.append(button);
    }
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

    tabBar = new CRibbonTabBar(row);
    tabBar->setObjectName(QStringLiteral("ribbonTabBar"));
    tabBar->setAccessibleName(QStringLiteral("Ribbon Tabs"));
    tabBar->setDrawBase(false);
    tabBar->setExpanding(false);
    tabBar->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(tabBar, 0, Qt::AlignBottom);
    layout->addStretch(1);

    auto* styleMenu = new QMenu(QStringLiteral("Style"), row);
    styleMenu->setObjectName(QStringLiteral("ribbonStyleMenu"));
    for (int id : {ID_VIEW_APPLOOK_OFF_2007_AQUA, ID_VIEW_APPLOOK_OFF_2007_SILVER, ID_VIEW_APPLOOK_OFF_2007_BLUE,
                   ID_VIEW_APPLOOK_OFF_2007_BLACK, ID_VIEW_APPLOOK_WINDOWS_7})
        styleMenu->addAction(commands->action(id));
    styleButton = new CRibbonToolButton(row);
    styleButton->setObjectName(QStringLiteral("ribbonStyleButton"));
    styleButton->setText(QStringLiteral("Style"));
    styleButton->setToolTip(QStringLiteral("Style"));
    styleButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    styleButton->setMenu(styleMenu);
    styleButton->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(styleButton, 0, Qt::AlignVCenter);

    aboutButton = new CRibbonToolButton(row);
    aboutButton->setObjectName(QStringLiteral("ribbonAboutButton"));
    aboutButton->setIconSize(QSize(SmallIconSize, SmallIconSize));
    aboutButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    aboutButton->setDefaultAction(commands->action(ID_APP_ABOUT));
    layout->addWidget(aboutButton, 0, Qt::AlignVCenter);
    return row;
}

void CRibbonBar::BuildCategories(CommandSet* commands)
{
    using Sizing = CRibbonPanel::Sizing;
    const auto addCategory = [this](const QString& name) {
        auto* category = new CRibbonCategory(name, categoryArea);
        categoryArea->addWidget(category);
        tabBar->addTab(name);
        categories.append(category);
        return category;
    };
    // Each button with its key tip letter, unique within its category.
    struct Command {
        int id;
        const char* keyTip;
    };
    const auto addCommands = [commands](CRibbonCategory* category, CRibbonPanel* panel,
                                        std::initializer_list<Command> entries) {
        for (const Command& entry : entries) {
            QAction* action = commands->action(entry.id);
            panel->AddCommand(action);
            category->keyTips.append({QString::fromLatin1(entry.keyTip), action});
        }
    };
    const auto addMenu = [](CRibbonCategory* category, CRibbonPanel* panel, QMenu* menu, const char* keyTip) {
        panel->AddMenu(menu);
        category->keyTips.append({QString::fromLatin1(keyTip), menu->menuAction()});
    };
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
    addCommands(home, home->AddPanel(QStringLiteral("Scan for Duplicates"), Sizing::MayShrink),
                {{IDC_BUTTON_SCAN_FOR_DUPLICATES, "D"}, {IDC_BUTTON_ADD_ADDITIONAL_FOLDERS, "M"}});
    // The classic ribbon showed "Ctrl+U" on all three delete buttons; one key for three commands presses none
    // for sure, so they get letters of their own and Ctrl+U stays unbound.
    addCommands(home, home->AddPanel(QStringLiteral("Delete File Duplicates"), Sizing::MayShrink),
                {{IDC_BUTTON_DELETE_SELECTED_DUPLICATES, "X"},
                 {IDC_BUTTON_DELETE_ALL_SELECTED_DUPLICATES, "L"},
                 {IDC_BUTTON_DELETE_ALL_DUPLICATES, "U"}});
    addCommands(
        home, home->AddPanel(QStringLiteral("Duplicates Selection"), Sizing::AlwaysLarge),
        {{ID_BUTTON_CHECK_ALL_DUPLICATES, "C"}, {ID_BUTTON_CHECK_NONE, "N"}, {ID_BUTTON_INVERT_SELECTION, "I"}});
    addCommands(home, home->AddPanel(QStringLiteral("Verify"), Sizing::AlwaysLarge),
                {{ID_BUTTON_COMPARE_CONTENTS, "O"}});
    addCommands(home, home->AddPanel(QStringLiteral("Settings"), Sizing::AlwaysLarge),
                {{ID_BUTTON_GENERAL_SETTINGS, "G"}});

    CRibbonCategory* view = addCategory(QStringLiteral("View"));
    addCommands(
        view, view->AddPanel(QStringLiteral("Change Views"), Sizing::MayShrink),
        {{ID_BUTTON_SHOW_FILE_PROPERTY, "P"}, {ID_BUTTON_SHOW_OUTPUT_PANE, "O"}, {ID_BUTTON_SHOW_OUTLOOK_BAR, "B"}});
    CRibbonPanel* styles = view->AddPanel(QStringLiteral("Styles"), Sizing::MayShrink);
    addMenu(view, styles,
            makeMenu(QStringLiteral("Visual Styles"), QStringLiteral("ribbonVisualStylesMenu"),
                     QStringLiteral("preferences-desktop-theme"),
                     {ID_VIEW_APPLOOK_WIN_2000, ID_VIEW_APPLOOK_WIN_XP, ID_VIEW_APPLOOK_OFF_XP,
                      ID_VIEW_APPLOOK_OFF_2003, ID_VIEW_APPLOOK_VS_2005, ID_VIEW_APPLOOK_VS_2008}),
            "V");
    addMenu(view, styles,
            makeMenu(QStringLiteral("Win7 Styles"), QStringLiteral("ribbonWin7StylesMenu"),
                     QStringLiteral("preferences-desktop-wallpaper"),
                     {ID_VIEW_APPLOOK_OFF_2007_AQUA, ID_VIEW_APPLOOK_OFF_2007_SILVER, ID_VIEW_APPLOOK_OFF_2007_BLUE,
                      ID_VIEW_APPLOOK_OFF_2007_BLACK, ID_VIEW_APPLOOK_WINDOWS_7}),
            "W");

    CRibbonCategory* help = addCategory(QStringLiteral("Help"));
    addCommands(help, help->AddPanel(QStringLiteral("Help"), Sizing::MayShrink),
                {{ID_BUTTON_SHOW_PRODUCT_TOUR, "T"},
                 {ID_BUTTON_SHOW_LOCAL_HELP_FILE, "L"},
                 {ID_BUTTON_SHOW_ONLINE_HELP_FILE, "D"}});
    addCommands(help, help->AddPanel(QStringLiteral("Support"), Sizing::MayShrink),
                {{ID_BUTTON_ONLINE_WEBSITE_HOME, "W"},
                 {ID_BUTTON_ONLINE_CONTACT_PAGE, "C"},
                 {ID_BUTTON_EMAIL_CONTACT_NOW, "E"},
                 {ID_BUTTON_ONLINE_SUPPORT_PAGE, "S"}});

    CRibbonCategory* kolvera = addCategory(QStringLiteral("Kolvera"));
    addCommands(kolvera, kolvera->AddPanel(QStringLiteral("Kolvera Products"), Sizing::MayShrink),
                {{ID_BUTTON_PRODUCT_VEXAL_UI, "V"},
                 {ID_BUTTON_PRODUCT_PLIMSA_LINKS, "P"},
                 {ID_BUTTON_PRODUCT_ORLENTA_NOTES, "O"},
                 {ID_BUTTON_PRODUCT_DRIVE_INVENTORY, "D"}});
}

void CRibbonBar::ShowApplicationMenu()
{
    applicationMenuWidget->popup(applicationButton->mapToGlobal(applicationButton->rect().bottomLeft()));
}

void CRibbonBar::SetRecentDocuments(const QStringList& paths)
{
    for (QAction* entry : std::as_const(recentDocumentActions))
        delete entry;
    recentDocumentActions.clear();

    const QFontMetrics metrics(applicationMenuWidget->font());
    const int textWidth = RecentDocumentsWidth - 3 * metrics.averageCharWidth() - 32;
    for (qsizetype i = 0; i < paths.size() && i < MaxRecentDocuments; ++i) {
        const QString& path = paths[i];
        QString shown = metrics.elidedText(path, Qt::ElideMiddle, textWidth);
        shown.replace(u'&', QStringLiteral("&&"));
        auto* entry = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), applicationMenuWidget);
        entry->setObjectName(QStringLiteral("ribbonRecentDocument"));
        entry->setData(path);
        entry->setToolTip(path);
        entry->setStatusTip(path);
        connect(entry, &QAction::triggered, this, [this, path] { emit RecentDocumentActivated(path); });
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
    if (index < 0 || index >= categories.size())
        return;
    if (tabBar->currentIndex() != index)
        tabBar->setCurrentIndex(index);
    categoryArea->setCurrentIndex(index);
    // A page that was hidden while the ribbon changed width has not been fitted yet.
    categories[index]->FitToWidth(categoryArea->width());
}

int CRibbonBar::currentCategory() const
{
    return categoryArea->currentIndex();
}

QStringList CRibbonBar::panelTitles(int category) const
{
    QStringList titles;
    if (category >= 0 && category < categories.size()) {
        for (const CRibbonPanel* panel : categories[category]->Panels())
            titles.append(panel->Title());
    }
    return titles;
}

QList<QAction*> CRibbonBar::panelActions(int category, int panel) const
{
    if (category < 0 || category >= categories.size())
        return {};
    const QList<CRibbonPanel*> panels = categories[category]->Panels();
    if (panel < 0 || panel >= panels.size())
        return {};
    return panels[panel]->Actions();
}

QList<QWidget*> CRibbonBar::AllKeyboardControls() const
{
    QList<QWidget*> controls;
    for (QToolButton* button : quickAccessButtons)
        controls << button;
    controls << applicationButton << tabBar << styleButton << aboutButton;
    for (const CRibbonCategory* category : categories) {
        for (QToolButton* button : category->AllButtons())
            controls << button;
    }
    return controls;
}

QList<QList<QWidget*>> CRibbonBar::KeyboardRows() const
{
    QList<QWidget*> quickAccess;
    for (QToolButton* button : quickAccessButtons) {
        if (button->isVisibleTo(this))
            quickAccess << button;
    }
    QList<QWidget*> buttons;
    if (const int current = currentCategory(); current >= 0 && current < categories.size()) {
        for (QToolButton* button : categories[current]->ShownButtons())
            buttons << button;
    }
    return {quickAccess, {applicationButton, tabBar, styleButton, aboutButton}, buttons};
}

void CRibbonBar::SetControlsFocusable(bool focusable)
{
    for (QWidget* control : AllKeyboardControls())
        control->setFocusPolicy(focusable ? Qt::TabFocus : Qt::NoFocus);
}

bool CRibbonBar::hasKeyboardFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && isAncestorOf(focus);
}

void CRibbonBar::FocusRibbon()
{
    HideKeyTips();
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && !isAncestorOf(focus))
        focusBeforeRibbon = focus;
    SetControlsFocusable(true);
    tabBar->setFocus(Qt::ShortcutFocusReason);
}

void CRibbonBar::LeaveRibbon()
{
    HideKeyTips();
    QWidget* back = focusBeforeRibbon;
    if (back != nullptr && back->isVisible() && back->isEnabled() && IsInThisWindow(back)) {
        back->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // Nothing to go back to: the first control after the ribbon in the window's tab order.
    QWidget* from = QApplication::focusWidget();
    if (from == nullptr || !isAncestorOf(from))
        return;
    SetControlsFocusable(false);
    for (QWidget* next = from->nextInFocusChain(); next != nullptr && next != from; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) != 0 && next->isVisible() && next->isEnabled() &&
            next->window() == window() && !isAncestorOf(next)) {
            next->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

void CRibbonBar::OnFocusChanged(QWidget* old, QWidget* now)
{
    if (now == nullptr || !IsInThisWindow(now))
        return; // a menu or a dialog over the window: the ribbon's state waits for the focus to come back
    if (isAncestorOf(now)) {
        if (old != nullptr && IsInThisWindow(old) && !isAncestorOf(old))
            focusBeforeRibbon = old;
        SetControlsFocusable(true);
    } else {
        // Out of the ribbon, its buttons go back to taking no focus: a click on one leaves it in the panes.
        SetControlsFocusable(false);
    }
}

void CRibbonBar::MoveFocusTo(QWidget* control)
{
    if (control != nullptr)
        control->setFocus(Qt::TabFocusReason);
}

void CRibbonBar::PressControl(QWidget* control)
{
    auto* button = qobject_cast<QToolButton*>(control);
    if (button == nullptr || !button->isEnabled())
        return;
    if (button == applicationButton)
        ShowApplicationMenu();
    else if (button->menu() != nullptr)
        button->showMenu();
    else
        button->click();
}

bool CRibbonBar::HandleNavigationKey(QWidget* control, QKeyEvent* event)
{
    if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
        return false;
    const int key = event->key();
    const QList<QList<QWidget*>> rows = KeyboardRows();
    qsizetype row = -1;
    qsizetype column = -1;
    for (qsizetype r = 0; r < rows.size() && row < 0; ++r) {
        column = rows[r].indexOf(control);
        if (column >= 0)
            row = r;
    }
    if (row < 0)
        return false;
    const QList<QWidget*>& current = rows[row];
    const QList<QWidget*>& buttons = rows[2];

    switch (key) {
    case Qt::Key_Escape:
        LeaveRibbon();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (control == tabBar) {
            if (!buttons.isEmpty())
                MoveFocusTo(buttons.first());
        } else {
            PressControl(control);
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = key == Qt::Key_Right ? 1 : -1;
        if (control == tabBar) {
            // Through the tabs first; past the first or the last tab to the buttons beside the tab bar.
            const int tab = tabBar->currentIndex() + step;
            if (tab >= 0 && tab < tabBar->count()) {
                SetCurrentCategory(tab);
                return true;
            }
        }
        const qsizetype count = current.size();
        MoveFocusTo(current[((column + step) % count + count) % count]);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool up = key == Qt::Key_Up;
        if (row == 2) {
            // Small buttons stand in columns of three: Up and Down move within the column, and Up from its top
            // (or from a large button) goes back to the tabs.
            const QRect here(control->mapTo(this, QPoint(0, 0)), control->size());
            QWidget* best = nullptr;
            int bestDistance = 0;
            for (QWidget* other : buttons) {
                const QRect there(other->mapTo(this, QPoint(0, 0)), other->size());
                if (other == control || there.right() < here.left() || there.left() > here.right())
                    continue;
                const int distance = up ? here.top() - there.bottom() : there.top() - here.bottom();
                if (distance >= 0 && (best == nullptr || distance < bestDistance)) {
                    best = other;
                    bestDistance = distance;
                }
            }
            if (best != nullptr)
                MoveFocusTo(best);
            else if (up)
                MoveFocusTo(tabBar);
            return true;
        }
        const qsizetype target = up ? row - 1 : row + 1;
        if (target >= 0 && target < rows.size() && !rows[target].isEmpty())
            MoveFocusTo(target == 1 ? tabBar : rows[target].first());
        return true;
    }
    default:
        return false;
    }
}

QList<CRibbonBar::KeyTip> CRibbonBar::KeyTipsOf(KeyTipLevel level)
{
    QList<KeyTip> tips;
    const auto buttonTip = [this](const QString& letter, QToolButton* button) {
        const QString name = button->defaultAction() != nullptr ? button->defaultAction()->iconText() : button->text();
        // Over the picture, so that the label stays readable.
        QRect area = button->rect();
        if (button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
            area.setHeight(button->iconSize().height() + 6);
        else if (button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
            area.setWidth(button->iconSize().width() + 8);
        return KeyTip{letter, PlainLabel(name), button, area, [this, button] { PressControl(button); }};
    };
    if (level == KeyTipLevel::Tabs) {
        // Desktop ribbons number the quick access buttons.
        for (qsizetype i = 0; i < quickAccessButtons.size(); ++i) {
            if (quickAccessButtons[i]->isVisibleTo(this))
                tips << buttonTip(QString::number(i + 1), quickAccessButtons[i]);
        }
        tips << buttonTip(QStringLiteral("F"), applicationButton);
        for (int i = 0; i < tabBar->count() && i < int(std::size(CategoryKeyTips)); ++i) {
            // Astride the tab's lower edge, under its name.
            tips << KeyTip{QString::fromLatin1(CategoryKeyTips[i]), tabBar->tabText(i), tabBar,
                           tabBar->tabRect(i).adjusted(0, 0, 0, 8), [this, i] {
                               SetCurrentCategory(i);
                               ShowKeyTips(KeyTipLevel::Category);
                           }};
        }
        tips << buttonTip(QStringLiteral("S"), styleButton);
        tips << buttonTip(QStringLiteral("A"), aboutButton);
    } else if (level == KeyTipLevel::Category) {
        const int current = currentCategory();
        if (current < 0 || current >= categories.size())
            return tips;
        const CRibbonCategory* category = categories[current];
        for (const auto& [letter, action] : category->keyTips) {
            if (QToolButton* button = category->ShownButtonOf(action))
                tips << buttonTip(letter, button);
        }
    }
    return tips;
}

void CRibbonBar::ShowKeyTips(KeyTipLevel level)
{
    HideKeyTips();
    if (level == KeyTipLevel::None)
        return;
    tipLevel = level;
    shownTips = KeyTipsOf(level);
    for (const KeyTip& tip : std::as_const(shownTips)) {
        auto* label = new QLabel(tip.letter, this);
        label->setObjectName(QStringLiteral("ribbonKeyTip"));
        label->setAccessibleName(QStringLiteral("Key tip %1: %2").arg(tip.letter, tip.name));
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        // The text's colour as ground stands out on every look, light or dark.
        label->setBackgroundRole(QPalette::WindowText);
        label->setForegroundRole(QPalette::Window);
        label->setContentsMargins(4, 1, 4, 1);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->adjustSize();
        label->resize(qMax(label->width(), label->height()), label->height());
        // Centred at the foot of what it presses, inside the ribbon.
        const QPoint foot = tip.target->mapTo(this, QPoint(tip.area.center().x(), tip.area.bottom()));
        const int x = qBound(0, foot.x() - label->width() / 2, width() - label->width());
        const int y = qBound(0, foot.y() - label->height() * 3 / 4, height() - label->height());
        label->move(x, y);
        label->show();
        label->raise();
        tipLabels.append(label);
    }
}

void CRibbonBar::HideKeyTips()
{
    qDeleteAll(tipLabels);
    tipLabels.clear();
    shownTips.clear();
    tipLevel = KeyTipLevel::None;
}

QMap<QString, QString> CRibbonBar::shownKeyTips() const
{
    QMap<QString, QString> tips;
    for (const KeyTip& tip : shownTips)
        tips.insert(tip.letter, tip.name);
    return tips;
}

bool CRibbonBar::HandleKeyTipKey(QKeyEvent* event)
{
    const int key = event->key();
    if (IsModifierKey(key))
        return false;
    if (key == Qt::Key_Escape) {
        if (tipLevel == KeyTipLevel::Category)
            ShowKeyTips(KeyTipLevel::Tabs);
        else
            HideKeyTips();
        return true;
    }
    const bool letterOrDigit = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    if (!letterOrDigit) {
        // Any other key ends the key tips and does what it always does.
        HideKeyTips();
        return false;
    }
    const QString letter = QString(QChar(char16_t(key)));
    for (const KeyTip& tip : std::as_const(shownTips)) {
        if (tip.letter == letter) {
            const std::function<void()> press = tip.press;
            HideKeyTips();
            press();
            return true;
        }
    }
    // A letter no tip shows: swallowed, so it does not type into the pane under the tips.
    return true;
}

bool CRibbonBar::IsInThisWindow(const QWidget* widget) const
{
    const QWidget* top = widget->window();
    // A pane floating beside the window is still part of it; a dialog over it is not.
    while (top != window() && qobject_cast<const QDockWidget*>(top) != nullptr && top->parentWidget() != nullptr)
        top = top->parentWidget()->window();
    return top == window();
}

bool CRibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize && watched == this && tipLevel != KeyTipLevel::None) {
        // The buttons move when the ribbon changes width; the tips would stand over the wrong ones.
        HideKeyTips();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride &&
        type != QEvent::MouseButtonPress && type != QEvent::WindowDeactivate)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !IsInThisWindow(widget))
        return false;
    if (type == QEvent::MouseButtonPress || type == QEvent::WindowDeactivate) {
        altAlone = false;
        if (tipLevel != KeyTipLevel::None)
            HideKeyTips();
        return false;
    }
    // A key event travels from the focus widget up to its parents: act on it once, where it starts.
    const QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && widget != focus)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // While key tips show, a key is theirs and not a shortcut's.
        if (tipLevel != KeyTipLevel::None && !IsModifierKey(key->key())) {
            event->accept();
            return true;
        }
        return false;
    }
    if (type == QEvent::KeyRelease) {
        if (key->key() == Qt::Key_Alt && altAlone) {
            altAlone = false;
            if (tipLevel == KeyTipLevel::None)
                ShowKeyTips(KeyTipLevel::Tabs);
            else
                HideKeyTips();
        }
        return false;
    }
    altAlone = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == 0;
    if (tipLevel != KeyTipLevel::None && HandleKeyTipKey(key))
        return true;
    return isAncestorOf(widget) && HandleNavigationKey(widget, key);
}
