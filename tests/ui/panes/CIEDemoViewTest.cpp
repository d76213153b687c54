/*
 * Tests the CIEDemoView browser pane through Qt Test. initTestCase makes a UrlRecorder the desktop
 * URL handler for four schemes, so links handed to the system browser are recorded instead of
 * opened. init clears that record before every test, and cleanupTestCase removes the handlers
 * again. Each test drives a view through Navigate, emitted anchorClicked signals or OnCommand ids,
 * then checks source(), titles, NavigationRefused counts and the text of message boxes answered
 * through AnswerNextMessageBox. Local-file cases build their files in one QTemporaryDir shared by
 * all tests, and the last test walks the guide's HTML resources checking every link.
 */
#include "panes/CIEDemoView.h"
#include "tests/ui/DialogHelpers.h"
#include "desktop/MakerLinks.h"

#include "tests/ui/GuiTestMain.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QScopeGuard>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

// Returns an empty string when the file cannot be opened, so a missing page makes the later title
// or anchor checks fail instead of stopping the run. Contents are decoded as UTF-8.
QString ReadResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Succeeds only if the open works and every byte is written; a short write counts as failure.
// WriteOnly truncates a file left by an earlier row.
bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Lists the .html files directly inside the :/guide resource folder, without descending into
// subfolders. Sorting gives a stable order to failure reports.
QStringList GuidePages()
{
    QStringList pages;
    QDirIterator it(QStringLiteral(":/guide"), {QStringLiteral("*.html")}, QDir::Files);
    while (it.hasNext())
        pages << it.next();
    pages.sort();
    return pages;
}

} // namespace

// Qt Test runs the private slots in declaration order, and each slot ending in _data supplies the
// rows for the slot of the same name without that suffix.
class CIEDemoViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void blockedParts_data();
    void blockedParts();
    void clickedLinksGoToTheBrowserUnlessBlocked_data();
    void clickedLinksGoToTheBrowserUnlessBlocked();
    void guidePagesAndHistory();
    void titleFollowsThePage();
    void localFiles_data();
    void localFiles();
    void brokenGuideLinkKeepsThePage();
    void openFileUsesTheHtmlFilter();
    void textSizes();
    void contextMenuOffersTheBrowserCommands();
    void everyLinkInsideTheGuideResolves();

private:
    // Receives every URL the view hands to QDesktopServices for the registered schemes, through
    // its Open slot; tests compare its opened list.
    UrlRecorder browser;
    // One folder for the whole run, so files made by earlier rows stay there; each row therefore
    // uses its own file name.
    QTemporaryDir folder;
};

// Handlers are registered before any view exists, so no test can reach a real browser. "file" is
// included so that local files sent outside the view are recorded too.
void CIEDemoViewTest::initTestCase()
{
    QVERIFY(folder.isValid());
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &browser, "Open");
}

void CIEDemoViewTest::cleanupTestCase()
{
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

// Runs before every test function and before each data row, so opened holds only the URLs of the
// current row.
void CIEDemoViewTest::init()
{
    browser.opened.clear();
}

// IsBlockedAddress expects the maker name to match in lower case only: the same path in capitals
// is not blocked. Host rows show a name inside a longer host is blocked while the bare name under
// another domain is not.
void CIEDemoViewTest::blockedParts_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("blocked");

    QTest::newRow("web mail") << "https://outlook.hotmail.com/inbox" << true;
    QTest::newRow("portal") << "http://www.msn.com/" << true;
    QTest::newRow("maker name in the path") << "https://example.org/microsoft/page" << true;
    QTest::newRow("maker name only in capitals") << "https://example.org/MICROSOFT/page" << false;
    QTest::newRow("mixed case web mail") << "https://Hotmail.com/" << false;
    QTest::newRow("inside a longer name") << "https://notmsn.community/" << true;
    QTest::newRow("name without the domain") << "https://msn.org/" << false;
    QTest::newRow("the maker's own pages") << "https://docs.kolvera.com/ferrulo/" << false;
    QTest::newRow("guide page") << "qrc:/guide/index.html" << false;
}

