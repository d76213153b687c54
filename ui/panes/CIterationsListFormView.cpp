/*
 * Shows the members of one duplicate group: a gradient banner, the group's file, group and
 * duplicate texts, three scan totals and a list backed by MemberListModel. SetIndex must come
 * first, since ShowGroupMembers, the check methods and ReportBadges dereference the stored index
 * without a check. ShowGroupMembers reads each member's file status, splits the rows into
 * originals and duplicates, hands them to the model and fills the texts. Check marks written by
 * the model come back through its checkChanged callback and go out as SelectionBadgesChanged.
 * LayOut places every child at fixed pixel offsets, with the totals anchored to the right edge.
 */
#include "panes/CIterationsListFormView.h"

#include "platform/FileStatus.h"
#include "settings/Settings.h"
#include "report/CategorySummary.h"
#include "models/DisplayText.h"
#include "report/Format.h"
#include "models/MemberListModel.h"
#include "scan/GroupIndex.h"
#include "chrome/ApplicationLook.h"
#include "chrome/DesktopLauncher.h"
#include "desktop/FileManager.h"
#include "controls/CEmptyListCtrl.h"
#include "controls/CVexalUIDynamicGradientCtrl.h"
#include "controls/CWhiteColorStatic.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace
{

// The size the form gives each scan total and its caption.
constexpr int TotalWidth = 100;
constexpr int TotalHeight = 20;
// Height of the gradient banner; the constructor and LayOut both give it this height.
constexpr int BannerHeight = 44;
// Height of the three vertical separators between the totals.
constexpr int LineHeight = 58;

// Initial widths in model column order. The array is sized by ColumnCount, so too many values fail
// to compile and missing ones are zero.
constexpr int ColumnWidths[MemberListModel::ColumnCount] = {60, 150, 300, 70, 120, 120, 120, 100, 100, 90};

// Pixel size rather than point size, demi-bold and antialiased; used for the totals and the
// captions of the group texts.
QFont TahomaFont(int pixelHeight)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelHeight);
    font.setWeight(QFont::DemiBold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// A label created with empty text still gets an accessible name from its object name. Selectable
// text lets the user copy a path.
CWhiteColorStatic* MakeStatic(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = new CWhiteColorStatic(text, parent);
    label->setObjectName(objectName);
    label->setAccessibleName(text.isEmpty() ? objectName : text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// A sunken vertical separator; LayOut gives it its place and height.
QFrame* MakeLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

CIterationsListFormView::CIterationsListFormView(QWidget* parent)
    : QWidget(parent), header(new CVexalUIDynamicGradientCtrl(this)),
      list(new CEmptyListCtrl(QColor(241, 244, 254), QColor(255, 255, 255), this)), model(new MemberListModel(this))
{
    // The model only names the file; the icon is a GUI matter.
    model->SetDecorationSource(
        [](const QString& fileName) { return QVariant(CSystemImageList::IconForFileName(fileName)); });
    setObjectName(QStringLiteral("membersView"));
    setAccessibleName(tr("Group members"));
    setAutoFillBackground(false);
    // Narrower, the totals would run over the group texts; the side panes give way first.
    setMinimumSize(300, 160);

    // Caption and value pairs. The values start empty and are filled by ShowGroupMembers and
    // ShowPathInFocus.
    fileNameLabel = MakeStatic(tr("File:"), QStringLiteral("fileLabel"), this);
    fileNameValue = MakeStatic(QString(), QStringLiteral("fileNameText"), this);
    categoryLabel = MakeStatic(tr("Group:"), QStringLiteral("groupLabel"), this);
    categoryValue = MakeStatic(QString(), QStringLiteral("categoryText"), this);
    duplicatesLabel = MakeStatic(tr("Duplicates:"), QStringLiteral("duplicatesLabel"), this);
    duplicatesValue = MakeStatic(QString(), QStringLiteral("duplicatesText"), this);
    inFocusLabel = MakeStatic(tr("In Focus:"), QStringLiteral("inFocusLabel"), this);
    inFocusValue = MakeStatic(QString(), QStringLiteral("inFocusText"), this);
    // The values can be longer than the room left of the totals: shortened with "…", whole in the tooltip.
    for (CWhiteColorStatic* value : {fileNameValue, categoryValue, duplicatesValue, inFocusValue})
        value->setElideMode(Qt::ElideMiddle);
    // The totals read "0" until ShowScanTotals is called.
    originalsValue = MakeStatic(QStringLiteral("0"), QStringLiteral("originalsTotal"), this);
    originalsCaption = MakeStatic(tr("Originals"), QStringLiteral("originalsCaption"), this);
    duplicatesTotalValue = MakeStatic(QStringLiteral("0"), QStringLiteral("duplicatesTotal"), this);
    duplicatesTotalCaption = MakeStatic(tr("Duplicates"), QStringLiteral("duplicatesCaption"), this);
    sizeValue = MakeStatic(QStringLiteral("0"), QStringLiteral("sizeTotal"), this);
    sizeCaption = MakeStatic(tr("Duplicate Size"), QStringLiteral("sizeCaption"), this);
    originalsValue->SetAccessibleCaption(tr("Originals"));
    duplicatesTotalValue->SetAccessibleCaption(tr("Duplicates"));
    sizeValue->SetAccessibleCaption(tr("Duplicate Size"));
    fileNameValue->SetAccessibleCaption(tr("File"));
    categoryValue->SetAccessibleCaption(tr("Group"));
    duplicatesValue->SetAccessibleCaption(tr("Duplicates of the file"));
    inFocusValue->SetAccessibleCaption(tr("In Focus"));
    for (QLabel* total : {originalsValue, duplicatesTotalValue, sizeValue, originalsCaption, duplicatesTotalCaption,
                          sizeCaption})
        total->setAlignment(Qt::AlignCenter);
    line1023 = MakeLine(this);
    line1025 = MakeLine(this);
    line1027 = MakeLine(this);
    iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("largeIcon"));
    iconLabel->setAccessibleName(tr("File type"));

    const QFont valueFont = TahomaFont(14);
    for (QLabel* label : {originalsValue, duplicatesTotalValue, sizeValue})
        label->setFont(valueFont);
    const QFont labelFont = TahomaFont(13);
    for (QLabel* label : {fileNameLabel, duplicatesLabel, categoryLabel, inFocusLabel})
        label->setFont(labelFont);

    list->setObjectName(QStringLiteral("memberList"));
    list->setAccessibleName(tr("Members of the group"));
    list->setModel(model);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    // Member rows sit under their row group's header but start at the left edge, as a grouped list's do.
    list->setIndentation(0);
    // Same small size as the icons the decoration source gives each file name.
    list->setIconSize(CSystemImageList::SmallIconSize());
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Without stretching, the last column keeps its own width; FitColumnsToContent and
    // KeepNumbersWhole manage the widths from here on.
    list->header()->setStretchLastSection(false);
    for (int column = 0; column < MemberListModel::ColumnCount; ++column)
        list->setColumnWidth(column, ColumnWidths[column]);
    // The model calls this after it has written a member's check mark.
    model->checkChanged = [this](std::int32_t position, bool checked) { OnCheckChanged(position, checked); };
    // Row groups are always open; their header rows span the whole list.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // Each top-level row is a row-group header spanning every column. expandAll is needed
        // because the groups cannot be opened by hand.
        for (int row = 0; row < model->rowCount(); ++row)
            list->setFirstColumnSpanned(row, QModelIndex(), true);
        list->expandAll();
    });
    // Reapplied after any removal, so every top-level row left still spans the list.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
        for (int row = 0; row < model->rowCount(); ++row)
            list->setFirstColumnSpanned(row, QModelIndex(), true);
    });
    // Moving the current row updates the "In Focus" text.
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CIterationsListFormView::ShowPathInFocus);
    // The full path is read from column 0 through the FullPath role; a row without one gives an
    // empty value and nothing opens.
    connect(list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const QByteArray path = index.siblingAtColumn(0).data(static_cast<int>(MemberListModel::Role::FullPath))
                                    .toByteArray();
        if (!path.isEmpty())
            ShowFileInFileManager(path, this);
    });
    // A right click only opens the menu: it must not move the selection or the path "In Focus" to another file.
    list->viewport()->installEventFilter(this);
    // Only the global position is emitted; whoever listens builds the menu.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { emit ContextMenuRequested(list->viewport()->mapToGlobal(point)); });

    header->setObjectName(QStringLiteral("banner"));
    header->setAccessibleName(tr("Welcome to Ferrulo"));
    // Title colours come from Settings, the same values OnLookChanged writes. The start and end
    // colours are fixed here.
    header->titleColour = ColourFromColorRef(Settings::GradientTitleTextColour());
    header->subtitleColour = ColourFromColorRef(Settings::GradientSubtitleTextColour());
    header->startColour = ColourFromColorRef(0xFFFFFF);
    header->endColour = ColourFromColorRef(0xFFD4B3);
    header->texts = {QStringLiteral("Welcome to Ferrulo"),
                     QStringLiteral("Add logical disk drives and additional folders to search for Duplicate Files!"),
                     QStringLiteral("You may select the Duplicate Files you want to delete or simply delete them..."),
                     QStringLiteral("Save Space! Delete all duplicate files you do not need"),
                     QStringLiteral("Original file selections are marked a red color (red badge)!")};
    header->titleHeight = 20;
    header->subtitleHeight = 18;
    header->titleFace = QStringLiteral("Tahoma");
    header->subtitleFace = QStringLiteral("Tahoma");
    header->animated = true;
    header->displayTime = 5000;
    // Given the current width now; LayOut sets it again on every resize.
    header->resize(width(), BannerHeight);
    header->Start();
    // Places the children at the size the widget has at construction.
    LayOut();
}

