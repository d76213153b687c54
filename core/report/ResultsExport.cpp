/*
 * Writes the scan results to a file as CSV, HTML or JSON, the format chosen from the file name's
 * extension. ExportResults creates a new temporary file beside the target and fills it through
 * WriteCsv, WriteHtml or WriteJsonReport. It then flushes, syncs and closes that file and renames
 * it over the target only when every step succeeded, so a failed export leaves the target as it
 * was. CSV and HTML walk the groups from CollectSharedGroups, building text that WriteIfLarge
 * writes out in large pieces. The content column comes from the optional contentOf callback.
 */
#include "report/ResultsExport.h"

#include "report/CategorySummary.h"
#include "report/Format.h"
#include "report/ScanReport.h"
#include "report/TextEncoding.h"
#include "scan/CategoryTable.h"
#include "scan/GroupIndex.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace
{

// Only ASCII letters change, so the result never depends on the locale; other bytes pass as they
// are.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// A CSV field (RFC 4180). A field a spreadsheet would take for a formula ("=", "+", "-", "@" first, as a file
// name may well start) gets a leading apostrophe, so that opening the export never runs what a name says.
std::string CsvField(std::string_view text, bool guardFormula = false)
{
    std::string field;
    if (guardFormula && !text.empty() &&
        (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' || text[0] == '\t' || text[0] == '\r'))
        field.push_back('\'');
    field.append(text);
    // A field without comma, quote, CR or LF goes out bare. Otherwise it is quoted with each quote
    // doubled: a"b becomes "a""b".
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"')
            quoted.push_back('"');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

std::string Html(std::string_view bytes)
{
    // Converted to display UTF-8 first, then the five HTML-special characters are replaced, which
    // covers both element text and quoted attribute values.
    const std::string text = ToDisplayUtf8(bytes);
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped.push_back(c);
        }
    }
    return escaped;
}

struct FileCloser {
    // The result of fclose is lost here, so ExportResults releases the file and closes it by hand
    // to check it.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string ContentTextOf(const std::function<ContentState(const DuplicateGroup&, std::size_t)>& contentOf,
                          const DuplicateGroup& group, std::size_t i)
{
    // Without a callback the content column stays empty.
    return contentOf ? ContentStateText(contentOf(group, i)) : "";
}

// Reports run to many megabytes: text is gathered and written in large pieces. A failed write shows in ferror.
void WriteIfLarge(std::string& text, std::FILE* out)
{
    // The threshold is 65,536 bytes; a write error is not checked here but shows in ferror after
    // the final flush.
    if (text.size() > (1 << 16)) {
        std::fwrite(text.data(), 1, text.size(), out);
        text.clear();
    }
}

void WriteCsv(std::FILE* out, const ScanIndex& index,
              const std::function<ContentState(const DuplicateGroup&, std::size_t)>& contentOf)
{
    const SharedGroups shared = CollectSharedGroups(index.groups);
    std::string text = "Group,Category,Path,Role,Deleted,Content,Path bytes (hex)\r\n";
    std::string path;
    for (const DuplicateGroup* group : shared.groups) {
        // When no original is found, original == i is false for every member, and all rows say
        // duplicate.
        const std::optional<std::size_t> original = OriginalPosition(*group);
        for (std::size_t i = 0; i < group->members.size(); ++i) {
            path.clear();
            // A member whose path cannot be built is left out of the export.
            if (!AppendMemberPath(path, index.folders, *group, group->members[i]))
                continue;
            // A path that is not valid UTF-8 is shown converted and also given as hex, so its
            // exact bytes can be recovered; a valid path leaves the hex column empty.
            const bool exact = IsValidUtf8(path);
            text += CsvField(ToDisplayUtf8(group->key), true) + "," + CsvField(index.categories[group->category].name) +
                    "," + CsvField(ToDisplayUtf8(path), true) + "," + (original == i ? "original" : "duplicate") +
                    "," + (group->members[i].IsDeleted() ? "yes" : "no") + "," +
                    CsvField(ContentTextOf(contentOf, *group, i)) + "," + (exact ? "" : ToHex(path)) + "\r\n";
            WriteIfLarge(text, out);
        }
    }
    text += "\r\nCategory,Original files,Duplicates,Duplicate bytes\r\n";
    // Only categories that have at least one group get a line.
    for (int category = 0; category < UsedCategoryCount; ++category) {
        const CategoryTotals& totals = shared.categories[category];
        if (totals.groups > 0)
            text += CsvField(index.categories[category].name) + "," + std::to_string(totals.groups) + "," +
                    std::to_string(totals.duplicates) + "," + std::to_string(totals.bytes) + "\r\n";
    }
    // Whatever remains is written regardless of its size.
    std::fwrite(text.data(), 1, text.size(), out);
}

void WriteHtml(std::FILE* out, const ScanIndex& index,
               const std::function<ContentState(const DuplicateGroup&, std::size_t)>& contentOf)
{
    const SharedGroups shared = CollectSharedGroups(index.groups);
    // The summary counts every group in the index, while the per-group tables list shared.groups.
    const ScanSummary summary = ComputeScanSummary(index.groups);
    std::string text =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Ferrulo results</title>\n"
        "<style>\nbody{font-family:sans-serif;margin:2em;color:#222}table{border-collapse:collapse;margin:0 0 1.5em}"
        "th,td{border:1px solid #bbb;padding:.25em .6em;text-align:left}th{background:#eef}"
        "td.n{text-align:right}tr.original td{font-weight:bold}tr.deleted td{color:#888;text-decoration:"
        "line-through}h2{font-size:1.05em;margin:1.2em 0 .3em}\n</style>\n</head>\n<body>\n<h1>Ferrulo results</h1>\n"
        "<table>\n<tr><th>Groups</th><th>Duplicates</th><th>Original bytes</th><th>All bytes</th></tr>\n<tr><td class=\"n\">" +
        FormatNumber(summary.groups) + "</td><td class=\"n\">" + FormatNumber(summary.duplicates) +
        "</td><td class=\"n\">" + FormatNumber(summary.originalBytes) + "</td><td class=\"n\">" +
        FormatNumber(summary.allBytes) + "</td></tr>\n</table>\n"
        "<table>\n<tr><th>Category</th><th>Original files</th><th>Duplicates</th><th>Duplicate size</th></tr>\n";
    for (int category = 0; category < UsedCategoryCount; ++category) {
        const CategoryTotals& totals = shared.categories[category];
        if (totals.groups == 0)
            continue;
        text += "<tr><td>" + Html(index.categories[category].name) + "</td><td class=\"n\">" +
                FormatNumber(static_cast<std::uint64_t>(totals.groups)) + "</td><td class=\"n\">" +
                FormatNumber(static_cast<std::uint64_t>(totals.duplicates)) + "</td><td class=\"n\">" +
                FormatSize(totals.bytes) + "</td></tr>\n";
    }
    text += "</table>\n";
    std::string path;
    for (const DuplicateGroup* group : shared.groups) {
        const std::optional<std::size_t> original = OriginalPosition(*group);
        // The bytes left: a deleted copy is listed, struck through, but no longer weighs.
        text += "<h2>" + Html(group->key) + " <small>(" + Html(index.categories[group->category].name) + ", " +
                FormatSize(ComputeGroupFigures(*group).allBytes) + ")</small></h2>\n<table>\n"
                "<tr><th>Path</th><th>Role</th><th>Deleted</th><th>Content</th></tr>\n";
        for (std::size_t i = 0; i < group->members.size(); ++i) {
            path.clear();
            if (!AppendMemberPath(path, index.folders, *group, group->members[i]))
                continue;
            const bool deleted = group->members[i].IsDeleted();
            // The original's class wins over deleted.
            text += std::string("<tr") + (original == i ? " class=\"original\"" : deleted ? " class=\"deleted\"" : "") +
                    "><td>" + Html(path) + "</td><td>" + (original == i ? "Original" : "Duplicate") + "</td><td>" +
                    (deleted ? "Deleted" : "") + "</td><td>" + Html(ContentTextOf(contentOf, *group, i)) +
                    "</td></tr>\n";
        }
        text += "</table>\n";
        WriteIfLarge(text, out);
    }
    text += "</body>\n</html>\n";
    std::fwrite(text.data(), 1, text.size(), out);
}

} // namespace

std::optional<ExportFormat> ExportFormatForFileName(std::string_view fileName)
{
    // A dot before the last slash belongs to a folder name: "a.b/c" has no extension and gives
    // nullopt, and "x." gives an empty extension, also nullopt.
    const std::size_t dot = fileName.rfind('.');
    const std::size_t slash = fileName.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::nullopt;
    // The match ignores case: "Report.CSV" gives Csv.
    const std::string extension = Lower(fileName.substr(dot + 1));
    if (extension == "csv")
        return ExportFormat::Csv;
    if (extension == "json")
        return ExportFormat::Json;
    if (extension == "html" || extension == "htm")
        return ExportFormat::Html;
    return std::nullopt;
}

std::string ExportResults(const std::string& path, ExportFormat format, ScanIndex& index,
                          const std::function<ContentState(const DuplicateGroup&, std::size_t)>& contentOf)
{
    const auto failure = [&path](int error) {
        return "Could not write " + path + ": " + std::error_code(error, std::generic_category()).message() + ".";
    };
    // Created like any new file (the user's umask applies), under a name nobody else uses.
    std::string temporary;
    int fd = -1;
    // Up to 100 names are tried. O_EXCL makes the open fail with EEXIST when a name exists, so an
    // existing file is never reused, and any other error ends the export at once.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand());
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return failure(errno);
    }
    // All 100 names were taken.
    if (fd < 0)
        return failure(EEXIST);
    // On success the FILE owns the descriptor; on failure the descriptor is closed and the
    // temporary removed here.
    std::unique_ptr<std::FILE, FileCloser> out(::fdopen(fd, "wb"));
    if (!out) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return failure(error);
    }
    // Cleared so that a flush or ferror failure that leaves errno at 0 reports EIO rather than an
    // older value.
    errno = 0;
    int error = 0;
    switch (format) {
    case ExportFormat::Csv:
        WriteCsv(out.get(), index, contentOf);
        break;
    case ExportFormat::Html:
        WriteHtml(out.get(), index, contentOf);
        break;
    case ExportFormat::Json: {
        ReportOptions options;
        options.knownContent = contentOf;
        options.withDeletedStates = true;
        // Only the JSON writer returns an error; CSV and HTML failures surface through ferror
        // after the flush.
        error = WriteJsonReport(out.get(), {}, index, options);
        break;
    }
    }
    if (error == 0 && (std::fflush(out.get()) != 0 || std::ferror(out.get())))
        error = errno != 0 ? errno : EIO;
    // Synced before the rename so the data are on disk before the name points at them; fd is still
    // open because the FILE owns it.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // The file is closed even after an earlier error, but only a first error is kept.
    if (std::fclose(out.release()) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    // rename replaces any existing file at path in one step.
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failure(error);
    }
    // An empty string means success.
    return {};
}