// IsBlockedAddress is static, so no view is needed here.
void CIEDemoViewTest::blockedParts()
{
    QFETCH(QString, address);
    QFETCH(bool, blocked);
    QCOMPARE(CIEDemoView::IsBlockedAddress(address), blocked);
}

// toBrowser expects the recorder to hold exactly that URL; refused expects one NavigationRefused
// signal and a message box. Blocked rows expect neither: the click is dropped without a message.
void CIEDemoViewTest::clickedLinksGoToTheBrowserUnlessBlocked_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("toBrowser");
    QTest::addColumn<bool>("refused");

    QTest::newRow("web page") << "https://www.kolvera.com/" << true << false;
    QTest::newRow("mail") << "mailto:contact@kolvera.com" << true << false;
    QTest::newRow("blocked portal") << "https://www.msn.com/news" << false << false;
    QTest::newRow("blocked, case matters") << "https://example.org/microsoft/page" << false << false;
    // Host names are case-blind and always compared in lower case; a path keeps its capitals.
    QTest::newRow("same address with the name in capitals") << "https://example.org/MICROSOFT/page" << true << false;
    QTest::newRow("a program's own scheme") << "steam://run/1" << false << true;
    QTest::newRow("javascript") << "javascript:alert(1)" << false << true;
}

void CIEDemoViewTest::clickedLinksGoToTheBrowserUnlessBlocked()
{
    QFETCH(QString, link);
    QFETCH(bool, toBrowser);
    QFETCH(bool, refused);

    CIEDemoView view;
    // Starting on the guide home page lets the last check prove that no click moved the view.
    QVERIFY(view.Navigate(QUrl(MakerLinks::GuideHomePage())));
    // The spy is made after the first Navigate, so only refusals caused by the click are counted.
    QSignalSpy refusals(&view, &CIEDemoView::NavigationRefused);
    AnsweredBox box;
    // The answer is prepared before the click, since the message box is raised while the signal is
    // handled; QTRY_VERIFY then waits until it has appeared.
    if (refused)
        AnswerNextMessageBox(this, QMessageBox::Ok, &box);
    emit view.anchorClicked(QUrl(link));
    if (refused)
        QTRY_VERIFY(box.shown);
    // An empty list is expected whenever the link should not leave the view.
    QCOMPARE(browser.opened, toBrowser ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
    QCOMPARE(refusals.count(), refused ? 1 : 0);
    // The view stays on its page either way.
    QCOMPARE(view.source(), QUrl(MakerLinks::GuideHomePage()));
}

// OnInitialUpdate moves the view from the home page to the product page. Going back and forward
// retraces history. Start and search commands load fixed guide pages, refresh and stop keep the
// current page, and an unknown id returns false.
void CIEDemoViewTest::guidePagesAndHistory()
{
    CIEDemoView view;
    view.Navigate(QUrl(MakerLinks::GuideHomePage()));
    view.OnInitialUpdate();
    QCOMPARE(view.source(), QUrl(MakerLinks::GuideProductPage()));

    // A relative link of a guide page leads to the guide page it names.
    emit view.anchorClicked(QUrl(QStringLiteral("settings.html#options")));
    // The relative link is resolved against the current qrc:/guide/ page; only the path is
    // compared, since the fragment stays on the URL.
    QCOMPARE(view.source().path(), QStringLiteral("/guide/settings.html"));

    QVERIFY(view.OnCommand(ID_GO_BACK));
    QCOMPARE(view.source(), QUrl(MakerLinks::GuideProductPage()));
    QVERIFY(view.OnCommand(ID_GO_FORWARD));
    QCOMPARE(view.source().path(), QStringLiteral("/guide/settings.html"));
    QVERIFY(view.OnCommand(ID_GO_START_PAGE));
    QCOMPARE(view.source(), QUrl(MakerLinks::GuideHomePage()));
    QVERIFY(view.OnCommand(ID_GO_SEARCH_THE_WEB));
    QCOMPARE(view.source(), QUrl(MakerLinks::GuideSearchPage()));
    QVERIFY(view.OnCommand(ID_VIEW_REFRESH));
    QCOMPARE(view.source(), QUrl(MakerLinks::GuideSearchPage()));
    QVERIFY(view.OnCommand(ID_VIEW_STOP));
    QCOMPARE(view.source(), QUrl(MakerLinks::GuideSearchPage()));
    QVERIFY(!view.OnCommand(12345));
}

// Each of the three navigations, including the step back, emits TitleChanged once with the title
// of the page then shown.
void CIEDemoViewTest::titleFollowsThePage()
{
    CIEDemoView view;
    QSignalSpy titles(&view, &CIEDemoView::TitleChanged);
    view.Navigate(QUrl(MakerLinks::GuideHomePage()));
    view.Navigate(QUrl(QStringLiteral("qrc:/guide/never-deleted.html")));
    view.OnGoBack();
    QCOMPARE(titles.count(), 3);
    QCOMPARE(titles.at(0).at(0).toString(), QStringLiteral("Ferrulo User Guide"));
    QCOMPARE(titles.at(1).at(0).toString(), QStringLiteral("What Is Never Deleted, and Why"));
    QCOMPARE(titles.at(2).at(0).toString(), QStringLiteral("Ferrulo User Guide"));
}

// The name picks how the file is made: an empty name creates nothing, "sub" becomes a folder,
// "socket.html" a bound socket, and "locked.html" loses every permission after it is written. Text
// and untitled pages are expected to take the file name as their title.
void CIEDemoViewTest::localFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("title"); // of the shown page, or a part of the refusal

    QTest::newRow("web page") << "notes.html"
                              << QByteArray("<html><head><title>My notes</title></head><body>Hi</body></html>") << true
                              << "My notes";
    QTest::newRow("text file") << "readme.txt" << QByteArray("plain words\nsecond line\n") << true << "readme.txt";
    QTest::newRow("text with markup") << "tags.txt" << QByteArray("<b>not bold</b> & <title>no title</title>") << true
                                      << "tags.txt";
    QTest::newRow("web page without a title") << "bare.htm" << QByteArray("<p>no title</p>") << true << "bare.htm";
    QTest::newRow("missing file") << "" << QByteArray() << false << "No such file.";
    QTest::newRow("folder") << "sub" << QByteArray() << false << "It is a folder.";
    // The length is passed as 12 because the literal holds NUL bytes that would otherwise end the
    // array early; the sound-file row does the same.
    QTest::newRow("binary file") << "data.bin"
                                 << QByteArray("\x7f"
                                               "ELF\x02\x01\x01\x00\x00\x00\x00\x00",
                                               12)
                                 << false << "It is not a web page, a text file or a picture";
    QTest::newRow("unreadable file") << "locked.html" << QByteArray("<html><body>secret</body></html>") << false
                                     << "Permission denied";
    // Opening a socket fails for every user, root included.
    QTest::newRow("file that cannot be opened") << "socket.html" << QByteArray() << false << "Could not open";
    QTest::newRow("sound file") << "ding.au" << QByteArray(".snd\x00\x00\x00\x18\x00\x00\x00\x00", 12) << false
                                << "It is not a web page, a text file or a picture";
}

