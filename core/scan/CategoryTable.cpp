/*
 * Sorts files into twelve categories by extension, from fixed comma-separated lists.
 * ResetCategoryTable fills the table's lists and then builds a hash lookup from them, so it must
 * run before ClassifyExtension is used. ExtensionOf cuts the extension from a file name.
 * ClassifyExtension lower-cases it, adds a comma and answers with one hash probe, falling back to
 * a substring search of every list for keys the lookup cannot stand for. In both paths, when
 * several lists hold a key, the highest-numbered list wins.
 */
#include "scan/CategoryTable.h"

#include <algorithm>

namespace
{

// Kept exactly as they stand, repeated entries and the three entries that end in a blank included.
constexpr const char* ExtensionLists[UsedCategoryCount] = {
    ".archive, .arkive, .ans, .ari, .cab, .7z, .arj, .ha, .lz, .lzh, .rar, .zip, .gz, .bz2, .xz, .jar, .sark, "
    ".vexalzip, .marrowin, .vexaldelta, .iso, .sfx, ",                                           // 0
    ".com, .exe, .dll, .obj, .lib, .sys, .drv, .bin, .bat, ",                                    // 1
    ".bmp, .dib, .jpg, .jpeg, .jpe, .jfif, .gif, .tif, .tiff, .png, .ico, .heic, .webp, .psd, ", // 2
    ".3gp, .8svx, .aa, .aac, .aax, .act, .aif, .aifc, .aiff, .alac, .amr, .ape, .au, .atrac, .awb, .cda, .dss, .dvf, "
    ".ea, .flac, .gsm, .iklax, .ivs, .m4a, .m4b, .mid, .midi, .mmf, .mp3, .mp4, .mpc, .msv, .nmf, .ogg, .oga, .mogg, "
    ".opus, .pcm, .ra, .rm, .raw, .rf64, .sln, .tta, .voc, .vox, .wav, ", // 3
    ".avi, .wmv, .wma, .m4p, .webm, .mkv, .vob, .ogv, .gifv, .mng, .mts, .mov, .qt, .yuv, .rm, .rmvb, .viv, .asf, "
    ".amv, .m4v, .svi, .3gp, .3g2, .mxt, .roq, .flv, .f4v, .f4p, .f4a, .f4b, .nsv, .ffmpeg, .ffpreset, .srt, ", // 4
    ".h, .hh, .hpp, .hxx, .c, .cpp, .cxx, .java, .asm, .bas, .bak, .bkp, .pas, .vb, .csharp, .c#, .vcproj, .sln, "
    ".vcprojx, .def, .rc, .rc2, .vcxproj, .vspscc, .filters, .user, .lastbuildstate, .dsp, .dsw, .mak, .config, .vbp, "
    ".vbw, .idl, .cs, .res, .resx, .csproj, .vbproj, .chm, ",                    // 5
    ".docx, .pptx, .pptm, .ppsx, .xps, .one, .mda, .mde, .xlsx, ",               // 6
    ".doc, .dot, .wbk, .ppt, .xcel, .xls, .xsl, .pdf, .txt, .csv, .log, .ini, ", // 7
    ".reg, ",                                                                    // 8
    ".htm, .html, .sht, .shtml, .css, .xml, .js, .php, .lst, ",                  // 9
    ".$er, .3db, .4mp, .acad, .accdb, .accdt, .ade, .adp, .apx, .awdb, .bib, .btr, .cdb, .clg, .cma, .crp, .cwdb, .db, "
    ".db2, .db3, .db3, .dbf, .dbs, .dbw, .dbx, .dcx, .df1, .df2, .df3, .df4, .dnl, .dsd, .dtf, .dtf, .fdb, .fp5, .fp7, "
    ".fw2, .fw3, .fw4, .gdb, .gdb, .ind, .inx, .inx, .ipd, .itdb, .jod, .kdb, .laccdb, .ldb, .lk , .mdb, .mde, .mdf, "
    ".mdn, .mn4, .modb, .mpd, .ncb, .ndb, .ndb, .ndf, .ndx, .ns2, .ns3, .ns4, .ns5, .nsf, .ntf, .od1, .od2, .od3, "
    ".od4-9, .odb, .oecl, .oif, .ov , .pdb, .pdb, .pdb, .pdt, .phd, .pho, .px , .rfp, .rpd, .rsd, .sd2, .sdb, .sdb, "
    ".sql, .sqlite, .ssd, .svy, .swd, .swdb, .tdb, .thm, .usr, .wd2, .wdb, .xg0, .xg1, .xg2, .xg3, .xvu, .zbd, ", // 10
    ".iobj, .ipdb, .x64, .pch, .pdb, .obj, .idb, .pdb, .tlog, .ilk, .exp, .cache, .aps, .ipch, .tmp, .temp, .out, "
    ".sdf, .suo, .vc.db, .asp, .plg, ", // 11
};

// Display name and icon extension of one used category; CategoryLabels is indexed like
// ExtensionLists, so position i labels list i.
struct CategoryLabel {
    const char* name;
    const char* iconExtension;
};

constexpr CategoryLabel CategoryLabels[UsedCategoryCount] = {
    {"Archives", ".zip"}, {"Applications", ".exe"}, {"Graphics", ".jpg"},          {"Music", ".mp3"},
    {"Movies", ".avi"},   {"Programming", ".cpp"},  {"Office Documents", ".docx"}, {"Old Documents", ".rtf"},
    {"Registry", ".reg"}, {"Web", ".html"},         {"Databases", ".mdb"},         {"Other", ".xxx"},
};

// Only A-Z change, whatever the locale: other bytes (UTF-8 sequences included) are left alone.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The trailing comma confines a match to a whole entry: ".c," is found at ".c," in a list but
// never inside ".cpp,". Only the key is lower-cased, which works because every list
// ResetCategoryTable sets is already lower case.
std::string SearchKey(std::string_view extension)
{
    std::string key;
    key.reserve(extension.size() + 1);
    for (char c : extension)
        key.push_back(LowerAscii(c));
    key.push_back(',');
    return key;
}

} // namespace