// Only a pointer is kept, so the index must outlive this view. The model is given the same index.
void CIterationsListFormView::SetIndex(ScanIndex& index)
{
    scanIndex = &index;
    model->SetIndex(index);
}

void CIterationsListFormView::ShowGroupMembers(const std::string& name, DuplicateGroup& group)
{
    // Kept false while the rows are built, so OnCheckChanged ignores any check callback until the
    // new listing is complete.
    listingComplete = false;
    currentGroup = name;
    const ScanIndex& index = *scanIndex;
    std::vector<MemberListModel::MemberRow> originals;
    std::vector<MemberListModel::MemberRow> duplicates;
    duplicates.reserve(group.members.size());
    std::uint64_t sizeSum = 0;
    bool originalMarked = false;
    // Reused for every member and cleared before each one.
    std::string path;
    // The same path the content check stored its verdicts under.
    std::string originalPath;
    // Only needed when a content lookup is set: the path of the member in the original's folder,
    // which the lookup is keyed by.
    if (contentLookup) {
        if (std::optional<std::string> found =
                MemberPath(index.folders, group, GroupMember::ForFolder(group.originalFolderId)))
            originalPath = std::move(*found);
    }
    // A row's position is its member's index j, so skipped members leave gaps between positions.
    for (std::size_t j = 0; j < group.members.size(); ++j) {
        const GroupMember member = group.members[j];
        if (member.IsDeleted() || member.FolderId() < 1)
            continue;
        path.clear();
        if (!AppendMemberPath(path, index.folders, group, member))
            continue;
        const auto position = static_cast<std::int32_t>(j);
        bool isOriginal = false;
        // Only the first member in the original folder is the original; later members in that
        // folder count as duplicates. The group's originalIndex is written as a side effect.
        if (!originalMarked && member.FolderId() == group.originalFolderId) {
            isOriginal = true;
            originalMarked = true;
            group.originalIndex = position;
        }
        MemberListModel::MemberRow row;
        row.position = position;
        row.folderId = member.FolderId();
        // The folder is the path minus the trailing name: path "/a/b/x.txt" with name "x.txt" (5
        // characters) gives "/a/b/".
        row.folder.assign(path, 0, path.size() - name.size());
        std::error_code error;
        // Not following links, so a link is seen as the link itself.
        const std::optional<platform::FileStatus> status =
            platform::GetFileStatus(path, platform::FollowLinks::No, error);
        row.isLink = member.IsLink();
        // Compared as a deletion will compare it; a fingerprint of 0 was never recorded (an index built by hand).
        if (status && member.fingerprint != 0) {
            std::optional<platform::FileStatus> target;
            // For a link that is still a symlink, its target's status is passed too; when the
            // target yields no status, a null pointer is passed.
            if (member.IsLink() && status->type == platform::FileType::Symlink) {
                std::error_code targetError;
                target = platform::GetFileStatus(path, platform::FollowLinks::Yes, targetError);
            }
            row.changed = !IsFileTheScanSaw(member, *status, target ? &*target : nullptr);
        }
        // Only a file that could be read gets sizes and times. Only duplicates add to the sum: an
        // original of 10 bytes and two 10-byte duplicates give 20.
        if (status) {
            row.exists = true;
            row.size = status->size;
            row.created = status->created;
            row.accessed = status->accessed;
            row.modified = status->modified;
            // The duplicates' bytes, wherever the original stands among the members.
            if (!isOriginal)
                sizeSum += status->size;
        } else {
            // The error text becomes the row's reason, at most 256 characters.
            row.reason = QString::fromStdString(error.message()).left(256);
        }
        // The content verdict is asked only for duplicates, and only when the original's path was
        // found.
        if (!isOriginal && !originalPath.empty())
            row.content = contentLookup(originalPath, path);
        // Only member 0 sets the large icon.
        if (j == 0) {
            // The large icon is chosen by what the file holds, so a missing file shows none.
            QIcon large;
            if (status) {
                const QString displayPath = DisplayFileName(path);
                // Tries the MIME type's theme icon, then its generic icon, then the system list's
                // icon for the display name.
                const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromLocal8Bit(path.c_str()));
                large = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(),
                                                                            CSystemImageList::IconForFileName(displayPath)));
            }
            iconLabel->setPixmap(large.isNull() ? QPixmap() : large.pixmap(CSystemImageList::LargeIconSize()));
        }
        (isOriginal ? originals : duplicates).push_back(std::move(row));
    }
    // The first listing fits every column. Later ones only widen the number column, so column
    // widths the user set stay.
    model->SetRows(name, std::move(originals), std::move(duplicates));
    if (columnsFitted)
        KeepNumbersWhole();
    else
        FitColumnsToContent();

    fileNameValue->setText(DisplayFileName(name));
    inFocusValue->clear();
    if (group.category >= 0 && group.category < CategoryTableSize)
        categoryValue->setText(QString::fromStdString(index.categories[group.category].name));
    // The duplicates left: a deleted file is no longer one of them.
    const auto duplicateCount = static_cast<long long>(ComputeGroupFigures(group).duplicates);
    // For example, "3 item(s) " followed by FormatSize of the duplicates' byte sum.
    duplicatesValue->setText(
        QStringLiteral("%1 item(s) %2").arg(duplicateCount).arg(QString::fromStdString(FormatSize(sizeSum))));
    listingComplete = true;
}

