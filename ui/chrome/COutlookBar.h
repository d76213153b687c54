#pragma once

#include <QDockWidget>
#include <QIcon>
#include <QList>

class QButtonGroup;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The "Duplicates" bar on the left edge: pages stacked above a row of large page buttons, in the manner of a
// mail program's navigation bar. It can be resized but not closed, floated or moved off its edge.
class COutlookBar : public QDockWidget
{
    Q_OBJECT

public:
    explicit COutlookBar(const QString& caption, QWidget* parent = nullptr);

    // The page becomes a child of the bar; its button shows the name and icon.
    void AddPage(QWidget* page, const QString& name, const QIcon& icon);
    int pageCount() const;
    QWidget* currentPage() const;
    QToolButton* pageButton(int index) const;
    // Whether a page change slides the new page in.
    void SetPageAnimation(bool on) { pageAnimation = on; }
    bool PageAnimation() const { return pageAnimation; }

private:
    void ShowPage(int index);

    QStackedWidget* pages;
    QVBoxLayout* buttonColumn;
    QButtonGroup* buttons;
    bool pageAnimation = true;
};
