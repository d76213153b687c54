/*
 * A left-edge dock holding a stacked page area above a column of checkable page buttons in an
 * exclusive group. AddPage puts the page into the stack and gives its button the stack index as
 * its group id, so the group's idClicked signal lands in ShowPage with the right index. ShowPage
 * switches the stack, optionally slides the new page up into place, and checks the matching
 * button.
 */
#include "chrome/COutlookBar.h"

#include <QButtonGroup>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

COutlookBar::COutlookBar(const QString& caption, QWidget* parent)
    : QDockWidget(caption, parent), pages(new QStackedWidget), buttonColumn(new QVBoxLayout),
      buttons(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("outlookBar"));
    // With no dock features, the bar cannot be closed, floated or moved.
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setAllowedAreas(Qt::LeftDockWidgetArea);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("outlookBarBody"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pages, 1);
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    buttonColumn->setSpacing(0);
    layout->addLayout(buttonColumn);
    setWidget(body);

    buttons->setExclusive(true);
    connect(buttons, &QButtonGroup::idClicked, this, &COutlookBar::ShowPage);
}

void COutlookBar::AddPage(QWidget* page, const QString& name, const QIcon& icon)
{
    const int index = pages->addWidget(page);
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("outlookPageButton"));
    button->setText(name);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setToolTip(name);
    buttons->addButton(button, index);
    buttonColumn->addWidget(button);
    // Adding the first page to an empty stack already makes it current, so this ShowPage(0) does
    // not animate; it only checks the first button.
    if (index == 0)
        ShowPage(0);
}

int COutlookBar::pageCount() const
{
    return pages->count();
}

QWidget* COutlookBar::currentPage() const
{
    return pages->currentWidget();
}

QToolButton* COutlookBar::pageButton(int index) const
{
    return qobject_cast<QToolButton*>(buttons->button(index));
}

void COutlookBar::ShowPage(int index)
{
    // Computed before setCurrentIndex, because afterwards the two indices are always equal.
    const bool changes = index != pages->currentIndex();
    pages->setCurrentIndex(index);
    if (changes && pageAnimation && pages->currentWidget() != nullptr && pages->isVisible()) {
        QWidget* page = pages->currentWidget();
        // The animation is parented to the page and deletes itself when it stops. Over 150 ms it
        // moves the page from one full stack height below its place up to (0,0).
        auto* slide = new QPropertyAnimation(page, "pos", page);
        slide->setDuration(150);
        slide->setStartValue(QPoint(0, pages->height()));
        slide->setEndValue(QPoint(0, 0));
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // An index without a button leaves the checked state unchanged.
    if (auto* button = buttons->button(index))
        button->setChecked(true);
}
