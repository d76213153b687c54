#include "panes/CIEDemoView.h"

#include "chrome/DesktopLauncher.h"
#include "panes/GuideAccessible.h"
#include "desktop/MakerLinks.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

#include <array>

namespace
{

// String 32774 of the resources: the filter of the open-file dialog.
constexpr const char* OpenFileFilterResource = "HTML Files|*.htm;*.html|Text Files|*.txt|GIF Files|*.gif|JPEG Files|"
                                               "*.jpg;*.jpeg|AU Files|*.au|AIFF Files|*.aif;*.aiff|XBM Files|*.xbm|"
                                               "All Files|*.*||";

// Larger files would stall the window while the text engine lays them out.
constexpr qint64 LargestShownFile = 32 * 1024 * 1024;

// Font scale of the text sizes 0 (smallest) to 4 (largest); 2 is the guide's own size.
constexpr std::array<double, 5> TextSizeScale{0.75, 0.88, 1.0, 1.2, 1.45};

// Addresses the user's browser may be asked to open. Anything else (a program's own scheme, "javascript:",
// "smb:") could make a click in a page start a program; such links are refused.
bool OpensInBrowser(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

bool IsLocal(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    return scheme.isEmpty() || scheme == QLatin1String("file") || scheme == QLatin1String("qrc");
}

QString ResourcePathOf(const QUrl& address)
{
    return QLatin1Char(':') + address.path();
}

bool IsPicture(const QString& path)
{
    QImageReader reader(path);
    return reader.canRead();
}

QMimeType MimeTypeOf(const QString& path)
{
    return QMimeDatabase().mimeTypeForFile(path);
}

bool IsWebPage(const QMimeType& type)
{
    return type.inherits(QStringLiteral("text/html")) || type.inherits(QStringLiteral("application/xhtml+xml"));
}

bool IsPlainText(const QString& path)
{
    const QMimeType type = MimeTypeOf(path);
    return type.inherits(QStringLiteral("text/plain")) && !IsWebPage(type);
}

} // namespace

CIEDemoView::CIEDemoView(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("documentationView"));
    GuideAccessible::Adopt(this);
    setAccessibleName(tr("User guide"));
    // Links are followed here, so that blocked and outside addresses are handled in one place.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    baseFont = font();
    connect(this, &QTextBrowser::anchorClicked, this, &CIEDemoView::OnAnchorClicked);
    connect(this, &QTextBrowser::sourceChanged, this, [this] { emit TitleChanged(PageTitle()); });
    // A new page brings other links: screen readers ask for the children again.
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!QAccessible::isActive())
            return;
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    });
    focusConnection = connect(qApp, &QApplication::focusChanged, this, &CIEDemoView::OnFocusChanged);
}

CIEDemoView::~CIEDemoView()
{
    // A view destroyed while it has the focus hands it on from QWidget's destructor, when this part of the object
    // is already gone: the slot must not run then.
    disconnect(focusConnection);
}

QStringList CIEDemoView::BlockedUrlParts()
{
    // A web-mail service, a web portal and the name of an operating system's maker, in the order they are tested.
    return {QStringLiteral("hotmail.com"), QStringLiteral("msn.com"), QStringLiteral("microsoft")};
}

bool CIEDemoView::IsBlockedAddress(const QString& address)
{
    for (const QString& part : BlockedUrlParts()) {
        if (address.contains(part, Qt::CaseSensitive))
            return true;
    }
    return false;
}

QString CIEDemoView::OpenFileFilter()
{
    return FileFilterFromResource(QString::fromLatin1(OpenFileFilterResource));
}