// Asks the lookup again for each row's content verdict without rebuilding the rows.
void CIterationsListFormView::RefreshContent()
{
    model->RefreshContent(contentLookup);
}

// Empties the list and the four group texts. The totals and the large icon keep what they show.
void CIterationsListFormView::ClearMembers()
{
    model->Clear();
    fileNameValue->clear();
    categoryValue->clear();
    duplicatesValue->clear();
    inFocusValue->clear();
}

// Negative counts are clamped to 0 before the unsigned cast, so -3 shows as FormatNumber(0).
void CIterationsListFormView::ShowScanTotals(std::int64_t originals, std::int64_t duplicates, std::uint64_t size)
{
    originalsValue->setText(QString::fromStdString(FormatNumber(static_cast<std::uint64_t>(std::max<std::int64_t>(originals, 0)))));
    duplicatesTotalValue->setText(QString::fromStdString(FormatNumber(static_cast<std::uint64_t>(std::max<std::int64_t>(duplicates, 0)))));
    sizeValue->setText(QString::fromStdString(FormatSize(size)));
}

QList<QModelIndex> CIterationsListFormView::MemberRows() const
{
    return model->MemberIndexes();
}

// The arguments go unused; the group is found again by its name. Nothing happens while a listing
// is being built or when no group is shown.
void CIterationsListFormView::OnCheckChanged(std::int32_t position, bool checked)
{
    Q_UNUSED(position)
    Q_UNUSED(checked)
    // The model has written the mark; the badges and the path in focus follow it.
    const DuplicateGroup* group = currentGroup.empty() ? nullptr : scanIndex->groups.Find(currentGroup);
    if (!listingComplete || group == nullptr)
        return;
    ReportBadges(*group);
    ShowPathInFocus();
}

