/*
 * Turns a look id into the colours that draw it. SchemeFor maps each id to one LookScheme, and any
 * id without a case of its own gets the default case's colours. PaletteForLook copies part of that
 * scheme into a QPalette for dialogs and views. StyleSheetForLook writes the rest as Qt style
 * sheet rules aimed at the object names that the ribbon, dock panes, status bar and outlook bar
 * give their widgets. EffectiveSchemeLook picks which id to draw when the requested one is not in
 * ApplicationLooks, and the ColorRef helpers convert between QColor and the packed 0x00BBGGRR
 * integers that the selection colour pairs use.
 */
#include "chrome/ApplicationLook.h"

namespace {

// Colours of one look. Dialogs and views take the palette; the frame's chrome (ribbon, pane captions,
// status bar, separators) takes the style sheet built from the same scheme.
struct LookScheme {
    QColor frame;           // behind the docks and separators
    QColor window;          // dialogs, pane bodies
    QColor base;            // lists and editors
    QColor alternateBase;
    QColor text;
    QColor button;
    QColor highlight;
    QColor highlightedText;
    QColor link;
    QColor captionTop;      // pane captions
    QColor captionBottom;
    QColor captionText;
    QColor tabRow;          // the ribbon's category row
    QColor tabText;
    QColor tabSelected;
    QColor ribbonTop;       // the ribbon's panel area
    QColor ribbonBottom;
    QColor panelBorder;
    QColor panelTitle;
    QColor hover;
    QColor statusTop;
    QColor statusBottom;
    QColor statusText;
    QColor border;
    int radius;             // rounded corners of the Office 2007 and Windows 7 looks; 0 for the flat ones
    QColor applicationButton;
    QColor applicationButtonText;
    bool captionLeftToRight; // the classic captions run from dark at the left to light at the right
};

// QColor parses the "#rrggbb" text; a malformed string gives an invalid QColor rather than an
// error, so a typo in a scheme shows up only on screen.
QColor Hex(const char* hex)
{
    return QColor(QString::fromLatin1(hex));
}

// Each return fills LookScheme positionally: 24 colours in field order, then radius, the two
// application button colours and the caption direction flag. A field added to the struct must be
// added to every case at the same position, or the colours after it shift into the wrong roles.
LookScheme SchemeFor(int look)
{
    switch (look) {
    case ID_VIEW_APPLOOK_WIN_2000:
        return {Hex("#d4d0c8"), Hex("#d4d0c8"), Hex("#ffffff"), Hex("#f2f1ee"), Hex("#000000"), Hex("#d4d0c8"),
                Hex("#0a246a"), Hex("#ffffff"), Hex("#0000ff"), Hex("#0a246a"), Hex("#a6caf0"), Hex("#ffffff"),
                Hex("#d4d0c8"), Hex("#000000"), Hex("#d4d0c8"), Hex("#d4d0c8"), Hex("#d4d0c8"), Hex("#808080"),
                Hex("#404040"), Hex("#e4e2dc"), Hex("#d4d0c8"), Hex("#d4d0c8"), Hex("#000000"), Hex("#808080"),
                0, Hex("#0a246a"), Hex("#ffffff"), true};
    case ID_VIEW_APPLOOK_OFF_XP:
        return {Hex("#dbd8d1"), Hex("#f0efeb"), Hex("#ffffff"), Hex("#f7f6f3"), Hex("#000000"), Hex("#f0efeb"),
                Hex("#b6bdd2"), Hex("#000000"), Hex("#0a246a"), Hex("#e9e7e1"), Hex("#d8d5cc"), Hex("#000000"),
                Hex("#dbd8d1"), Hex("#000000"), Hex("#f7f6f3"), Hex("#f7f6f3"), Hex("#ebe9e3"), Hex("#a7a6aa"),
                Hex("#404040"), Hex("#c1d2ee"), Hex("#ebe9e3"), Hex("#dbd8d1"), Hex("#000000"), Hex("#a7a6aa"),
                0, Hex("#316ac5"), Hex("#ffffff"), false};
    case ID_VIEW_APPLOOK_WIN_XP:
        return {Hex("#ece9d8"), Hex("#ece9d8"), Hex("#ffffff"), Hex("#f6f5ee"), Hex("#000000"), Hex("#f4f3ee"),
                Hex("#316ac5"), Hex("#ffffff"), Hex("#0000ee"), Hex("#3d95ff"), Hex("#0054e3"), Hex("#ffffff"),
                Hex("#ece9d8"), Hex("#000000"), Hex("#fcfcfe"), Hex("#fcfcfe"), Hex("#e3e0d0"), Hex("#aca899"),
                Hex("#404040"), Hex("#fde9b2"), Hex("#f2f0e4"), Hex("#ddd9c4"), Hex("#000000"), Hex("#aca899"),
                2, Hex("#3c8d2e"), Hex("#ffffff"), false};
    case ID_VIEW_APPLOOK_OFF_2003:
        return {Hex("#a7c6ef"), Hex("#e3effe"), Hex("#ffffff"), Hex("#f1f7ff"), Hex("#000000"), Hex("#d6e6fb"),
                Hex("#316ac5"), Hex("#ffffff"), Hex("#0046d5"), Hex("#7aa6e5"), Hex("#3b6fc7"), Hex("#ffffff"),
                Hex("#9ebef5"), Hex("#000000"), Hex("#e3effe"), Hex("#e3effe"), Hex("#aecbf5"), Hex("#6591cd"),
                Hex("#15428b"), Hex("#ffd38e"), Hex("#c4daf9"), Hex("#8daee8"), Hex("#000000"), Hex("#6591cd"),
                2, Hex("#3b6fc7"), Hex("#ffffff"), false};
    case ID_VIEW_APPLOOK_VS_2005:
        return {Hex("#e9e8df"), Hex("#efede2"), Hex("#ffffff"), Hex("#f7f6f0"), Hex("#000000"), Hex("#f5f4ee"),
                Hex("#316ac5"), Hex("#ffffff"), Hex("#0000ff"), Hex("#e1e0d8"), Hex("#c9c7ba"), Hex("#000000"),
                Hex("#e9e8df"), Hex("#000000"), Hex("#fbfaf6"), Hex("#fbfaf6"), Hex("#e3e1d4"), Hex("#aca899"),
                Hex("#404040"), Hex("#c1d2ee"), Hex("#efede2"), Hex("#dad8cb"), Hex("#000000"), Hex("#aca899"),
                2, Hex("#4b6fb5"), Hex("#ffffff"), false};
    case ID_VIEW_APPLOOK_VS_2008:
        return {Hex("#bcc7d8"), Hex("#e9ecf2"), Hex("#ffffff"), Hex("#f3f5f9"), Hex("#000000"), Hex("#e9ecf2"),
                Hex("#3399ff"), Hex("#ffffff"), Hex("#0046d5"), Hex("#5f7aa3"), Hex("#3e5378"), Hex("#ffffff"),
                Hex("#bcc7d8"), Hex("#1c2a43"), Hex("#f5f7fb"), Hex("#f5f7fb"), Hex("#dde3ed"), Hex("#8e9bb6"),
                Hex("#3e5378"), Hex("#ffe8a6"), Hex("#d7dee9"), Hex("#b2bfd3"), Hex("#1c2a43"), Hex("#8e9bb6"),
                0, Hex("#3e5378"), Hex("#ffffff"), false};
    case ID_VIEW_APPLOOK_OFF_2007_BLACK:
        return {Hex("#535353"), Hex("#eceef1"), Hex("#ffffff"), Hex("#f4f5f6"), Hex("#000000"), Hex("#e2e4e7"),
                Hex("#9fa8b5"), Hex("#000000"), Hex("#1f4f99"), Hex("#6b6b6b"), Hex("#3d3d3d"), Hex("#ffffff"),
                Hex("#2e2e2e"), Hex("#ffffff"), Hex("#e6e8eb"), Hex("#eef0f2"), Hex("#c3c8cf"), Hex("#8a8f96"),
                Hex("#3d3d3d"), Hex("#ffd68a"), Hex("#4f4f4f"), Hex("#2b2b2b"), Hex("#ffffff"), Hex("#1e1e1e"),
                3, Hex("#d9811e"), Hex("#ffffff"), false};
    case ID_VIEW_APPLOOK_OFF_2007_SILVER:
        return {Hex("#c7ccd6"), Hex("#eef0f4"), Hex("#ffffff"), Hex("#f5f6f8"), Hex("#000000"), Hex("#e6e9ee"),
                Hex("#b4bcc8"), Hex("#000000"), Hex("#2d5d9f"), Hex("#f7f8fa"), Hex("#d4d8e0"), Hex("#4c535c"),
                Hex("#dfe2e8"), Hex("#4c535c"), Hex("#fafbfc"), Hex("#f4f5f7"), Hex("#d9dce3"), Hex("#a4abb6"),
                Hex("#4c535c"), Hex("#ffd68a"), Hex("#e8ebef"), Hex("#c4c9d2"), Hex("#4c535c"), Hex("#a4abb6"),
                3, Hex("#6e7a8c"), Hex("#ffffff"), false};
    case ID_VIEW_APPLOOK_OFF_2007_AQUA:
        return {Hex("#aac9d7"), Hex("#e6f0f4"), Hex("#ffffff"), Hex("#f0f6f8"), Hex("#000000"), Hex("#d9e8ee"),
                Hex("#7fb2c8"), Hex("#000000"), Hex("#1f6a8c"), Hex("#e5f1f5"), Hex("#b5d1dc"), Hex("#1f4a60"),
                Hex("#c1d9e3"), Hex("#1f4a60"), Hex("#eef6f9"), Hex("#eef6f9"), Hex("#c7dde6"), Hex("#80a9bb"),
                Hex("#1f4a60"), Hex("#ffd68a"), Hex("#d3e6ed"), Hex("#a9c9d6"), Hex("#1f4a60"), Hex("#80a9bb"),
                3, Hex("#2a7f9e"), Hex("#ffffff"), false};
    case ID_VIEW_APPLOOK_WINDOWS_7:
        return {Hex("#dae4f0"), Hex("#f0f0f0"), Hex("#ffffff"), Hex("#f7f9fc"), Hex("#000000"), Hex("#f0f0f0"),
                Hex("#cce8ff"), Hex("#000000"), Hex("#0066cc"), Hex("#f5f8fc"), Hex("#dde7f3"), Hex("#1e395b"),
                Hex("#dfe9f5"), Hex("#1e395b"), Hex("#ffffff"), Hex("#ffffff"), Hex("#f1f5fb"), Hex("#b9c9da"),
                Hex("#3e6aaa"), Hex("#e5f3ff"), Hex("#f1f5fb"), Hex("#d9e4f1"), Hex("#1e395b"), Hex("#b9c9da"),
                2, Hex("#1c5fa8"), Hex("#ffffff"), false};
    case ID_VIEW_APPLOOK_OFF_2007_BLUE:
    // Any id that has no case of its own, known or not, is drawn with these colours, so SchemeFor
    // never fails on an unknown id.
    default:
        return {Hex("#bfdbff"), Hex("#e7f0fc"), Hex("#ffffff"), Hex("#f2f7fe"), Hex("#000000"), Hex("#dbe8f9"),
                Hex("#a9c9f5"), Hex("#000000"), Hex("#15428b"), Hex("#e4effd"), Hex("#c2d9f7"), Hex("#15428b"),
                Hex("#bfdbff"), Hex("#15428b"), Hex("#f3f8fe"), Hex("#eaf2fd"), Hex("#c7dcf7"), Hex("#8db2e3"),
                Hex("#3e6aaa"), Hex("#ffe79d"), Hex("#d7e6f9"), Hex("#a9c7ef"), Hex("#15428b"), Hex("#8db2e3"),
                3, Hex("#2f6db5"), Hex("#ffffff"), false};
    }
}

QString Css(const QColor& colour)
{
    // HexRgb gives "#rrggbb" and drops alpha, so a translucent scheme colour would come out opaque
    // in the style sheet.
    return colour.name(QColor::HexRgb);
}

QString Gradient(const QColor& top, const QColor& bottom, bool leftToRight = false)
{
    // With leftToRight the end point is (1,0) and the gradient runs horizontally; otherwise it is
    // (0,1) and runs from top to bottom. For example, Gradient(a, b) yields "qlineargradient(x1:0,
    // y1:0, x2:0, y2:1, stop:0 #a, stop:1 #b)".
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:%1, y2:%2, stop:0 %3, stop:1 %4)")
        .arg(leftToRight ? QStringLiteral("1") : QStringLiteral("0"), leftToRight ? QStringLiteral("0") : QStringLiteral("1"),
             Css(top), Css(bottom));
}

}