void CIEDemoViewTest::localFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, shown);
    QFETCH(QString, title);

    // An empty name stands for a file that is never created, so "absent.html" is left missing on
    // purpose.
    QString path = folder.filePath(name.isEmpty() ? QStringLiteral("absent.html") : name);
    int socketFd = -1;
    // Closes the socket on every way out of the function, including a failed QVERIFY that returns
    // early. The socket file itself stays in the folder.
    const auto closeSocket = qScopeGuard([&socketFd] {
        if (socketFd >= 0)
            ::close(socketFd);
    });
    if (name == QLatin1String("sub")) {
        QVERIFY(QDir(folder.path()).mkpath(name));
    } else if (name == QLatin1String("socket.html")) {
        // Zero-filling the address keeps sun_path NUL-terminated. The size check leaves room for
        // that terminator: on Linux sun_path holds 108 bytes, so a path of at most 107 bytes fits.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        QVERIFY(native.size() < qsizetype(sizeof(address.sun_path)));
        std::memcpy(address.sun_path, native.constData(), native.size());
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(socketFd >= 0);
        // Binding creates the socket entry on disk at path, which a plain file open then cannot
        // read.
        QVERIFY(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0);
    } else if (!name.isEmpty()) {
        QVERIFY(WriteFile(path, content));
    }
    if (name == QLatin1String("locked.html")) {
        // Root reads the file despite its cleared permissions, so the row would show the page; it
        // is skipped instead.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    }

    CIEDemoView view;
    view.Navigate(QUrl(MakerLinks::GuideHomePage()));
    QSignalSpy refusals(&view, &CIEDemoView::NavigationRefused);
    AnsweredBox box;
    if (!shown)
        AnswerNextMessageBox(this, QMessageBox::Ok, &box);
    // Navigate returns whether the page was shown, so a refused file must give false.
    QCOMPARE(view.Navigate(QUrl::fromLocalFile(path)), shown);
    if (shown) {
        QCOMPARE(view.source(), QUrl::fromLocalFile(path));
        QCOMPARE(view.PageTitle(), title);
        // A .txt file is shown as plain text: tags and the ampersand appear literally and no title
        // is taken from the markup.
        if (name.endsWith(QLatin1String(".txt")))
            QCOMPARE(view.toPlainText().trimmed(), QString::fromUtf8(content).trimmed());
        QVERIFY(!view.toPlainText().isEmpty());
        return;
    }
    // For refused files the message must name the path and contain the row's reason text, match
    // the box text word for word, and leave the home page with its title in place.
    QTRY_VERIFY(box.shown);
    QCOMPARE(refusals.count(), 1);
    const QString message = refusals.at(0).at(0).toString();
    QVERIFY2(message.contains(path) && message.contains(title), qPrintable(message));
    QCOMPARE(box.text, message);
    QCOMPARE(view.source(), QUrl(MakerLinks::GuideHomePage()));
    QCOMPARE(view.documentTitle(), QStringLiteral("Ferrulo User Guide"));
}

