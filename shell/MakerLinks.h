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

inline QString ContactMailAddress()
{
    return QStringLiteral("contact@kolvera.com");
}

inline QString ContactMailSubject()
{
    return QStringLiteral("Regarding...");
}

} // namespace MakerLinks