// When the current row has no path, such as a group header, the previous "In Focus" text stays.
void CIterationsListFormView::ShowPathInFocus()
{
    const QModelIndex current = list->currentIndex();
    const QByteArray path = current.isValid()
                                ? current.siblingAtColumn(0).data(static_cast<int>(MemberListModel::Role::FullPath))
                                      .toByteArray()
                                : QByteArray();
    if (!path.isEmpty())
        inFocusValue->setText(DisplayFileName(std::string_view(path.constData(), static_cast<std::size_t>(path.size()))));
}

// Remaining members are all members minus the deleted ones, but at least 1: 5 members with 2
// deleted give 3, and 5 of 5 deleted give 1. The count is capped at the int32 maximum. Originals
// checked in the category are 0 when the category is out of range.
void CIterationsListFormView::ReportBadges(const DuplicateGroup& group)
{
    const auto members = static_cast<std::int64_t>(group.members.size());
    const std::int64_t remaining = group.deletedCount >= members ? 1 : members - group.deletedCount;
    std::int32_t categoryOriginals = 0;
    if (group.category >= 0 && group.category < CategoryTableSize)
        categoryOriginals = scanIndex->categories[group.category].checkedOriginals;
    emit SelectionBadgesChanged(group.checkedCount, static_cast<int>(std::min<std::int64_t>(remaining, std::numeric_limits<std::int32_t>::max())),
                                group.originalChecked, categoryOriginals);
}