// A relative link to a guide page that does not exist is refused with a message naming the
// resolved qrc URL. The page stays, and no history entry is added, so Back stays unavailable after
// a single visit.
void CIEDemoViewTest::brokenGuideLinkKeepsThePage()
{
    CIEDemoView view;
    view.Navigate(QUrl(MakerLinks::GuideHomePage()));
    QSignalSpy refusals(&view, &CIEDemoView::NavigationRefused);
    AnsweredBox box;
    AnswerNextMessageBox(this, QMessageBox::Ok, &box);
    emit view.anchorClicked(QUrl(QStringLiteral("no-such-page.html")));
    QTRY_VERIFY(box.shown);
    QCOMPARE(refusals.count(), 1);
    QVERIFY(box.text.contains(QStringLiteral("qrc:/guide/no-such-page.html")));
    QCOMPARE(view.source(), QUrl(MakerLinks::GuideHomePage()));
    QVERIFY(!view.isBackwardAvailable());
}

void CIEDemoViewTest::openFileUsesTheHtmlFilter()
{
    // The filter string is compared exactly, including its order and the final All Files entry.
    QCOMPARE(CIEDemoView::OpenFileFilter(),
             QStringLiteral("HTML Files (*.htm *.html);;Text Files (*.txt);;GIF Files (*.gif);;JPEG Files (*.jpg "
                            "*.jpeg);;AU Files (*.au);;AIFF Files (*.aif *.aiff);;XBM Files (*.xbm);;All Files (*)"));

    // A picture is shown on a page of its own.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = folder.filePath(QStringLiteral("shot.gif"));
    // If this Qt build has no GIF writer, PNG data is written under the .gif name; the view then
    // shows it as a picture named after the file.
    QVERIFY(picture.save(path, "GIF") || picture.save(path, "PNG"));

    CIEDemoView view;
    view.Navigate(QUrl(MakerLinks::GuideHomePage()));
    QString askedFilter;
    // The chooser replaces the file dialog; it records the filter it is asked with and returns the
    // prepared picture.
    view.SetFileChooser([&askedFilter, path](QWidget*, const QString& filter) {
        askedFilter = filter;
        return path;
    });
    QVERIFY(view.OnCommand(ID_FILE_OPEN_PAGE));
    QCOMPARE(askedFilter, CIEDemoView::OpenFileFilter());
    QCOMPARE(view.source(), QUrl::fromLocalFile(path));
    QCOMPARE(view.documentTitle(), QStringLiteral("shot.gif"));

    // A chosen file whose path holds a blocked part is refused with a message rather than ignored.
    const QString blocked = folder.filePath(QStringLiteral("microsoft-notes.html"));
    QVERIFY(WriteFile(blocked, "<html><head><title>Notes</title></head></html>"));
    // A blocked part in a local path is refused with a message that quotes that part, and the
    // picture stays shown.
    view.SetFileChooser([blocked](QWidget*, const QString&) { return blocked; });
    QSignalSpy refusals(&view, &CIEDemoView::NavigationRefused);
    AnsweredBox box;
    AnswerNextMessageBox(this, QMessageBox::Ok, &box);
    view.OnFileOpen();
    QTRY_VERIFY(box.shown);
    QCOMPARE(refusals.count(), 1);
    QVERIFY2(box.text.contains(blocked) && box.text.contains(QStringLiteral("\"microsoft\"")), qPrintable(box.text));
    QCOMPARE(view.source(), QUrl::fromLocalFile(path));

    // Cancelling the file dialog keeps the page.
    view.SetFileChooser([](QWidget*, const QString&) { return QString(); });
    view.OnFileOpen();
    QCOMPARE(view.source(), QUrl::fromLocalFile(path));
}

