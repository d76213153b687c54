#pragma once

#include "panes/CListBoxCategories.h"

#include <QPointer>
#include <QWidget>

#include <string>

class CIterationsListFormView;
class COutputWnd;
class CPropertiesWnd;
class QLabel;

// The body of the "Duplicate Files" pane: the group list of the selected category, one row per group with
// duplicates, inside a 1-pixel frame. Selecting a row shows the group's members and the group's properties.
class CListBox_Duplicates_DockingPane : public QWidget
{
    Q_OBJECT

public:
    explicit CListBox_Duplicates_DockingPane(QWidget* parent = nullptr);

    // Where the pane's results go; any of them may be missing, and then that step is left out.
    void SetMainFrame(QLabel* statusPane, COutputWnd* output, CPropertiesWnd* properties);
    void SetMembersView(CIterationsListFormView* view) { membersView = view; }
    bool HasMainFrame() const { return mainFrameSet; }

    CListBoxCategories* groupList() const { return list; }

    // Fills the group list with the category's groups that have duplicates (key order), stores the category's
    // totals and writes its summary line to the status bar and the top of the output pane. -1 for a negative
    // index; 0 otherwise (an index of 128 or more changes nothing).
    int ShowCategoryDuplicates(int categoryIndex);
    // Lists the selected row's group in the members view and the properties pane when it belongs to the
    // category. 0 when a selected row was found, -1 otherwise.
    int ShowSelectedGroup(int categoryIndex);
    // The exact bytes of the selected row's file name; empty when no row is selected.
    std::string GetSelectedGroupName() const;

public slots:
    void OnLookChanged(const QColor& selectionText, const QColor& selectionBack);

signals:
    void ContextMenuRequested(const QPoint& screenPoint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CListBoxCategories* list;
    QPointer<CIterationsListFormView> membersView;
    QPointer<QLabel> statusPane;
    QPointer<COutputWnd> output;
    QPointer<CPropertiesWnd> properties;
    bool mainFrameSet = false;
};
