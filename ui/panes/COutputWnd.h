#pragma once

#include <QList>
#include <QListView>
#include <QPointer>
#include <QWidget>

class OutputLogModel;
class OutputLineDelegate;
class QTabWidget;

// One of the output pane's lists: a plain list whose right button only takes the keyboard focus.
class COutputList : public QListView
{
    Q_OBJECT

public:
    explicit COutputList(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // Measures the widest line again after a font change.
    void RemeasureLines();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void MeasureRows(const QModelIndex& parent, int first, int last);

    OutputLineDelegate* lineDelegate;
};

// The application's log, shown in the "Output" dock: the tab "Main" for scans and project loading, the
// tab "Deleted" for what deletions did. Newest line first; the lines live as long as the pane.
// A tab can be torn off into a floating window of its own (dragged off the tab row, or "Float" on the tab's
// menu) and goes back to its place among the tabs when that window is closed.
class COutputWnd : public QWidget
{
    Q_OBJECT

public:
    explicit COutputWnd(QWidget* parent = nullptr);
    ~COutputWnd() override;

    // Moves the tab's page into a floating window and returns that window; nullptr for no such tab.
    QWidget* DetachTab(int index);
    // Puts a floated page back among the tabs, at its first place, and closes its floating window.
    void AttachTab(QWidget* page);
    // The floating windows of torn-off tabs.
    QList<QWidget*> floatingTabs() const;

    void InsertMainLine(const QString& text);
    void InsertDeletedLine(const QString& text);
    // Gives both lists the application's regular font again, e.g. after the system settings changed.
    void UpdateFonts();

    QListView* mainList() const { return mainListView; }
    QListView* deletedList() const { return deletedListView; }
    OutputLogModel* mainModel() const { return mainLines; }
    OutputLogModel* deletedModel() const { return deletedLines; }
    QTabWidget* tabs() const { return tabWidget; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTabWidget* tabWidget;
    QList<QPointer<QWidget>> floatingWindows;
    int pressedTab = -1;
    OutputLogModel* mainLines;
    OutputLogModel* deletedLines;
    COutputList* mainListView;
    COutputList* deletedListView;
};
