#pragma once

#include <QString>

// The maker's addresses used by the Help commands and the documentation view, kept together so that a
// move of the web site touches one file.
namespace MakerLinks {

inline QString HomePage()
{
    return QStringLiteral("https://www.kolvera.com/");
}

inline QString ContactPage()
{
    return QStringLiteral("https://www.kolvera.com/contact/");
}

inline QString SupportPage()
{
    return QStringLiteral("https://www.kolvera.com/support/");
}

inline QString OnlineDocumentation()
{
    return QStringLiteral("https://docs.kolvera.com/ferrulo/");
}

// The root of the documentation site, named in the product tour's tooltips.
inline QString DocumentationSite()
{
    return QStringLiteral("https://docs.kolvera.com/");
}

// The user guide ships inside the program (Qt resources under :/guide) for the documentation view, and as files
// for the user's browser. Its "home" is the table of contents; the product page is what the view shows after
// start-up; the search page is the guide's index of terms.
inline QString GuideHomePage()
{
    return QStringLiteral("qrc:/guide/index.html");
}

inline QString GuideProductPage()
{
    return QStringLiteral("qrc:/guide/getting-started.html");
}

inline QString GuideSearchPage()
{
    return QStringLiteral("qrc:/guide/terms.html");
}

// Where the installed guide's first page lies, relative to the folder of the executable: bin/ferrulo finds
// share/doc/ferrulo/guide/index.html of the same prefix. The build copies the guide to the same place in the build
// tree (build/share/doc/ferrulo/guide beside build/ui/ferrulo), so F1 works there too.
inline QString InstalledGuideFromExecutableFolder()
{
    return QStringLiteral("../share/doc/ferrulo/guide/index.html");
}

inline QString ContactMailAddress()
{
    return QStringLiteral("contact@kolvera.com");
}

inline QString ContactMailSubject()
{
    return QStringLiteral("Regarding...");
}

} // namespace MakerLinks