// Badges are reported only when the model says it wrote the mark. The group found by name is
// dereferenced, so it must exist.
void CIterationsListFormView::CheckMember(std::int32_t position, const std::string& name)
{
    if (model->WriteCheck(name, position, true))
        ReportBadges(*scanIndex->groups.Find(name));
}

void CIterationsListFormView::UncheckMember(std::int32_t position, const std::string& name)
{
    if (model->WriteCheck(name, position, false))
        ReportBadges(*scanIndex->groups.Find(name));
}

// Walks from the last row up, so removing a row does not shift the rows still to be visited. The
// position is read before the row is removed; UncheckMember then clears the mark and reports the
// badges.
void CIterationsListFormView::RemoveCheckedRows(const std::string& name)
{
    const QList<QModelIndex> rows = model->MemberIndexes();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const QModelIndex row = *it;
        if (row.data(Qt::CheckStateRole).toInt() != Qt::Checked)
            continue;
        const std::int32_t position = row.data(static_cast<int>(MemberListModel::Role::MemberPosition)).toInt();
        model->RemoveMemberRow(row);
        UncheckMember(position, name);
    }
}

// The callback holds a QPointer, so if it runs after the parent is destroyed it passes null
// instead of a dangling pointer.
void CIterationsListFormView::ShowFileInFileManager(const QByteArray& fullPath, QWidget* parent)
{
    const QPointer<QWidget> owner(parent);
    FileManager::ShowItem(fullPath, parent, [owner](const QUrl& folder) { DesktopLauncher::Open(folder, owner.data()); });
}

