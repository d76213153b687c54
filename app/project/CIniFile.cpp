/*
 * Reads and writes an INI-style project file as raw bytes, keeping no state between calls but the
 * path, so each call sees the file as it now is on disk. Every read loads the whole file, splits
 * it into lines, finds a section by case-insensitive name and decodes its key=value lines. Every
 * write loads it the same way, replaces existing keys in place, inserts new keys after the
 * section's last non-blank line (adding the section at the end when absent) and writes the whole
 * text back through a temporary file and a rename. Line ends, LF or CRLF, and a missing final
 * newline are kept as found. PathFromSettings chooses the project file's place from the settings,
 * the working folder, the home folder and the settings store's folder.
 */
#include "project/CIniFile.h"

#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

namespace
{

bool IsBlank(char c)
{
    // Only space and tab count as blanks; Trim strips "\r" on its own, so a CRLF line can keep its
    // "\r" in the stored lines yet match when compared.
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text)
{
    // Blanks and "\r" go from both ends; other whitespace, such as a form feed, stays.
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b)
{
    // Names of different lengths never match, so the loop compares only equal-length names.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Case folding is ASCII only: "Setting" matches "SETTING", but bytes outside A-Z, UTF-8
        // sequences included, must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// "[name]" with blanks allowed around; false for any other line.
bool SectionName(std::string_view line, std::string_view& name)
{
    line = Trim(line);
    // A trimmed "[" alone is rejected; "[]" passes and gives an empty name.
    if (line.size() < 2 || line.front() != '[')
        return false;
    // The first "]" ends the name, so "[a] ; note" names "a" and "[a]b]" names "a" too.
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    // "[ Main ]" gives "Main": the name is trimmed inside the brackets as well.
    name = Trim(line.substr(1, close - 1));
    return true;
}

// "key=value"; false for a line without "=".
bool KeyAndValue(std::string_view line, std::string_view& key, std::string_view& value)
{
    // The first "=" splits, so "a=b=c" gives key "a" and value "b=c".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, equals));
    // The value stays untrimmed here; DecodeValue trims it.
    value = line.substr(equals + 1);
    // A line such as "=x", whose key is empty, does not count as a key line.
    return !key.empty();
}

std::string Reason(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

// The whole file; an empty text for a missing file. False with the reason when it exists but cannot be read.
bool ReadWholeFile(const std::string& path, std::string& content, std::string& error)
{
    content.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file reads as empty, so reads of a new project find no sections and the first
        // write creates the file.
        if (errno == ENOENT)
            return true;
        error = Reason(errno);
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A read cut short by a signal is retried, not reported.
            if (errno == EINTR)
                continue;
            error = Reason(errno);
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

bool WriteAll(int fd, const std::string& content, std::string& error)
{
    std::size_t written = 0;
    while (written < content.size()) {
        // write may store fewer bytes than asked; the loop goes on from where it stopped until
        // every byte is written.
        const ssize_t done = ::write(fd, content.data() + written, content.size() - written);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            error = Reason(errno);
            return false;
        }
        written += static_cast<std::size_t>(done);
    }
    return true;
}

// A full disk must not leave half a file: the new content goes to a file beside it, which then replaces it.
// Where the folder takes no new file but the file itself may be written, it is overwritten in place.
bool ReplaceFile(const std::string& path, const std::string& content, std::string& error)
{
    std::string target = path;
    // With a symbolic link, the rename replaces the file it points to, not the link; when
    // resolving fails, as for a file not yet made, the given path is used.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    // mkstemp replaces the six X's with a unique suffix in the same folder, so the rename stays
    // within one file system.
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        const int reason = errno;
        // The file is truncated and rewritten in place only when the folder refused the temporary
        // file for a permission or read-only reason and the file itself is writable; any other
        // failure is reported.
        if ((reason == EACCES || reason == EPERM || reason == EROFS) && ::access(target.c_str(), W_OK) == 0) {
            const int direct = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (direct < 0) {
                error = Reason(errno);
                return false;
            }
            const bool ok = WriteAll(direct, content, error);
            // A close error is reported only when the write succeeded, so the first error is the
            // one kept.
            if (::close(direct) != 0 && ok) {
                error = Reason(errno);
                return false;
            }
            return ok;
        }
        error = Reason(reason);
        return false;
    }
    struct stat existing {
    };
    // The replacement takes the old file's permission bits; a new file gets 0644 less the process
    // umask.
    if (::stat(target.c_str(), &existing) == 0)
        ::fchmod(fd, existing.st_mode & 07777);
    else
        ::fchmod(
            fd, 0644 & ~[] {
                // The umask can be read only by setting it, so it is set to 0 and restored at
                // once.
                const mode_t mask = ::umask(0);
                ::umask(mask);
                return mask;
            }());
    bool ok = WriteAll(fd, content, error);
    // Syncing before the rename puts the data on disk before the name points to it, so a crash
    // leaves the old content or the new one.
    if (ok && ::fsync(fd) != 0) {
        error = Reason(errno);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = Reason(errno);
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = Reason(errno);
        ok = false;
    }
    // On any failure the temporary file is removed and the original stays as it was.
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

// The file as lines without their "\n"; a line keeps its "\r" so that rewritten files keep their line ends.
struct Lines {
    std::vector<std::string> lines;
    // False when the last line had no "\n"; Join then writes it back without one.
    bool endsWithNewline = true;
    // Judged from the first line only: when it ends in "\r", every line this code adds gets "\r"
    // too.
    bool crlf = false;

    explicit Lines(const std::string& content)
    {
        std::size_t start = 0;
        // An empty file gives no lines; "a\nb" gives "a" and "b" with endsWithNewline false; "a\n"
        // gives just "a".
        while (start < content.size()) {
            const std::size_t end = content.find('\n', start);
            if (end == std::string::npos) {
                lines.push_back(content.substr(start));
                endsWithNewline = false;
                break;
            }
            lines.push_back(content.substr(start, end - start));
            start = end + 1;
        }
        crlf = !lines.empty() && !lines.front().empty() && lines.front().back() == '\r';
    }

    std::string Join() const
    {
        std::string content;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            content += lines[i];
            // Each line but the last is followed by "\n"; the last gets one only when
            // endsWithNewline.
            if (i + 1 < lines.size() || endsWithNewline)
                content += '\n';
        }
        return content;
    }

    std::string Ending() const { return crlf ? "\r" : ""; }

    // [first, end) of the section's body (after its header), or first = npos when there is no such section.
    std::pair<std::size_t, std::size_t> Section(std::string_view name) const
    {
        std::size_t first = std::string::npos;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string_view found;
            if (!SectionName(lines[i], found))
                continue;
            // The body ends at the next header of any name, so a later header repeating the name
            // is never reached.
            if (first != std::string::npos)
                return {first, i};
            // Headers before the match are passed over; when the section is last, its body runs to
            // the end of the file.
            if (SameName(found, name))
                first = i + 1;
        }
        return {first, lines.size()};
    }
};

} // namespace

