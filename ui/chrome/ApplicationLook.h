#pragma once

#include "chrome/CommandIds.h"

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>

// The application looks are the command ids of the "Visual Styles" and "Win7 Styles" menus. Each look is a
// palette plus a style sheet over the Fusion style, and a pair of selection colours for the owner-drawn lists.
constexpr int DefaultApplicationLook = ID_VIEW_APPLOOK_OFF_2007_BLUE;

// The twelve looks in menu order.
QList<int> ApplicationLooks();
bool IsKnownApplicationLook(int look);

// Colours as Windows stores them: 0x00BBGGRR, blue in the high byte.
QColor ColourFromColorRef(quint32 colorRef);
quint32 ColorRefFromColour(const QColor& colour);

struct SelectionColours {
    quint32 text = 0xFFFFFF;
    quint32 back = 0x9C9C9C;
};

// The selection colour pair of a look; every look not in the list gets white on RGB(156,156,156).
SelectionColours SelectionColoursForLook(int look);

// The look whose palette and style sheet are drawn. A look outside the list keeps the Office 2007 scheme
// that was last in use (blue before any was chosen), as the Office 2007 manager keeps its style.
int EffectiveSchemeLook(int look, int lastOffice2007Look);

QPalette PaletteForLook(int look);
QString StyleSheetForLook(int look);
