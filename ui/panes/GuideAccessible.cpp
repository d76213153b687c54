/*
 * Gives the documentation view its screen-reader interface and builds one accessible child per
 * link of the shown page. Adopt installs GuideFactory once, so Qt asks it for each object, and it
 * drops any interface Qt already cached for the view. The text-interface methods map offsets onto
 * the view's document positions and its single text cursor. Links() rebuilds the link children
 * lazily whenever the document pointer or its revision differs from the cached pair. Each link is
 * registered with QAccessible and reached by id; ForgetLinks deletes them, both before a rebuild
 * and when this interface is destroyed.
 */
#include "panes/GuideAccessible.h"

#include "panes/CIEDemoView.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>

namespace
{

// One link of the shown page: its words, its address, and a press that follows it.
class GuideLinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // start is the document position of the link's first character and end the position just past
    // its last; words are the link's fragments joined together.
    GuideLinkAccessible(CIEDemoView* view, QString words, QString href, int start, int end)
        : view(view), words(std::move(words)), href(std::move(href)), start(start), end(end)
    {
    }

    // The view is held by QPointer, which goes null once the view is destroyed, so every method
    // below checks it before use.
    bool isValid() const override { return !view.isNull(); }
    // A link has no QObject of its own; screen readers reach it only through the id Links()
    // registered for it.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view ? view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // After Adopt this is the view's GuideAccessible, the interface that lists this link among its
    // children.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::Link; }

    // Description and Value both give the resolved address, so a reader can announce where the
    // link leads.
    QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Name:
            return words;
        case QAccessible::Description:
        case QAccessible::Value:
            return Address().toDisplayString();
        default:
            return {};
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.readOnly = true;
        if (!view || !view->isVisible())
            state.invisible = true;
        return state;
    }

    // Unites the cursor rectangles at the start and end positions, so a link that wraps onto a
    // second line gets one box spanning both lines; it maps viewport coordinates to screen
    // coordinates.
    QRect rect() const override
    {
        if (!view)
            return {};
        QTextCursor first(view->document());
        first.setPosition(start);
        QTextCursor last(view->document());
        last.setPosition(end);
        const QRect area = view->cursorRect(first).united(view->cursorRect(last));
        return QRect(view->viewport()->mapToGlobal(area.topLeft()), area.size());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& actionName) override
    {
        // The way a click goes: the view decides where the address may lead.
        if (view && actionName == pressAction())
            emit view->anchorClicked(Address());
    }

private:
    QUrl Address() const { return view ? view->source().resolved(QUrl(href)) : QUrl(href); }

    QPointer<CIEDemoView> view;
    QString words;
    QString href;
    int start;
    int end;
};

// Qt consults installed factories for objects that need an interface; returning nullptr leaves
// every other class to the remaining factories.
QAccessibleInterface* GuideFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<CIEDemoView*>(object))
        return new GuideAccessible(view);
    return nullptr;
}

} // namespace

GuideAccessible::GuideAccessible(CIEDemoView* view) : QAccessibleWidget(view, QAccessible::Document) {}

// Registered link interfaces are owned by Qt's registry, so they must be deleted here or they stay
// registered after this interface is gone.
GuideAccessible::~GuideAccessible()
{
    ForgetLinks();
}

void GuideAccessible::Adopt(CIEDemoView* view)
{
    // The static local runs the lambda once per process, so the factory is installed only once
    // however many views adopt it.
    static const bool installed = [] {
        QAccessible::installFactory(GuideFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (!QAccessible::isActive())
        return; // nothing was asked for yet, so nothing was made
    // Deleting a cached interface that is not ours makes the next query go through GuideFactory,
    // which returns a GuideAccessible.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(view);
    if (made != nullptr && dynamic_cast<GuideAccessible*>(made) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

CIEDemoView* GuideAccessible::View() const
{
    // The static_cast holds because the constructor only takes a CIEDemoView.
    return static_cast<CIEDemoView*>(widget());
}

// Only the text interface is added; action and other interface requests go to the base.
void* GuideAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State GuideAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString GuideAccessible::text(QAccessible::Text type) const
{
    // With no accessible description set, readers hear the page title instead.
    if (type == QAccessible::Description && View()->accessibleDescription().isEmpty())
        return View()->PageTitle();
    return QAccessibleWidget::text(type);
}

// Const so that const Links() can call it; the members it touches are mutable.
void GuideAccessible::ForgetLinks() const
{
    for (const QAccessible::Id id : std::as_const(links))
        QAccessible::deleteAccessibleInterface(id);
    links.clear();
}

// The cache is valid only while both the document pointer and its revision match. Example:
// fragments "See ", then "the " and "guide" both anchored to a.html, give one link "the guide"
// from the start of "the " to the end of "guide". A fragment with a different href closes the
// current link first.
const QList<QAccessible::Id>& GuideAccessible::Links() const
{
    QTextDocument* document = View()->document();
    if (document == linksDocument && document->revision() == linksRevision)
        return links;
    ForgetLinks();
    linksDocument = document;
    linksRevision = document->revision();
    QString href;
    QString words;
    int start = 0;
    int end = 0;
    const auto finish = [&] {
        if (!href.isEmpty())
            links << QAccessible::registerAccessibleInterface(
                new GuideLinkAccessible(View(), words.simplified(), href, start, end));
        href.clear();
        words.clear();
    };
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            const QTextCharFormat format = piece.charFormat();
            const QString pieceHref = format.isAnchor() ? format.anchorHref() : QString();
            // A link is closed when the href changes or a plain fragment follows; with an empty
            // href, finish only clears the words.
            if (pieceHref != href || pieceHref.isEmpty())
                finish();
            if (pieceHref.isEmpty())
                continue;
            if (href.isEmpty()) {
                href = pieceHref;
                start = piece.position();
            }
            words += piece.text();
            end = piece.position() + piece.length();
        }
        finish(); // a link ends with its paragraph
    }
    return links;
}

int GuideAccessible::childCount() const
{
    // Link children are numbered after the widget's own children, and counting them rebuilds
    // Links() if the page changed.
    return QAccessibleWidget::childCount() + static_cast<int>(Links().size());
}

QAccessibleInterface* GuideAccessible::child(int index) const
{
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets)
        return QAccessibleWidget::child(index);
    const QList<QAccessible::Id>& ids = Links();
    return index - widgets < ids.size() ? QAccessible::accessibleInterface(ids.at(index - widgets)) : nullptr;
}

int GuideAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const int widgets = QAccessibleWidget::childCount();
    const QList<QAccessible::Id>& ids = Links();
    for (int i = 0; i < ids.size(); ++i) {
        if (QAccessible::accessibleInterface(ids.at(i)) == child)
            return widgets + i;
    }
    // Not one of the links, so the base decides, which also covers unknown interfaces.
    return QAccessibleWidget::indexOfChild(child);
}

void GuideAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = View()->textCursor();
    // Only one selection exists, the view cursor's, so it is reported only at index 0.
    if (selectionIndex == 0 && cursor.hasSelection()) {
        *startOffset = cursor.selectionStart();
        *endOffset = cursor.selectionEnd();
    }
}

int GuideAccessible::selectionCount() const
{
    return View()->textCursor().hasSelection() ? 1 : 0;
}

void GuideAccessible::addSelection(int startOffset, int endOffset)
{
    // Because there is only one selection, adding one replaces the current selection.
    setSelection(0, startOffset, endOffset);
}

void GuideAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = View()->textCursor();
    cursor.clearSelection();
    View()->setTextCursor(cursor);
}

void GuideAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = View()->textCursor();
    // The anchor is set first and the end with KeepAnchor; both are clamped to the text's length.
    cursor.setPosition(std::clamp(startOffset, 0, characterCount()));
    cursor.setPosition(std::clamp(endOffset, 0, characterCount()), QTextCursor::KeepAnchor);
    View()->setTextCursor(cursor);
}

int GuideAccessible::cursorPosition() const
{
    return View()->textCursor().position();
}

void GuideAccessible::setCursorPosition(int position)
{
    QTextCursor cursor = View()->textCursor();
    cursor.setPosition(std::clamp(position, 0, characterCount()));
    View()->setTextCursor(cursor);
}

QString GuideAccessible::text(int startOffset, int endOffset) const
{
    // Offsets are document positions; the plain text has one character per position, paragraph ends as "\n".
    const QString all = View()->document()->toPlainText();
    startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    // The end is clamped to no less than the start, so mid never gets a negative length.
    endOffset = std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

int GuideAccessible::characterCount() const
{
    // The document's count includes a final paragraph separator that is not part of the text,
    // hence the minus one, kept at zero or more.
    return std::max(View()->document()->characterCount() - 1, 0);
}

QRect GuideAccessible::characterRect(int offset) const
{
    QTextCursor cursor(View()->document());
    cursor.setPosition(std::clamp(offset, 0, characterCount()));
    QRect area = View()->cursorRect(cursor);
    const QString character = text(offset, offset + 1);
    // The width comes from the view's font, not the character's own format, and is at least one
    // pixel so the box never collapses.
    area.setWidth(std::max(View()->fontMetrics().horizontalAdvance(character), 1));
    return QRect(View()->viewport()->mapToGlobal(area.topLeft()), area.size());
}

int GuideAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = View()->viewport()->mapFromGlobal(point);
    // Points outside the visible viewport give -1, meaning no character there.
    if (!View()->viewport()->rect().contains(local))
        return -1;
    return View()->cursorForPosition(local).position();
}

// Scrolling to the end first, then to the start, shows both when they fit and the start when they
// don't; the cursor is left at the start with no selection.
void GuideAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    QTextCursor cursor(View()->document());
    cursor.setPosition(std::clamp(endIndex, 0, characterCount()));
    View()->setTextCursor(cursor);
    View()->ensureCursorVisible();
    cursor.setPosition(std::clamp(startIndex, 0, characterCount()));
    View()->setTextCursor(cursor);
    View()->ensureCursorVisible();
}

// No text attributes are reported, so the run they apply to is empty, at the offset itself.
QString GuideAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return {};
}
