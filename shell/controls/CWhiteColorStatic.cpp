#include "shell/controls/CWhiteColorStatic.h"

CWhiteColorStatic::CWhiteColorStatic(QWidget* parent) : CWhiteColorStatic(QString(), parent) {}

CWhiteColorStatic::CWhiteColorStatic(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Window, QColor(255, 255, 255));
        colours.setColor(group, QPalette::WindowText, QColor(0, 0, 0));
    }
    colours.setColor(QPalette::Disabled, QPalette::Window, QColor(255, 255, 255));
    setPalette(colours);
}