// Maps the look id to the banner's end colour, saves the whole gradient to Settings and repaints
// the banner with it.
void CIterationsListFormView::OnLookChanged(int look)
{
    quint32 endColour = 0xFFD4B3;
    if ((look >= 205 && look <= 210) || look == 219)
        endColour = 0x9C9C9C;
    else if (look == 216)
        endColour = 0xBFC4C9;
    else if (look == 217)
        endColour = 0xECEBE7;
    else if (look == 218)
        endColour = 0xE5D8D8;
    Settings::SetGradientEndColour(endColour);
    Settings::SetGradientStartColour(0xFFFFFF);
    Settings::SetGradientTitleTextColour(0x636363);
    Settings::SetGradientSubtitleTextColour(0);
    header->startColour = QColor(255, 255, 255);
    header->endColour = ColourFromColorRef(endColour);
    header->titleColour = ColourFromColorRef(0x636363);
    header->subtitleColour = QColor(0, 0, 0);
    header->update();
}

void CIterationsListFormView::FitColumnsToContent()
{
    // A hidden view has no width yet to fit into; the first listing it shows when visible does this.
    if (model->MemberIndexes().isEmpty() || !list->isVisible())
        return;
    // Set before fitting, so later listings only call KeepNumbersWhole.
    columnsFitted = true;
    for (int column = 0; column < MemberListModel::ColumnCount; ++column)
        list->resizeColumnToContents(column);
    KeepNumbersWhole();

    // Too wide for the view: columns give way down to the width of their heading, the ones that lose least by
    // it first (a path cut short still shows its start; cut dates and sizes say nothing), the rest together in
    // proportion to what each can spare. "#" and Content keep theirs.
    int excess = -list->viewport()->width();
    // Total column width beyond the viewport's width. For example, columns of 1000 pixels in an
    // 800-pixel view give an excess of 200.
    for (int column = 0; column < MemberListModel::ColumnCount; ++column)
        excess += list->columnWidth(column);
    const auto spareOf = [this](int column) {
        // Width a column has beyond its heading's size hint, never below 0.
        return std::max(0, list->columnWidth(column) - list->header()->sectionSizeHint(column));
    };
    // Continuing the example: Path can spare 120, leaving 80; FileName can spare 50, leaving 30;
    // Description gives the last 30 and the loop returns.
    for (const int column : {MemberListModel::Path, MemberListModel::FileName, MemberListModel::Description}) {
        if (excess <= 0)
            return;
        const int cut = std::min(excess, spareOf(column));
        list->setColumnWidth(column, list->columnWidth(column) - cut);
        excess -= cut;
    }
    int spareTotal = 0;
    // The range relies on the model's column order, with Size through State next to each other.
    for (int column = MemberListModel::Size; column <= MemberListModel::State; ++column)
        spareTotal += spareOf(column);
    if (excess <= 0 || spareTotal <= 0)
        return;
    // For example, an excess of 60 over a total spare of 200 gives a share of 0.3, so a column
    // that can spare 50 loses ceil(15) = 15.
    const double share = std::min(1.0, static_cast<double>(excess) / spareTotal);
    for (int column = MemberListModel::Size; column <= MemberListModel::State && excess > 0; ++column) {
        // Rounded up, so the cuts cover the excess and the last column's edge comes into view.
        const int cut = std::min({spareOf(column), excess, static_cast<int>(std::ceil(spareOf(column) * share))});
        list->setColumnWidth(column, list->columnWidth(column) - cut);
        excess -= cut;
    }
}

