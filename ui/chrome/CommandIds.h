#pragma once

// Command ids of the main window. They keep the numbers and resource names of the original command set, so
// that settings (the stored application look is a command id) and handlers agree on them. Each command is a
// QAction of CommandSet whose objectName is the name below and whose data() is the number.

// Home: scanning, deleting, check marks, settings
constexpr int IDC_BUTTON_SCAN_FOR_DUPLICATES = 424;
constexpr int IDC_BUTTON_ADD_ADDITIONAL_FOLDERS = 425;
constexpr int IDC_BUTTON_DELETE_SELECTED_DUPLICATES = 431;
constexpr int IDC_BUTTON_DELETE_ALL_SELECTED_DUPLICATES = 432;
constexpr int IDC_BUTTON_DELETE_ALL_DUPLICATES = 433;
constexpr int ID_BUTTON_CHECK_NONE = 434;
constexpr int ID_BUTTON_CHECK_ALL_DUPLICATES = 435;
constexpr int ID_BUTTON_INVERT_SELECTION = 436;
// Beyond the classic commands: each duplicate's bytes compared with its original's.
constexpr int ID_BUTTON_COMPARE_CONTENTS = 437;
constexpr int ID_BUTTON_GENERAL_SETTINGS = 32725;

// View: panes
constexpr int ID_BUTTON_SHOW_FILE_PROPERTY = 32786;
constexpr int ID_BUTTON_SHOW_OUTPUT_PANE = 32787;
constexpr int ID_BUTTON_SHOW_OUTLOOK_BAR = 32790;
// Show a pane and give it the focus; no ribbon button, reachable by id only.
constexpr int ID_VIEW_DUPLICATES_PANE = 134;
constexpr int ID_VIEW_PROPERTIES_PANE = 150;

// Application looks; the id itself is what "ApplicationLook" stores.
constexpr int ID_VIEW_APPLOOK_WIN_2000 = 205;
constexpr int ID_VIEW_APPLOOK_OFF_XP = 206;
constexpr int ID_VIEW_APPLOOK_WIN_XP = 207;
constexpr int ID_VIEW_APPLOOK_OFF_2003 = 208;
constexpr int ID_VIEW_APPLOOK_VS_2005 = 209;
constexpr int ID_VIEW_APPLOOK_VS_2008 = 210;
constexpr int ID_VIEW_APPLOOK_OFF_2007_BLUE = 215;
constexpr int ID_VIEW_APPLOOK_OFF_2007_BLACK = 216;
constexpr int ID_VIEW_APPLOOK_OFF_2007_SILVER = 217;
constexpr int ID_VIEW_APPLOOK_OFF_2007_AQUA = 218;
constexpr int ID_VIEW_APPLOOK_WINDOWS_7 = 219;

// Help and support
constexpr int ID_BUTTON_SHOW_PRODUCT_TOUR = 32724;
constexpr int ID_BUTTON_SHOW_LOCAL_HELP_FILE = 32793;
constexpr int ID_BUTTON_SHOW_ONLINE_HELP_FILE = 32794;
constexpr int ID_BUTTON_ONLINE_WEBSITE_HOME = 32707;
constexpr int ID_BUTTON_ONLINE_CONTACT_PAGE = 32704;
constexpr int ID_BUTTON_EMAIL_CONTACT_NOW = 32705;
constexpr int ID_BUTTON_ONLINE_SUPPORT_PAGE = 32706;
constexpr int ID_HELP = 57670;
constexpr int ID_APP_ABOUT = 57664;

// Kolvera: pages about the maker's other products
constexpr int ID_BUTTON_PRODUCT_VEXAL_UI = 32700;
constexpr int ID_BUTTON_PRODUCT_PLIMSA_LINKS = 32701;
constexpr int ID_BUTTON_PRODUCT_ORLENTA_NOTES = 32702;
constexpr int ID_BUTTON_PRODUCT_DRIVE_INVENTORY = 32703;

// Application menu ("File"); 32777, 32781, 32710 and 32711 have no handler and stay disabled.
constexpr int ID_APP_MENU_NEW = 32777;
constexpr int ID_APP_MENU_OPEN = 32778;
constexpr int ID_APP_MENU_NEW_WIZARD = 32781;
constexpr int ID_APP_MENU_SAVE = 32710;
constexpr int ID_APP_MENU_SAVE_AS = 32711;
// Beyond the classic menu: the current results written to a CSV, JSON or HTML file.
constexpr int ID_FILE_EXPORT_RESULTS = 32712;
constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_APP_EXIT = 57665;

// Quick access row
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;

// Reached through the keyboard only
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
// Beyond the classic accelerators: the keyboard's way into the ribbon (F10, Ctrl+F6).
constexpr int ID_RIBBON_FOCUS = 32713;
