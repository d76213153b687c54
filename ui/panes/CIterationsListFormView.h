#pragma once

#include "scan/ContentCheck.h"
#include "controls/CSystemImageList.h"
#include "controls/CWhiteColorStatic.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class CEmptyListCtrl;
class CVexalUIDynamicGradientCtrl;
class MemberListModel;
class QFrame;
class QLabel;
struct DuplicateGroup;
struct ScanIndex;

// The group members view: the banner, the selected group's name, category, duplicates and the path in focus,
// the scan totals, the large icon of the group's file, and the member list with a check box per file. The
// check boxes write the check marks and the counters of the index; the view keeps none of its own.
class CIterationsListFormView : public QWidget
{
    Q_OBJECT

public:
    explicit CIterationsListFormView(QWidget* parent = nullptr);

    // The index whose groups the view lists and whose check marks it writes; given before anything is shown.
    void SetIndex(ScanIndex& index);

    void ShowGroupMembers(const std::string& name, DuplicateGroup& group);
    void ClearMembers();
    void ShowScanTotals(std::int64_t originals, std::int64_t duplicates, std::uint64_t size);
    // Removes every checked row from the last to the first, unchecking its member.
    void RemoveCheckedRows(const std::string& name);
    void CheckMember(std::int32_t position, const std::string& name);
    void UncheckMember(std::int32_t position, const std::string& name);

    // Where the Content column reads what a content check found: the original's path and a duplicate's path to
    // the state to show. Without one the column stays empty.
    using ContentLookup = std::function<ContentState(const std::string&, const std::string&)>;
    void SetContentLookup(ContentLookup lookup) { contentLookup = std::move(lookup); }
    // After a content check: the listed group's Content column read again.
    void RefreshContent();

    // Opens the file manager at the file, selected; falls back to opening its folder, and tells the user (over
    // `parent`) when that fails too. Never runs a command line.
    static void ShowFileInFileManager(const QByteArray& fullPath, QWidget* parent = nullptr);

    CEmptyListCtrl* memberList() const { return list; }
    MemberListModel* members() const { return model; }
    CVexalUIDynamicGradientCtrl* banner() const { return header; }
    const std::string& groupName() const { return currentGroup; }
    bool listingDone() const { return listingComplete; }
    QLabel* fileNameText() const { return fileNameValue; }
    QLabel* categoryText() const { return categoryValue; }
    QLabel* duplicatesText() const { return duplicatesValue; }
    QLabel* inFocusText() const { return inFocusValue; }
    QLabel* originalsTotal() const { return originalsValue; }
    QLabel* duplicatesTotal() const { return duplicatesTotalValue; }
    QLabel* sizeTotal() const { return sizeValue; }
    QLabel* largeIcon() const { return iconLabel; }
    // The member rows in list order: the original's row first.
    QList<QModelIndex> MemberRows() const;
    // Gives the columns the widths of what they show, then narrows the wide text columns until the last one
    // (Content) is in view, where the view is wide enough for that. Done on the first listing shown in a visible
    // view; later the user's widths stay.
    void FitColumnsToContent();
    bool columnsFittedToContent() const { return columnsFitted; }

public slots:
    void OnLookChanged(int look);

signals:
    // After every check change: the group's checked count, its remaining count, whether its original is
    // checked, and the category's checked originals.
    void SelectionBadgesChanged(int checked, int remaining, int originalChecked, int categoryOriginalsChecked);
    void ContextMenuRequested(const QPoint& screenPoint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnCheckChanged(std::int32_t position, bool checked);
    void ShowPathInFocus();
    void ReportBadges(const DuplicateGroup& group);
    void LayOut();
    // Widens the "#" column to the largest member number of the listing, so no number is cut short.
    void KeepNumbersWhole();

    CSystemImageList systemImageList;
    ScanIndex* scanIndex = nullptr;
    ContentLookup contentLookup;
    CVexalUIDynamicGradientCtrl* header;
    CEmptyListCtrl* list;
    MemberListModel* model;
    CWhiteColorStatic* fileNameLabel;
    CWhiteColorStatic* fileNameValue;
    CWhiteColorStatic* categoryLabel;
    CWhiteColorStatic* categoryValue;
    CWhiteColorStatic* duplicatesLabel;
    CWhiteColorStatic* duplicatesValue;
    CWhiteColorStatic* inFocusLabel;
    CWhiteColorStatic* inFocusValue;
    CWhiteColorStatic* originalsValue;
    CWhiteColorStatic* originalsCaption;
    CWhiteColorStatic* duplicatesTotalValue;
    CWhiteColorStatic* duplicatesTotalCaption;
    CWhiteColorStatic* sizeValue;
    CWhiteColorStatic* sizeCaption;
    QFrame* line1023;
    QFrame* line1025;
    QFrame* line1027;
    QLabel* iconLabel;
    std::string currentGroup;
    bool listingComplete = false;
    bool columnsFitted = false;
};
