#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <utility>

// One row of a results list (a category or a group): its text (title, line 2, line 3 and the weight marker,
// joined by line feeds), its record, and for group rows the file name as the exact bytes of the index, so that
// a name that does not decode still finds its group.
struct ResultListRow {
    // The key of the row and the numbers of its badge.
    struct Record {
        std::int32_t flags = 0;
        std::int32_t key = 0; // category index; -1 for a row that stands for no category; 0 in group rows
        std::int64_t reserved = 0;
        std::int32_t checked = 0; // the badge shows while this is above 0
        std::int32_t total = 0;
        std::int32_t groupOriginalChecked = 0;     // group rows: the group's original is checked (red badge)
        std::int32_t categoryOriginalsChecked = 0; // category rows: an original of the category is checked (red badge)
        std::int32_t image = 0;
        std::int32_t reserved2 = 0;
    };

    std::string fileName;
    Record record;
    bool hasRecord = true;

    // The text, fields joined by line feeds. A group row keeps its name's bytes and its second line and makes its
    // text when first asked: after a scan of a million files a category lists tens of thousands of groups, and
    // only the rows on screen are ever shown.
    const QString& Text() const
    {
        MakePendingText();
        return text;
    }
    void SetText(QString value)
    {
        text = std::move(value);
        textPending = false;
    }
    // A file name or an extension whose type chooses the icon.
    const QString& IconSource() const
    {
        MakePendingText();
        return iconSource;
    }
    void SetIconSource(QString value) { iconSource = std::move(value); }
    // Title from fileName's bytes, then "secondLine" on line 2 and an empty line 3, made on first use.
    void SetPendingFileText(QString secondLine)
    {
        pendingLine2 = std::move(secondLine);
        pendingDuplicates = -1;
        textPending = true;
    }
    // The same with "+<duplicates> duplicates" on line 2, whose text is made with the rest: a category's list of
    // tens of thousands of groups then makes no text at all until its rows are shown.
    void SetPendingDuplicatesText(std::int64_t duplicates)
    {
        pendingLine2 = QString();
        pendingDuplicates = duplicates;
        textPending = true;
    }

    // The row's record, made empty first when the row had none.
    Record& MutableRecord()
    {
        if (!hasRecord) {
            record = Record{};
            hasRecord = true;
        }
        return record;
    }

private:
    void MakePendingText() const;

    mutable QString text;
    mutable QString iconSource;
    mutable QString pendingLine2;
    mutable std::int64_t pendingDuplicates = -1; // line 2 is pendingLine2 while this is below 0
    mutable bool textPending = false;
};
