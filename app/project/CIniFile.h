#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The project file: an initialization file ("[Section]" lines and "key=value" lines) that keeps the scan
// dialog's additional folders. Every write goes straight to the file and keeps every other line as it was;
// a missing file or key reads as the default. Values are bytes (UTF-8 or whatever the file system gave), read
// whole. Section and key names compare without regard to ASCII letter case; of repeated keys the first counts.
class CIniFile
{
public:
    explicit CIniFile(std::string path);
    virtual ~CIniFile() = default;

    // The project file of this user: the name "LastUsedProject" and the folder (the unnamed value) of the
    // settings store, the folder defaulting as ProjectFilePath says.
    static std::string PathFromSettings();

    const std::string& path() const { return iniPath; }

    // False when the file or the key is missing or the file cannot be read.
    bool ReadString(const std::string& section, const std::string& key, std::string& value) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue = std::string()) const;
    // The section's keys in file order (the first of repeated keys only) with their values.
    std::vector<std::pair<std::string, std::string>> ReadSection(const std::string& section) const;

    // Sets each key's value (creating the file, section or key as needed) in one rewrite of the file. False,
    // with the reason in `error`, when the file cannot be read or written; the file is then left as it was.
    bool WriteStrings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values,
                      std::string& error);
    bool WriteString(const std::string& section, const std::string& key, const std::string& value, std::string& error);

    // A value as it stands in the file: unchanged, unless it holds a line break, starts with a quote or has
    // blanks at an end; then quoted with backslash escapes, so that the reader gets back exactly these bytes.
    static std::string EncodeValue(const std::string& value);
    static std::string DecodeValue(const std::string& text);

    // The length limit the old reader applied; kept for reference, values are read whole.
    std::int32_t maxValueLength = 320;

private:
    std::string iniPath;
};

// Where the project file goes. An explicit folder wins. Otherwise the current folder, unless it cannot be
// written, is "/" or is the home folder (desktop launchers start programs there, and the file would litter
// it): then the settings store's folder.
struct ProjectPlaces {
    std::string fileName;      // "LastUsedProject", default "Untitled.ini"
    std::string folder;        // the unnamed settings value, often empty
    std::string currentFolder; // the process's working folder
    bool currentFolderWritable = false;
    std::string homeFolder;
    std::string configFolder; // the settings store's folder
};
std::string ProjectFilePath(const ProjectPlaces& places);
