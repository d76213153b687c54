#include "deletion/TrashFileRemover.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <string>

std::error_code TrashFileRemover::RemoveEntry(int folderFd, const platform::ScannedFolder& folder, const char* name)
{
    (void)folderFd;
    std::string bytes(folder.key);
    if (bytes.empty() || bytes.back() != '/')
        bytes.push_back('/');
    bytes.append(name);
    const QByteArray exact(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const QString path = QFile::decodeName(exact);
    // The Trash is reached through a QString path: one that does not lead back to the same bytes would move
    // another file, or none.
    if (QFile::encodeName(path) != exact)
        return std::make_error_code(std::errc::illegal_byte_sequence);
    errno = 0;
    QFile file(path);
    if (file.moveToTrash())
        return {};
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}