// Finds the row with the largest member position and widens the number column to that row's size
// hint. The column never shrinks here.
void CIterationsListFormView::KeepNumbersWhole()
{
    QModelIndex widest;
    int largest = -1;
    for (const QModelIndex& row : model->MemberIndexes()) {
        const int position = row.data(static_cast<int>(MemberListModel::Role::MemberPosition)).toInt();
        if (position > largest) {
            largest = position;
            widest = row;
        }
    }
    if (!widest.isValid())
        return;
    const int needed = list->sizeHintForIndex(widest).width();
    if (list->columnWidth(MemberListModel::Number) < needed)
        list->setColumnWidth(MemberListModel::Number, needed);
}

bool CIterationsListFormView::eventFilter(QObject* watched, QEvent* event)
{
    // Right-button press, release and double-click on the list are swallowed, so the selection and
    // current row stay put. All other events go to the base class.
    if (watched == list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
                // The menu still comes, with the context-menu event that follows; the list only takes the focus.
                if (event->type() == QEvent::MouseButtonPress)
                    list->setFocus(Qt::MouseFocusReason);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CIterationsListFormView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Recomputes every child's geometry from the new size.
    LayOut();
}

void CIterationsListFormView::LayOut()
{
    // Worked at a width of 800: x = 800 − 300 − 39 = 461, so the originals total starts at 461.
    // Two-thirds of 800 is 533, and 533 + 169 > 461, so the value width becomes 302 and the values
    // end at 461.
    const int w = width();
    const int h = height();
    const int W = TotalWidth;
    const int H = TotalHeight;
    header->setGeometry(0, 0, w, BannerHeight);
    list->setGeometry(2, 124, std::max(w - 2, 0), std::max(h - 126, 0));
    line1023->setGeometry(w - W - 20, 54, 2, LineHeight);
    line1025->setGeometry(w - 2 * W - 33, 54, 2, LineHeight);
    const int x = w - 3 * W - 39;
    line1027->setGeometry(x - 8, 54, 2, LineHeight);
    line1027->setVisible(line1027->geometry().right() <= x);
    originalsValue->setGeometry(x, 62, W, H);
    originalsCaption->setGeometry(x, 85, W, H);
    duplicatesTotalValue->setGeometry(w - 2 * W - 26, 62, W, H);
    duplicatesTotalCaption->setGeometry(w - 2 * W - 26, 85, W, H);
    sizeValue->setGeometry(w - W - 13, 62, W, H);
    sizeCaption->setGeometry(w - W - 13, 85, W, H);

    int m = (2 * w) / 3;
    if (m + 169 > x)
        m = x - 159;
    const int t = 16;
    const int valueWidth = std::max(m, 0);
    fileNameValue->setGeometry(159, 49, valueWidth, t);
    categoryValue->setGeometry(159, t + 50, valueWidth, t);
    duplicatesValue->setGeometry(159, 2 * t + 51, valueWidth, t);
    inFocusValue->setGeometry(159, 3 * t + 52, valueWidth, t);
    // The captions shrink only once the value width goes negative: −30 gives 50, and −80 or less
    // gives 0.
    const int labelWidth = m < 0 ? std::max(80 + m, 0) : 80;
    fileNameLabel->setGeometry(79, 49, labelWidth, 16);
    categoryLabel->setGeometry(79, 66, labelWidth, 16);
    duplicatesLabel->setGeometry(79, 83, labelWidth, 16);
    inFocusLabel->setGeometry(79, 100, labelWidth, 16);
    // The icon normally sits at 16; when x is below 48 it moves to x − 32, so at x = 40 it sits at
    // 8.
    iconLabel->setGeometry(x < 48 ? x - 32 : 16, 62, 32, 32);
}

void CIterationsListFormView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // Fills everything except the list's area with white; the clip keeps the list from being
    // painted over, and the widget fills no background of its own.
    QRegion area(rect());
    area -= QRegion(list->geometry());
    painter.setClipRegion(area);
    painter.fillRect(rect(), Qt::white);
}