CIniFile::CIniFile(std::string path) : iniPath(std::move(path)) {}

std::string CIniFile::EncodeValue(const std::string& value)
{
    // Quotes are used only where a plain value would not read back the same: a line break, a
    // leading quote, or a leading or trailing blank that Trim would strip; " x" is written as "\"
    // x\"".
    const bool needsQuotes =
        value.find_first_of("\r\n") != std::string::npos ||
        (!value.empty() && (value.front() == '"' || IsBlank(value.front()) || IsBlank(value.back())));
    if (!needsQuotes)
        return value;
    std::string text = "\"";
    for (const char c : value) {
        switch (c) {
        case '\\':
            text += "\\\\";
            break;
        case '"':
            text += "\\\"";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        default:
            text += c;
        }
    }
    text += '"';
    return text;
}

std::string CIniFile::DecodeValue(const std::string& text)
{
    // Surrounding blanks are dropped; a value not wholly inside quotes is returned as it stands.
    const std::string_view trimmed = Trim(text);
    if (trimmed.size() < 2 || trimmed.front() != '"' || trimmed.back() != '"')
        return std::string(trimmed);
    const std::string_view inner = trimmed.substr(1, trimmed.size() - 2);
    std::string value;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        // A backslash that is the last character before the closing quote is kept as it is.
        if (inner[i] != '\\' || i + 1 == inner.size()) {
            value += inner[i];
            continue;
        }
        const char next = inner[++i];
        switch (next) {
        case 'n':
            value += '\n';
            break;
        case 'r':
            value += '\r';
            break;
        case '\\':
        case '"':
            value += next;
            break;
        default:
            // Not one of ours: a hand-written value such as "C:\Data\" keeps its backslash.
            value += '\\';
            value += next;
        }
    }
    return value;
}

bool CIniFile::ReadString(const std::string& section, const std::string& key, std::string& value) const
{
    // ReadSection gives only a key's first line, so a later duplicate never wins.
    for (auto& [foundKey, foundValue] : ReadSection(section)) {
        if (SameName(foundKey, key)) {
            value = std::move(foundValue);
            return true;
        }
    }
    return false;
}

std::string CIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    std::string value;
    // The default covers a missing key, a missing section and an unreadable file alike.
    return ReadString(section, key, value) ? value : defaultValue;
}

std::vector<std::pair<std::string, std::string>> CIniFile::ReadSection(const std::string& section) const
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::string content, error;
    // An unreadable file reads as an empty section; its error text is dropped.
    if (!ReadWholeFile(iniPath, content, error))
        return entries;
    const Lines file(content);
    const auto [first, end] = file.Section(section);
    if (first == std::string::npos)
        return entries;
    for (std::size_t i = first; i < end; ++i) {
        std::string_view key, value;
        if (!KeyAndValue(file.lines[i], key, value))
            continue;
        // Only a key's first line counts, the same line WriteStrings replaces.
        bool seen = false;
        for (const auto& entry : entries)
            seen = seen || SameName(entry.first, key);
        if (!seen)
            entries.emplace_back(std::string(key), DecodeValue(std::string(value)));
    }
    return entries;
}