QString CIEDemoView::FileFilterFromResource(const QString& resourceFilter)
{
    QStringList parts = resourceFilter.split(QLatin1Char('|'));
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        filters << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.join(QLatin1Char(' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

bool CIEDemoView::Navigate(const QUrl& address)
{
    if (address.isEmpty() || !address.isValid())
        return false;
    if (IsBlockedAddress(address.toString()) || IsBlockedAddress(address.toString(QUrl::FullyEncoded)))
        return false;

    // A link to a place on the shown page.
    if (address.isRelative() && address.path().isEmpty() && address.hasFragment()) {
        scrollToAnchor(address.fragment());
        return true;
    }
    const QUrl target = address.isRelative() && source().isValid() ? source().resolved(address) : address;
    if (IsBlockedAddress(target.toString()))
        return false;
    if (IsLocal(target)) {
        const QString reason = CheckLocalPage(target);
        if (!reason.isEmpty()) {
            Refuse(reason);
            return false;
        }
        setSource(target);
        return true;
    }
    if (!OpensInBrowser(target)) {
        Refuse(tr("Ferrulo does not open \"%1\" addresses: %2").arg(target.scheme(), target.toString()));
        return false;
    }
    return DesktopLauncher::Open(target, this);
}

QString CIEDemoView::PageTitle() const
{
    const QString title = documentTitle().simplified();
    if (!title.isEmpty())
        return title;
    // A page without a title, such as a text file, is named by its file, as browsers do.
    return QFileInfo(source().path()).fileName();
}

void CIEDemoView::OnInitialUpdate()
{
    Navigate(QUrl(MakerLinks::GuideProductPage()));
}

QString CIEDemoView::CheckLocalPage(const QUrl& address) const
{
    if (address.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0) {
        if (!QFile::exists(ResourcePathOf(address)))
            return tr("Could not open %1: the user guide has no such page.").arg(address.toString());
        return {};
    }
    const QString path = address.isLocalFile() ? address.toLocalFile() : address.path();
    const QFileInfo info(path);
    if (!info.exists())
        return tr("Could not open %1: No such file.").arg(path);
    if (info.isDir())
        return tr("Could not open %1: It is a folder.").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return tr("Could not open %1: %2").arg(path, file.errorString());
    if (file.size() > LargestShownFile)
        return tr("Could not open %1: It is larger than %2 MB, too large to show here.")
            .arg(path)
            .arg(LargestShownFile / (1024 * 1024));
    file.close();
    if (IsPicture(path))
        return {};
    const QMimeType type = MimeTypeOf(path);
    if (type.inherits(QStringLiteral("text/plain")) || IsWebPage(type))
        return {};
    return tr("Could not open %1: It is not a web page, a text file or a picture (%2).").arg(path, type.comment());
}

void CIEDemoView::Refuse(const QString& message)
{
    emit NavigationRefused(message);
    QMessageBox::warning(window(), tr("Ferrulo"), message);
}

QVariant CIEDemoView::loadResource(int type, const QUrl& name)
{
    if (type == QTextDocument::ImageResource || type == QTextDocument::StyleSheetResource || !name.isLocalFile())
        return QTextBrowser::loadResource(type, name);
    const QString path = name.toLocalFile();
    const QString fileName = QFileInfo(path).fileName().toHtmlEscaped();
    // A picture opened as a page is shown on a page of its own, titled with the file's name.
    if (IsPicture(path)) {
        return QStringLiteral("<html><head><title>%1</title></head><body><img src=\"%2\"/></body></html>")
            .arg(fileName, name.toString(QUrl::FullyEncoded).toHtmlEscaped());
    }
    // A text file is shown as the text it is: markup in it is not obeyed.
    if (IsPlainText(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QStringLiteral("<html><head><title>%1</title></head><body><pre>%2</pre></body></html>")
            .arg(fileName, QString::fromUtf8(file.readAll()).toHtmlEscaped());
    }
    return QTextBrowser::loadResource(type, name);
}

void CIEDemoView::OnAnchorClicked(const QUrl& link)
{
    Navigate(link);
}

void CIEDemoView::SetActiveView(bool active)
{
    if (active == activeView)
        return;
    activeView = active;
    emit ActiveViewChanged(active);
}

void CIEDemoView::OnFocusChanged(QWidget* /*old*/, QWidget* now)
{
    if (now == nullptr)
        return;
    if (now == this || isAncestorOf(now))
        SetActiveView(true);
    // Focus in a docked pane keeps the active view, as it does in the splitter's framework; only the other
    // view of the splitter takes it over.
    else if (parentWidget() != nullptr && parentWidget()->isAncestorOf(now))
        SetActiveView(false);
}

void CIEDemoView::mousePressEvent(QMouseEvent* event)
{
    SetActiveView(true);
    QTextBrowser::mousePressEvent(event);
}

void CIEDemoView::focusInEvent(QFocusEvent* event)
{
    SetActiveView(true);
    QTextBrowser::focusInEvent(event);
}

bool CIEDemoView::OnCommand(int id)
{
    switch (id) {
    case ID_VIEW_STOP:
        OnViewStop();
        return true;
    case ID_FILE_OPEN_PAGE:
        OnFileOpen();
        return true;
    case ID_FILE_PRINT_PAGE:
    case ID_FILE_PRINT_DIRECT:
        OnFilePrint();
        return true;
    case ID_FILE_PRINT_PREVIEW:
        OnFilePrintPreview();
        return true;
    case ID_GO_BACK:
        OnGoBack();
        return true;
    case ID_GO_FORWARD:
        OnGoForward();
        return true;
    case ID_GO_START_PAGE:
        OnGoStartPage();
        return true;
    case ID_GO_SEARCH_THE_WEB:
        OnGoSearchTheWeb();
        return true;
    case ID_VIEW_REFRESH:
        OnViewRefresh();
        return true;
    case ID_VIEW_FONTS_LARGEST:
        SetTextSize(4);
        return true;
    case ID_VIEW_FONTS_LARGE:
        SetTextSize(3);
        return true;
    case ID_VIEW_FONTS_MEDIUM:
        SetTextSize(2);
        return true;
    case ID_VIEW_FONTS_SMALL:
        SetTextSize(1);
        return true;
    case ID_VIEW_FONTS_SMALLEST:
        SetTextSize(0);
        return true;
    default:
        return false;
    }
}

void CIEDemoView::OnViewStop()
{
    // Pages and files are read whole before they are shown, so no load is ever left to stop.
}

void CIEDemoView::SetFileChooser(FileChooser chooser)
{
    fileChooser = std::move(chooser);
}

void CIEDemoView::OnFileOpen()
{
    const QString filter = OpenFileFilter();
    const QString path =
        fileChooser ? fileChooser(this, filter) : QFileDialog::getOpenFileName(window(), tr("Open"), QString(), filter);
    if (path.isEmpty())
        return;
    const QUrl address = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // A link that holds a blocked part does nothing, but a file the user chose must not vanish without a word.
    for (const QString& part : BlockedUrlParts()) {
        if (address.toString().contains(part, Qt::CaseSensitive)) {
            Refuse(tr("Could not open %1: the documentation view does not open addresses that contain \"%2\".")
                       .arg(path, part));
            return;
        }
    }
    Navigate(address);
}

void CIEDemoView::OnFilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, window());
    dialog.setWindowTitle(tr("Print"));
    if (dialog.exec() == QDialog::Accepted)
        document()->print(&printer);
}

void CIEDemoView::OnFilePrintPreview()
{
    QPrintPreviewDialog preview(window());
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { document()->print(printer); });
    preview.exec();
}

void CIEDemoView::OnGoBack()
{
    backward();
}

void CIEDemoView::OnGoForward()
{
    forward();
}

void CIEDemoView::OnGoStartPage()
{
    Navigate(QUrl(MakerLinks::GuideHomePage()));
}

void CIEDemoView::OnGoSearchTheWeb()
{
    Navigate(QUrl(MakerLinks::GuideSearchPage()));
}

void CIEDemoView::OnViewRefresh()
{
    reload();
}

void CIEDemoView::SetTextSize(int size)
{
    if (size < SmallestTextSize || size > LargestTextSize)
        return;
    currentTextSize = size;
    QFont scaled = baseFont;
    const double scale = TextSizeScale.at(static_cast<std::size_t>(size));
    if (baseFont.pointSizeF() > 0)
        scaled.setPointSizeF(baseFont.pointSizeF() * scale);
    else
        scaled.setPixelSize(qRound(baseFont.pixelSize() * scale));
    setFont(scaled);
}

void CIEDemoView::AddCommandsTo(QMenu* menu)
{
    struct Entry {
        int id;
        QString text;
        bool enabled;
    };
    const Entry entries[] = {
        {ID_GO_BACK, tr("&Back"), isBackwardAvailable()}, {ID_GO_FORWARD, tr("&Forward"), isForwardAvailable()},
        {ID_GO_START_PAGE, tr("&Contents"), true},        {ID_GO_SEARCH_THE_WEB, tr("&Index of Terms"), true},
        {ID_VIEW_REFRESH, tr("&Reload"), true},
    };
    for (const Entry& entry : entries) {
        QAction* action = menu->addAction(entry.text, this, [this, id = entry.id] { OnCommand(id); });
        action->setEnabled(entry.enabled);
    }
    QMenu* sizes = menu->addMenu(tr("Text &Size"));
    const std::pair<int, QString> sizeEntries[] = {
        {ID_VIEW_FONTS_LARGEST, tr("L&argest")},   {ID_VIEW_FONTS_LARGE, tr("&Larger")},
        {ID_VIEW_FONTS_MEDIUM, tr("&Medium")},     {ID_VIEW_FONTS_SMALL, tr("&Smaller")},
        {ID_VIEW_FONTS_SMALLEST, tr("S&mallest")},
    };
    int size = LargestTextSize;
    for (const auto& [id, text] : sizeEntries) {
        QAction* action = sizes->addAction(text, this, [this, id = id] { OnCommand(id); });
        action->setCheckable(true);
        action->setChecked(size == currentTextSize);
        --size;
    }
    menu->addSeparator();
    menu->addAction(tr("&Open File..."), this, [this] { OnCommand(ID_FILE_OPEN_PAGE); });
    menu->addAction(tr("&Print..."), this, [this] { OnCommand(ID_FILE_PRINT_PAGE); });
    menu->addAction(tr("Print Pre&view..."), this, [this] { OnCommand(ID_FILE_PRINT_PREVIEW); });
}

void CIEDemoView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    AddCommandsTo(menu);
    menu->popup(event->globalPos());
}