// The view starts at the medium size. The commands run from largest to smallest, and each must
// give a strictly smaller font than the one before; previous starts at 1e9 so the first check
// passes. Medium must match the starting font, and the out-of-range size 7 is expected to give 0.
void CIEDemoViewTest::textSizes()
{
    CIEDemoView view;
    QCOMPARE(view.textSize(), int(CIEDemoView::MediumTextSize));
    const qreal medium = view.font().pointSizeF();
    const QList<QPair<int, int>> commands{{ID_VIEW_FONTS_LARGEST, 4},
                                          {ID_VIEW_FONTS_LARGE, 3},
                                          {ID_VIEW_FONTS_MEDIUM, 2},
                                          {ID_VIEW_FONTS_SMALL, 1},
                                          {ID_VIEW_FONTS_SMALLEST, 0}};
    qreal previous = 1e9;
    for (const auto& [id, size] : commands) {
        QVERIFY(view.OnCommand(id));
        QCOMPARE(view.textSize(), size);
        QVERIFY(view.font().pointSizeF() < previous);
        previous = view.font().pointSizeF();
        if (size == 2)
            QCOMPARE(view.font().pointSizeF(), medium);
    }
    view.SetTextSize(7);
    QCOMPARE(view.textSize(), 0);
}

// The view is shown and exposed first, since the menu appears as a visible top-level widget. Two
// pages are loaded so Back is enabled.
void CIEDemoViewTest::contextMenuOffersTheBrowserCommands()
{
    CIEDemoView view;
    view.resize(500, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.Navigate(QUrl(MakerLinks::GuideHomePage()));
    view.Navigate(QUrl(QStringLiteral("qrc:/guide/results.html")));

    // The menu key opens it, so the commands without a button are reachable from the keyboard.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(10, 10), view.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(view.viewport(), &request);
    QMenu* menu = nullptr;
    // The menu is found as the visible top-level QMenu, since the view keeps no reference to it.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<QMenu*>(widget); candidate != nullptr && candidate->isVisible())
            menu = candidate;
    }
    QVERIFY(menu != nullptr);
    QStringList texts;
    QAction* back = nullptr;
    QAction* largest = nullptr;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        if (action->text() == QLatin1String("&Back"))
            back = action;
        // Largest sits in a submenu, so submenus are searched one level deep.
        if (action->menu() != nullptr) {
            for (QAction* size : action->menu()->actions()) {
                if (size->text() == QLatin1String("L&argest"))
                    largest = size;
            }
        }
    }
    for (const char* expected : {"&Back", "&Forward", "&Contents", "&Index of Terms", "&Reload", "Text &Size",
                                 "&Open File...", "&Print...", "Print Pre&view..."})
        QVERIFY2(texts.contains(QString::fromLatin1(expected)), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(back != nullptr && back->isEnabled());
    QVERIFY(largest != nullptr);
    // Triggering the actions must act on the view like the matching commands: largest text, then
    // back to the home page.
    largest->trigger();
    QCOMPARE(view.textSize(), int(CIEDemoView::LargestTextSize));
    back->trigger();
    QCOMPARE(view.source(), QUrl(MakerLinks::GuideHomePage()));
    menu->close();
}