QList<int> ApplicationLooks()
{
    // The list is built afresh on each call. IsKnownApplicationLook checks membership in this list
    // alone, not against the cases of SchemeFor or SelectionColoursForLook, so a new look must be
    // added here to be treated as known.
    return {ID_VIEW_APPLOOK_WIN_2000,        ID_VIEW_APPLOOK_OFF_XP,         ID_VIEW_APPLOOK_WIN_XP,
            ID_VIEW_APPLOOK_OFF_2003,        ID_VIEW_APPLOOK_VS_2005,        ID_VIEW_APPLOOK_VS_2008,
            ID_VIEW_APPLOOK_OFF_2007_BLUE,   ID_VIEW_APPLOOK_OFF_2007_BLACK, ID_VIEW_APPLOOK_OFF_2007_SILVER,
            ID_VIEW_APPLOOK_OFF_2007_AQUA,   ID_VIEW_APPLOOK_WINDOWS_7};
}

bool IsKnownApplicationLook(int look)
{
    return ApplicationLooks().contains(look);
}

QColor ColourFromColorRef(quint32 colorRef)
{
    // Red comes from the low byte, green from the next byte and blue from the third; the top byte
    // is ignored. For example, 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

quint32 ColorRefFromColour(const QColor& colour)
{
    // The inverse of ColourFromColorRef: alpha is dropped and the top byte is always zero, so
    // RGB(0x11,0x22,0x33) packs back to 0x00332211.
    return quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16);
}

