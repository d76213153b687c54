#pragma once

#include <QLabel>

// A label drawn black on white whatever the look, for the white header area of the group members view.
// The colours are set as explicit palette roles, so a look's palette handed down from the parent keeps them.
// With an elide mode set, a text wider than the label is shortened with "…" rather than cut off, and its tooltip
// then gives it whole; text() and what a screen reader gets stay whole.
class CWhiteColorStatic : public QLabel
{
    Q_OBJECT

public:
    explicit CWhiteColorStatic(QWidget* parent = nullptr);
    explicit CWhiteColorStatic(const QString& text, QWidget* parent = nullptr);

    // Qt::ElideNone (the default) draws the text as a label does, cut off where it ends.
    void setElideMode(Qt::TextElideMode mode);
    // The text as drawn at the label's present width.
    QString shownText() const;

    // For a label that shows a value (a figure, a file name): screen readers then hear "caption: value", the
    // name following every setText(), instead of a fixed name or a bare number without its meaning.
    void SetAccessibleCaption(const QString& caption);
    QString accessibleCaption() const { return caption; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode elideMode = Qt::ElideNone;
    QString caption;
};