// At least nine guide pages must exist. Each needs a title. Links outside qrc must use https or
// mailto and must not be blocked. Other links must resolve to an existing resource, and a fragment
// must match an id attribute in its target.
void CIEDemoViewTest::everyLinkInsideTheGuideResolves()
{
    const QStringList pages = GuidePages();
    QVERIFY(pages.size() >= 9);
    // Only double-quoted href and src values are found; links written any other way are not
    // checked.
    const QRegularExpression linkPattern(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    const QRegularExpression titlePattern(QStringLiteral("<title>([^<]+)</title>"));
    // The index page is seeded as reached, since it is the start of the guide and need not be
    // linked from another page.
    QSet<QString> linkedPages{QStringLiteral(":/guide/index.html")};
    for (const QString& page : pages) {
        const QString html = ReadResource(page);
        QVERIFY2(titlePattern.match(html).hasMatch(), qPrintable(page + QStringLiteral(" has no title")));
        // Prefixing "qrc" turns ":/guide/x.html" into "qrc:/guide/x.html", so relative links
        // resolve as the view resolves them.
        const QUrl pageUrl(QStringLiteral("qrc") + page);
        for (auto match = linkPattern.globalMatch(html); match.hasNext();) {
            const QString link = match.next().captured(1);
            const QUrl url(link);
            const QString where = page + QStringLiteral(": ") + link;
            QVERIFY2(url.isValid() && !link.isEmpty(), qPrintable(where));
            if (!url.scheme().isEmpty() && url.scheme() != QLatin1String("qrc")) {
                QVERIFY2(url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("mailto"),
                         qPrintable(where));
                QVERIFY2(!CIEDemoView::IsBlockedAddress(link), qPrintable(where));
                continue;
            }
            // For example, "settings.html#options" on the index page resolves to
            // qrc:/guide/settings.html, is checked as :/guide/settings.html, and that page must
            // contain id="options".
            const QUrl target = pageUrl.resolved(url);
            const QString targetPath = QLatin1Char(':') + target.path();
            QVERIFY2(QFile::exists(targetPath), qPrintable(where));
            if (targetPath.endsWith(QLatin1String(".html")))
                linkedPages.insert(targetPath);
            if (url.hasFragment()) {
                const QString targetHtml = ReadResource(targetPath);
                const QString anchor = QStringLiteral("id=\"%1\"").arg(url.fragment());
                QVERIFY2(targetHtml.contains(anchor), qPrintable(where));
            }
        }
    }
    // No page is an island: each can be reached from the contents.
    for (const QString& page : pages)
        QVERIFY2(linkedPages.contains(page), qPrintable(page + QStringLiteral(" is linked from no page")));
}

int main(int argc, char** argv)
{
    return RunGuiTest<QApplication, CIEDemoViewTest>(argc, argv);
}

#include "CIEDemoViewTest.moc"