SelectionColours SelectionColoursForLook(int look)
{
    // Each pair is {text, back} in the same packed byte layout. Ids without a case here, such as
    // WIN_2000, OFF_XP, VS_2005, VS_2008 and every unknown id, take the default pair, which equals
    // SelectionColours' member defaults.
    switch (look) {
    case ID_VIEW_APPLOOK_WIN_XP:
        return {0x000000, 0xDFDFDF};
    case ID_VIEW_APPLOOK_OFF_2003:
        return {0x000000, 0xFFE5C4};
    case ID_VIEW_APPLOOK_OFF_2007_BLUE:
        return {0x000000, 0xFFD4B3};
    case ID_VIEW_APPLOOK_OFF_2007_BLACK:
        return {0x000000, 0xBFC4C9};
    case ID_VIEW_APPLOOK_OFF_2007_SILVER:
        return {0x7F7F7F, 0xECEBE7};
    case ID_VIEW_APPLOOK_OFF_2007_AQUA:
        return {0x000000, 0xE5D8D8};
    case ID_VIEW_APPLOOK_WINDOWS_7:
        return {0x000000, 0xE1FFFF};
    default:
        return {0xFFFFFF, 0x9C9C9C};
    }
}

int EffectiveSchemeLook(int look, int lastOffice2007Look)
{
    // A known look is drawn as it is. Otherwise only the four OFF_2007 ids count as a remembered
    // scheme. For example, an unknown look with lastOffice2007Look = OFF_2007_BLACK gives BLACK,
    // while lastOffice2007Look = WINDOWS_7 or an unknown value gives BLUE.
    if (IsKnownApplicationLook(look))
        return look;
    switch (lastOffice2007Look) {
    case ID_VIEW_APPLOOK_OFF_2007_BLUE:
    case ID_VIEW_APPLOOK_OFF_2007_BLACK:
    case ID_VIEW_APPLOOK_OFF_2007_SILVER:
    case ID_VIEW_APPLOOK_OFF_2007_AQUA:
        return lastOffice2007Look;
    default:
        return ID_VIEW_APPLOOK_OFF_2007_BLUE;
    }
}

