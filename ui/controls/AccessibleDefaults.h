#pragma once

#include <QObject>

class QWidget;

// What screen readers get where the widgets' own code cannot say it, for every widget of the application:
// - a rich-text tooltip becomes a plain-text accessible description (screen readers read a tooltip as the
//   description, tags and all); a description set by hand is left alone;
// - Qt's own nameless parts get a name when they are first shown: size grips, scroll bars and the containers
//   that hold them, splitter handles, a tool bar's overflow button, a combo box's list.
// GUI thread only.
class AccessibleDefaults : public QObject
{
    Q_OBJECT

public:
    // Watches the application (and so every widget of it) from now on; the watcher is a child of it.
    static void Install();

    // The words of a rich-text tooltip, paragraphs and table cells joined by spaces.
    static QString PlainText(const QString& toolTip);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AccessibleDefaults(QObject* parent) : QObject(parent) {}
    static void Describe(QWidget* widget);
    static void Name(QWidget* widget);
};
