#pragma once

#include <QStringList>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

class QMenu;

// Browser commands the documentation view answers. Only stop, open and print have an issuer in the window (the
// application menu's "Open...", Ctrl+O, Ctrl+P); the view's context menu offers all of them.
constexpr int ID_VIEW_STOP = 32778;
constexpr int ID_VIEW_REFRESH = 32779;
constexpr int ID_VIEW_FONTS_LARGEST = 32782;
constexpr int ID_VIEW_FONTS_LARGE = 33783;
constexpr int ID_VIEW_FONTS_MEDIUM = 33784;
constexpr int ID_VIEW_FONTS_SMALL = 33785;
constexpr int ID_VIEW_FONTS_SMALLEST = 33786;
constexpr int ID_GO_BACK = 33787;
constexpr int ID_GO_FORWARD = 33788;
constexpr int ID_GO_START_PAGE = 33789;
constexpr int ID_GO_SEARCH_THE_WEB = 33790;
constexpr int ID_FILE_OPEN_PAGE = 57601;
constexpr int ID_FILE_PRINT_PAGE = 57607;
constexpr int ID_FILE_PRINT_DIRECT = 57608;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;

// The documentation view in the lower pane of the main window's splitter. It shows Ferrulo's user guide, which
// is compiled into the program, and local files the user opens; web addresses go to the user's browser, and
// addresses that hold a blocked part go nowhere. Its page title becomes the document title, which the window
// caption shows. GUI thread only.
class CIEDemoView : public QTextBrowser
{
    Q_OBJECT

public:
    // Text sizes of the text-size commands, smallest to largest.
    static constexpr int SmallestTextSize = 0;
    static constexpr int MediumTextSize = 2;
    static constexpr int LargestTextSize = 4;

    // Asks for a local file to show; an empty result means the user cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& filter)>;

    explicit CIEDemoView(QWidget* parent = nullptr);
    ~CIEDemoView() override;

    // Substrings that keep the view (and the browser it would hand the address to) away from an address. The
    // match is case-sensitive on purpose: it is what the view has always done, and it is documented.
    static QStringList BlockedUrlParts();
    static bool IsBlockedAddress(const QString& address);
    // The file dialog's filter, converted from the program's "Name|patterns|...||" resource form.
    static QString OpenFileFilter();
    static QString FileFilterFromResource(const QString& resourceFilter);

    // Shows a guide page or a local file, or hands a web or mail address to the user's browser. A blocked address
    // does nothing. A local page that cannot be shown leaves the current page and reports why (a message box and
    // NavigationRefused). True when the view moved to the address or the browser took it; a browser that is
    // missing or fails is reported in a message box naming the address.
    bool Navigate(const QUrl& address);
    // The page the user sees after start-up.
    void OnInitialUpdate();
    // The shown page's title, or the file's name when the page has none.
    QString PageTitle() const;

    // The documentation view takes the window's file commands (open, print) while it is the active view: after
    // a click or the focus moved into it, until the focus moves to the other view of the splitter.
    bool IsActiveView() const { return activeView; }
    void SetActiveView(bool active);

    // Runs a command by its id (the browser commands: stop, open, print, preview, back, forward, home, search,
    // reload, the five text sizes). False when the id is not one of them.
    bool OnCommand(int id);

    void OnViewStop();
    void OnFileOpen();
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnGoBack();
    void OnGoForward();
    void OnGoStartPage();
    void OnGoSearchTheWeb();
    void OnViewRefresh();
    void SetTextSize(int size);
    int textSize() const { return currentTextSize; }

    // Replaces the file dialog, for tests.
    void SetFileChooser(FileChooser chooser);

signals:
    void TitleChanged(const QString& title);
    void NavigationRefused(const QString& message);
    void ActiveViewChanged(bool active);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnAnchorClicked(const QUrl& link);
    void OnFocusChanged(QWidget* old, QWidget* now);
    // Why a local page cannot be shown; empty when it can.
    QString CheckLocalPage(const QUrl& address) const;
    void Refuse(const QString& message);
    void AddCommandsTo(QMenu* menu);

    FileChooser fileChooser;
    QFont baseFont;
    int currentTextSize = MediumTextSize;
    bool activeView = false;
    QMetaObject::Connection focusConnection;
};