bool CIniFile::WriteStrings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values,
                            std::string& error)
{
    std::string content;
    // Unlike reading, an unreadable file stops the write, so a file that exists is never replaced
    // by one built from nothing.
    if (!ReadWholeFile(iniPath, content, error))
        return false;
    Lines file(content);
    auto [first, end] = file.Section(section);
    if (first == std::string::npos) {
        // When the last line lacked "\n", one is added so the new header starts on its own line.
        if (!file.lines.empty() && !file.endsWithNewline)
            file.endsWithNewline = true;
        file.lines.push_back("[" + section + "]" + file.Ending());
        file.endsWithNewline = true;
        // The new section is empty: first and end both point past its header.
        first = end = file.lines.size();
    }
    // Where new keys go: after the section's last line that is not blank.
    std::size_t insertAt = end;
    // For a body ending "k=v", "", "", new keys go right after "k=v", keeping the blank lines
    // before the next header.
    while (insertAt > first && Trim(file.lines[insertAt - 1]).empty())
        --insertAt;
    // Index of each key's first line in the section, found once so that a long list is written in one pass.
    std::vector<std::pair<std::string_view, std::size_t>> keyLines;
    for (std::size_t i = first; i < end; ++i) {
        std::string_view key, value;
        if (KeyAndValue(file.lines[i], key, value))
            keyLines.emplace_back(key, i);
    }
    std::vector<std::string> added;
    std::vector<std::pair<std::size_t, std::string>> replaced;
    for (const auto& [key, value] : values) {
        const std::string line = key + "=" + EncodeValue(value);
        std::size_t at = std::string::npos;
        // Only the first line of a repeated key is replaced, the one ReadSection reads.
        for (const auto& [existing, index] : keyLines) {
            if (SameName(existing, key)) {
                at = index;
                break;
            }
        }
        if (at == std::string::npos) {
            added.push_back(line + file.Ending());
            continue;
        }
        const std::string& old = file.lines[at];
        // The replaced line keeps the "\r" of the line it replaces, whatever the first line uses.
        replaced.emplace_back(at, line + (!old.empty() && old.back() == '\r' ? "\r" : ""));
    }
    // The views in keyLines point into the lines, so lines change only after all lookups;
    // inserting last keeps the replacement indexes valid.
    for (auto& [index, line] : replaced)
        file.lines[index] = std::move(line);
    // New keys at the very end of a file without a final newline would otherwise leave the last of
    // them without "\n".
    if (!added.empty() && insertAt == file.lines.size())
        file.endsWithNewline = true;
    file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), added.begin(), added.end());
    return ReplaceFile(iniPath, file.Join(), error);
}

bool CIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value,
                           std::string& error)
{
    return WriteStrings(section, {{key, value}}, error);
}

std::string ProjectFilePath(const ProjectPlaces& places)
{
    // A folder in the settings wins; otherwise the working folder is used unless it is unknown,
    // not writable, the root or the home folder, when the store's folder is used.
    std::string folder = places.folder;
    if (folder.empty()) {
        const auto sameFolder = [](std::string a, std::string b) {
            // Trailing slashes go before comparing, so "/home/u/" equals "/home/u"; a lone "/"
            // stays.
            while (a.size() > 1 && a.back() == '/')
                a.pop_back();
            while (b.size() > 1 && b.back() == '/')
                b.pop_back();
            return a == b;
        };
        const bool unsuitable = places.currentFolder.empty() || !places.currentFolderWritable ||
                                sameFolder(places.currentFolder, "/") ||
                                (!places.homeFolder.empty() && sameFolder(places.currentFolder, places.homeFolder));
        folder = unsuitable ? places.configFolder : places.currentFolder;
    }
    // A slash joins folder and name only when missing; an empty folder leaves the bare name,
    // relative to the working folder.
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    return folder + places.fileName;
}

std::string CIniFile::PathFromSettings()
{
    ProjectPlaces places;
    places.fileName =
        QFile::encodeName(ReadStringSetting(QStringLiteral("LastUsedProject"), QStringLiteral("Untitled.ini")))
            .toStdString();
    places.folder = QFile::encodeName(ReadStringSetting(QString(), QString())).toStdString();
    // getcwd with a null buffer allocates one, freed at once; when it fails the working folder
    // stays empty and counts as unsuitable.
    if (char* current = ::getcwd(nullptr, 0)) {
        places.currentFolder = current;
        std::free(current);
        places.currentFolderWritable = ::access(places.currentFolder.c_str(), W_OK) == 0;
    }
    places.homeFolder = QFile::encodeName(QDir::homePath()).toStdString();
    // The store is opened only to learn where its file lives; that folder is the fallback for the
    // project file.
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kolvera CORPORATION"),
                          QStringLiteral("Ferrulo v2.17"));
    const QString configFolder = QFileInfo(store.fileName()).absolutePath();
    places.configFolder = QFile::encodeName(configFolder).toStdString();
    const std::string path = ProjectFilePath(places);
    // The store makes its folder only when it first writes; the project file may come first.
    if (places.folder.empty() && path.rfind(places.configFolder + "/", 0) == 0)
        QDir().mkpath(configFolder);
    return path;
}
