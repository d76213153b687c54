#pragma once

#include <QAccessibleWidget>
#include <QList>
#include <QPointer>

class CIEDemoView;
class QTextDocument;

// The documentation view as screen readers see it: a read-only document whose text can be read and navigated,
// with one child link per link of the page, each pressable as a click on it would be. Qt's own interface shows
// the view as an editable text field and its links not at all.
class GuideAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit GuideAccessible(CIEDemoView* view);
    ~GuideAccessible() override;

    // Gives the view this interface, also when Qt made one of its own while the view's base classes were built.
    static void Adopt(CIEDemoView* view);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::Role role() const override { return QAccessible::Document; }
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // QAccessibleTextInterface, over the shown page.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    CIEDemoView* View() const;
    // The links of the page now shown; made again when the page changed since they were made.
    const QList<QAccessible::Id>& Links() const;
    void ForgetLinks() const;

    mutable QList<QAccessible::Id> links;
    mutable QPointer<QTextDocument> linksDocument;
    mutable int linksRevision = -1;
};