CategoryTable::CategoryTable()
{
    // Only the positions are set here. Until ResetCategoryTable fills the lists, every extension
    // classifies as OtherCategory.
    for (int i = 0; i < CategoryTableSize; ++i)
        entries[static_cast<std::size_t>(i)].index = i;
}

void CategoryTable::RebuildExtensionLookup()
{
    // Cleared first, so segments from lists that have since been emptied or changed do not linger.
    segmentCategory.clear();
    longestSegment = 0;
    for (const FileCategory& entry : entries) {
        const std::string& list = entry.extensions;
        for (std::size_t dot = list.find('.'); dot != std::string::npos; dot = list.find('.', dot + 1)) {
            const std::size_t comma = list.find(',', dot);
            // Text after a list's last comma is never a segment; a comma-ended key could not match
            // it in the substring search either.
            if (comma == std::string::npos)
                break;
            // The comma stays in the key. From ".vc.db," both ".vc.db," and, from its inner dot,
            // ".db," are stored, just as the substring search would find ".db," inside it.
            std::string segment = list.substr(dot, comma - dot + 1);
            longestSegment = std::max(longestSegment, segment.size());
            // Entries are visited in ascending order, so the later (higher) one overwrites: the last match wins.
            segmentCategory.insert_or_assign(std::move(segment), entry.index);
        }
    }
}

void ResetCategoryTable(CategoryTable& table)
{
    for (int i = 0; i < CategoryTableSize; ++i) {
        FileCategory& entry = table[i];
        entry.extensions.clear();
        entry.index = i;
        entry.fileCount = 0;
        entry.checkedCount = 0;
        entry.duplicateCount = 0;
        entry.duplicateSize = 0;
    }
    for (int i = 0; i < UsedCategoryCount; ++i)
        table[i].extensions = ExtensionLists[i];
    // The lists were just replaced, so the lookup built from the old ones must be rebuilt.
    table.RebuildExtensionLookup();
}

void AssignCategoryNames(CategoryTable& table)
{
    for (int i = 0; i < UsedCategoryCount; ++i) {
        table[i].name = CategoryLabels[i].name;
        table[i].iconExtension = CategoryLabels[i].iconExtension;
    }
}

std::string_view ExtensionOf(std::string_view fileName)
{
    // Without this check, ".." would give "." from its second dot.
    if (fileName == "." || fileName == "..")
        return {};
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return fileName.substr(dot);
}

int ClassifyExtension(const CategoryTable& table, std::string_view extension)
{
    if (extension.empty())
        return OtherCategory;

    // A key that starts with a dot and has no comma before its final one can only match a whole segment of a list
    // (a dot up to the next comma), so the lookup gives the substring search's result. Anything else is searched
    // the slow way; real extensions never get there.
    if (extension.front() == '.' && extension.find(',') == std::string_view::npos) {
        // No segment is this long, so no list can hold the key. Worked example: ".RM" becomes
        // ".rm,", which lists 3 and 4 both hold, so the result is 4. Likewise ".pdb" is in lists
        // 10 and 11, so it lands in 11.
        if (extension.size() + 1 > table.longestSegment)
            return OtherCategory;
        // A stack buffer avoids an allocation per file. Keys of more than 63 bytes fall through to
        // the slow search.
        char key[64];
        if (extension.size() + 1 <= sizeof key) {
            for (std::size_t i = 0; i < extension.size(); ++i)
                key[i] = LowerAscii(extension[i]);
            key[extension.size()] = ',';
            const auto found = table.segmentCategory.find(std::string_view(key, extension.size() + 1));
            return found == table.segmentCategory.end() ? OtherCategory : found->second;
        }
    }

    const std::string key = SearchKey(extension);
    int result = OtherCategory;
    // All 128 entries are searched and the last match is kept, so this path agrees with the
    // lookup's highest-entry rule.
    for (int i = 0; i < CategoryTableSize; ++i) {
        if (table[i].extensions.find(key) != std::string::npos)
            result = table[i].index;
    }
    return result;
}