QPalette PaletteForLook(int look)
{
    const LookScheme scheme = SchemeFor(look);
    // This constructor derives the remaining roles (light, dark, mid and the like) from the button
    // and window colours; the calls below then override only the roles that the scheme sets
    // explicitly.
    QPalette palette(scheme.button, scheme.window);
    palette.setColor(QPalette::WindowText, scheme.text);
    palette.setColor(QPalette::Text, scheme.text);
    palette.setColor(QPalette::ButtonText, scheme.text);
    palette.setColor(QPalette::Base, scheme.base);
    palette.setColor(QPalette::AlternateBase, scheme.alternateBase);
    palette.setColor(QPalette::Highlight, scheme.highlight);
    palette.setColor(QPalette::HighlightedText, scheme.highlightedText);
    palette.setColor(QPalette::Link, scheme.link);
    // Tooltip and placeholder colours are the same in every look.
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
    // setColor without a group sets all groups at once, so these Disabled and Inactive overrides
    // must come after the all-group calls above; set earlier, they would be overwritten.
    const QColor disabledText(128, 128, 128);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    // Disabled editors take the window colour, so they blend into the dialog instead of showing
    // the white base.
    palette.setColor(QPalette::Disabled, QPalette::Base, scheme.window);
    // Selections in views that have lost the focus keep their colour, as owner-drawn lists do.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, scheme.highlight);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, scheme.highlightedText);
    return palette;
}

