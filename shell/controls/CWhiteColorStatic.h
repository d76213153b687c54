#pragma once

#include <QLabel>

// A label drawn black on white whatever the look, for the white header area of the group members view.
// The colours are set as explicit palette roles, so a look's palette handed down from the parent keeps them.
class CWhiteColorStatic : public QLabel
{
    Q_OBJECT

public:
    explicit CWhiteColorStatic(QWidget* parent = nullptr);
    explicit CWhiteColorStatic(const QString& text, QWidget* parent = nullptr);
};