QString StyleSheetForLook(int look)
{
    const LookScheme s = SchemeFor(look);
    // Every rounded corner below uses this one value; a look with radius 0 gets square corners
    // throughout.
    const QString radius = QString::number(s.radius);
    QString sheet;
    sheet += QStringLiteral("QMainWindow { background: %1; }\n").arg(Css(s.frame));
    // The 5px sets the thickness of the gaps between docks, both vertical and horizontal, painted
    // in the frame colour.
    sheet += QStringLiteral("QMainWindow::separator { background: %1; width: 5px; height: 5px; }\n").arg(Css(s.frame));
    sheet += QStringLiteral("QDockWidget { color: %1; }\n").arg(Css(s.captionText));
    // The caption direction flag is used only here, so the outlook page buttons keep a vertical
    // gradient even in the look whose captions run left to right.
    sheet += QStringLiteral("QDockWidget::title { background: %1; padding: 4px 6px; border: 1px solid %2;"
                            " border-top-left-radius: %3px; border-top-right-radius: %3px; text-align: left; }\n")
                 .arg(Gradient(s.captionTop, s.captionBottom, s.captionLeftToRight), Css(s.border), radius);
    // The caption buttons keep a light ground, so their dark glyphs show on every caption.
    sheet += QStringLiteral("QDockWidget::close-button, QDockWidget::float-button { background: %1; border: 1px solid %2;"
                            " border-radius: 2px; padding: 0px; }\n")
                 .arg(Css(s.window), Css(s.border));
    sheet += QStringLiteral("QDockWidget::close-button:hover, QDockWidget::float-button:hover { background: %1; }\n")
                 .arg(Css(s.hover));
    // The pane body's border leaves out its top edge, so the title's border closes the frame
    // without a double line.
    sheet += QStringLiteral("QDockWidget > QWidget { border: 1px solid %1; border-top: none; }\n").arg(Css(s.border));
    sheet += QStringLiteral("QStatusBar { background: %1; color: %2; border-top: 1px solid %3; }\n")
                 .arg(Gradient(s.statusTop, s.statusBottom), Css(s.statusText), Css(s.border));
    // Removes the frame Qt draws around each widget added to the status bar; the label rules below
    // supply their own padding and dividers.
    sheet += QStringLiteral("QStatusBar::item { border: none; }\n");
    sheet += QStringLiteral("QStatusBar QLabel { color: %1; padding: 1px 6px; }\n").arg(Css(s.statusText));
    // Only a status bar label whose object name is resultPane gets the divider line on its left.
    sheet += QStringLiteral("QStatusBar QLabel#resultPane { border-left: 1px solid %1; }\n").arg(Css(s.border));
    // Splitter handles take the frame colour, so splits inside panes match the separators between
    // docks.
    sheet += QStringLiteral("QSplitter::handle { background: %1; }\n").arg(Css(s.frame));
    // The ribbon: the category row, the panel area and the labelled panels.
    sheet += QStringLiteral("#ribbon { background: %1; }\n").arg(Css(s.tabRow));
    sheet += QStringLiteral("#ribbonTabBar::tab { color: %1; background: transparent; padding: 4px 14px;"
                            " border: 1px solid transparent; border-bottom: none;"
                            " border-top-left-radius: %2px; border-top-right-radius: %2px; }\n")
                 .arg(Css(s.tabText), radius);
    // A selected tab uses the general text colour on tabSelected, since it joins the lighter panel
    // area rather than the tab row.
    sheet += QStringLiteral("#ribbonTabBar::tab:selected { color: %1; background: %2; border-color: %3; }\n")
                 .arg(Css(s.text), Css(s.tabSelected), Css(s.panelBorder));
    // Hover applies only to tabs that are not selected, so the selected tab keeps its own colours
    // while under the mouse.
    sheet += QStringLiteral("#ribbonTabBar::tab:hover:!selected { background: %1; color: %2; }\n")
                 .arg(Css(s.hover), Css(s.text));
    sheet += QStringLiteral("#ribbonCategoryArea { background: %1; border: 1px solid %2; }\n")
                 .arg(Gradient(s.ribbonTop, s.ribbonBottom), Css(s.panelBorder));
    sheet += QStringLiteral("#ribbonPanel { background: transparent; border: 1px solid %1; border-radius: %2px; }\n")
                 .arg(Css(s.panelBorder), radius);
    sheet += QStringLiteral("#ribbonPanelTitle { color: %1; }\n").arg(Css(s.panelTitle));
    // Every button inside the ribbon stays flat until hovered; the rules after this one refine it
    // for hover, pressed, checked and the buttons on the tab row.
    sheet += QStringLiteral("#ribbon QToolButton { color: %1; background: transparent; border: 1px solid transparent;"
                            " border-radius: %2px; }\n")
                 .arg(Css(s.text), radius);
    sheet += QStringLiteral("#ribbon QToolButton:hover { background: %1; border-color: %2; }\n")
                 .arg(Css(s.hover), Css(s.panelBorder));
    sheet += QStringLiteral("#ribbon QToolButton:pressed, #ribbon QToolButton:checked { background: %1; }\n")
                 .arg(Css(s.highlight));
    // The style and quick access buttons stand on the tab row's ground, so they take tabText;
    // their object names make this rule more specific than the general ribbon button colour, so it
    // wins.
    sheet += QStringLiteral("#ribbon QToolButton#ribbonStyleButton, #ribbon QToolButton#ribbonQuickAccessButton { color: %1; }\n").arg(Css(s.tabText));
    // Room for the arrow of the buttons that open a menu.
    sheet += QStringLiteral("#ribbon QToolButton[popupMode=\"2\"] { padding-right: 10px; }\n");
    // Places the menu arrow inside the right padding, against the button's right edge.
    sheet += QStringLiteral("#ribbon QToolButton::menu-indicator { subcontrol-origin: padding;"
                            " subcontrol-position: right center; right: 1px; }\n");
    // The application button paints itself from the palette's Highlight and HighlightedText; these
    // two properties set those roles for that widget alone, which is how a look change recolours
    // it.
    sheet += QStringLiteral("#ribbonApplicationButton { selection-background-color: %1; selection-color: %2; }\n")
                 .arg(Css(s.applicationButton), Css(s.applicationButtonText));
    // The Outlook bar's page buttons.
    sheet += QStringLiteral("QToolButton#outlookPageButton { background: %1; color: %2; border: 1px solid %3;"
                            " padding: 5px; font-weight: bold; text-align: left; }\n")
                 .arg(Gradient(s.captionTop, s.captionBottom), Css(s.captionText), Css(s.border));
    // The rules are joined in the order written; where two have the same specificity, the later
    // one wins.
    return sheet;
}
