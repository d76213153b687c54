/*
 * Implements the product tour dialog: a fixed table of four pages, each a title, a text and a
 * screenshot resource, shown one at a time with Previous and Next buttons that wrap. shownPage is
 * the only navigation state; OnNext, OnPrevious and SetPagePicture change it or the picture array
 * and then call ShowPage, which sets the labels and has ScalePicture fit the screenshot to its
 * label. The startup check box writes ShowProductTour at once. When that setting is 0, the
 * constructor schedules a reject and skips loading the pages, so the dialog closes right after it
 * is shown.
 */
#include "dialogs/CProductTourDlg.h"

#include "settings/Settings.h"
#include "desktop/MakerLinks.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// Key of the saved window geometry, read in the constructor and written in done.
constexpr const char* PlacementName = "ProductTourWnd";
constexpr const char* ShowProductTourSetting = "ShowProductTour";

// 523 by 318 dialog units of the tour's dialog font.
constexpr int DefaultWidth = 785;
// Starting size, kept only when no saved placement can be restored.
constexpr int DefaultHeight = 517;

// clang-format off
const std::array<TourPage, CProductTourDlg::PageCount> TourPages{{
    {"What is Ferrulo?",
     "An efficient software that allows users to locate, pick and chose and delete all duplicate files not needed "
     "any more.You may find and clean the duplicates in four easy steps. First step, simply select the Logical Disk "
     "Drives and Additional Folder to Scan for Duplicates.",
     ":/tour/tour-270.png"},
    {"What is Ferrulo?",
     "In Step two, you may select or delete Additional Folder(s) to Scan for Duplicates. Only checked folders will be "
     "further processed!",
     ":/tour/tour-271.png"},
    {"Selection Steps!",
     "You may select using the pre-built toolbar commands or simply pick and chose the items from the list view!",
     ":/tour/tour-272.png"},
    {"Deleting Duplicate Files",
     "You may delete the selected duplicate files using the pre-built toolbar commands, or simply use the pick and "
     "chose items selected and delete them by pressing the appropriate toolbar icon.",
     ":/tour/tour-273.png"},
}};
// clang-format on

} // namespace

// Gives read access to the page table, whose length PageCount fixes at compile time.
const std::array<TourPage, CProductTourDlg::PageCount>& CProductTourDlg::Pages()
{
    return TourPages;
}

QString CProductTourDlg::ToolTipDescription()
{
    // Built afresh on each call from the documentation address; AddToolTip puts it on the second
    // line of each tooltip.
    return QStringLiteral("Press F1 or access more information at ") + MakerLinks::DocumentationSite();
}

CProductTourDlg::CProductTourDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CProductTourDlg"));
    setWindowTitle(QStringLiteral("Tessaly Product Tour"));
    setSizeGripEnabled(true);
    // Read once here; after this, showAtStart changes only through the check box.
    showAtStart = ReadSetting(QString::fromLatin1(ShowProductTourSetting), 0) != 0;

    // Placeholder text that ShowPage replaces; it stays when the tour is switched off, because no
    // page is shown then.
    title = new QLabel(QStringLiteral("SubTitle"), this);
    title->setObjectName(QStringLiteral("tourTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("Tahoma"));
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::Black);
    titleFont.setStyleStrategy(QFont::PreferAntialias);
    title->setFont(titleFont);

    screenshot = new QLabel(this);
    screenshot->setObjectName(QStringLiteral("tourScreenshot"));
    screenshot->setAccessibleName(tr("Screenshot"));
    screenshot->setAlignment(Qt::AlignCenter);
    screenshot->setFrameShape(QFrame::StyledPanel);
    // The picture follows the label's size, never the other way round.
    screenshot->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Keeps the screenshot from collapsing to nothing, since the Ignored policy lets the layout
    // shrink it freely.
    screenshot->setMinimumSize(160, 80);

    text = new QLabel(this);
    text->setObjectName(QStringLiteral("tourText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Reserves four lines of the label's font, so the text area keeps its height when a page with
    // a shorter text is shown.
    text->setMinimumHeight(text->fontMetrics().lineSpacing() * 4);

    startupCheck = new QCheckBox(QStringLiteral("Show this dialog at StartUp"), this);
    startupCheck->setObjectName(QStringLiteral("tourShowAtStartup"));
    buttonPrevious = new QPushButton(QStringLiteral("Previous"), this);
    buttonPrevious->setObjectName(QStringLiteral("tourPrevious"));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    buttonNext = new QPushButton(QStringLiteral("Next"), this);
    buttonNext->setObjectName(QStringLiteral("tourNext"));
    buttonClose = new QPushButton(QStringLiteral("Close"), this);
    buttonClose->setObjectName(QStringLiteral("tourClose"));
    // Close is the default button, so Enter closes the tour; Previous and Next lose auto-default
    // so that giving them focus does not take Enter away from Close.
    buttonClose->setDefault(true);
    for (QPushButton* button : {buttonPrevious, buttonNext})
        button->setAutoDefault(false);

    // The title stretches along the top, the screenshot both ways, the text along the bottom; the box and the
    // buttons keep to the bottom corners.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(startupCheck);
    buttons->addSpacing(24);
    buttons->addWidget(buttonPrevious);
    buttons->addWidget(line);
    buttons->addWidget(buttonNext);
    buttons->addStretch(1);
    buttons->addWidget(buttonClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 8, 10);
    layout->addWidget(title);
    layout->addWidget(screenshot, 1);
    layout->addWidget(text);
    layout->addLayout(buttons);

    connect(buttonNext, &QPushButton::clicked, this, &CProductTourDlg::OnNext);
    connect(buttonPrevious, &QPushButton::clicked, this, &CProductTourDlg::OnPrevious);
    connect(startupCheck, &QCheckBox::clicked, this, &CProductTourDlg::OnShowAtStartupClicked);
    // Close accepts, while the scheduled close of a switched-off tour rejects, so the two ways of
    // closing give different results.
    connect(buttonClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    // F1 only emits HelpRequested; what opens is left to whatever is connected to the signal.
    connect(help, &QShortcut::activated, this, &CProductTourDlg::HelpRequested);

    resize(DefaultWidth, DefaultHeight);
    // The default size holds unless a saved placement can be restored.
    restoreGeometry(SavedWindowPlacement(QString::fromLatin1(PlacementName)));

    // Previous starts disabled and only OnNext enables it, so the first step backwards, and its
    // wrap to the last page, is possible only after the user has moved forward once.
    buttonPrevious->setEnabled(false);
    startupCheck->setChecked(showAtStart);
    if (!showAtStart) {
        // Switched off: the tour closes as soon as it is shown.
        QTimer::singleShot(0, this, &QDialog::reject);
        // Returning here skips loading the pictures and showing a page, so a switched-off tour
        // keeps the placeholder title and an empty screenshot.
        return;
    }

    // Each picture is loaded from its Qt resource; a resource that fails to load leaves a null
    // pixmap, which ScalePicture shows as an empty screenshot.
    for (int page = 0; page < PageCount; ++page)
        pictures[static_cast<std::size_t>(page)] = QPixmap(QString::fromLatin1(TourPages[page].picture));
    ShowPage();

    AddToolTip(screenshot, QStringLiteral("Screenshot showing the action steps required for the current command!"));
    AddToolTip(buttonNext, QStringLiteral("Show the next screenshot!"));
    AddToolTip(buttonPrevious, QStringLiteral("Show the previous screenshot!"));
    AddToolTip(startupCheck, QStringLiteral("Check the box to show this dialog at StartUp!"));
    AddToolTip(buttonClose, QStringLiteral("Close this dialog!"));
}

void CProductTourDlg::AddToolTip(QWidget* control, const QString& label)
{
    // Both parts are HTML-escaped before they go into the rich-text template, and white-space:pre
    // keeps each line from wrapping.
    control->setToolTip(QStringLiteral("<p style='white-space:pre'><b>%1</b><br/>%2</p>")
                            .arg(label.toHtmlEscaped(), ToolTipDescription().toHtmlEscaped()));
}

QPixmap CProductTourDlg::currentPicture() const
{
    // Guards the array index: a shownPage outside 0 to PageCount-1 gives a null pixmap.
    if (shownPage < 0 || shownPage >= PageCount)
        return {};
    return pictures[static_cast<std::size_t>(shownPage)];
}

void CProductTourDlg::SetPagePicture(int page, const QPixmap& picture)
{
    if (page < 0 || page >= PageCount)
        return;
    pictures[static_cast<std::size_t>(page)] = picture;
    // Only the page on screen is redrawn; a picture replaced for another page appears when that
    // page is next shown.
    if (page == shownPage)
        ShowPage();
}

void CProductTourDlg::ShowPage()
{
    // An out-of-range page changes nothing, so the labels keep their previous content.
    if (shownPage < 0 || shownPage >= PageCount)
        return;
    ScalePicture();
    // A screen reader names the picture by the step it shows.
    screenshot->setAccessibleDescription(QString::fromUtf8(TourPages[shownPage].title));
    title->setText(QString::fromUtf8(TourPages[shownPage].title));
    text->setText(QString::fromUtf8(TourPages[shownPage].text));
}

void CProductTourDlg::ScalePicture()
{
    const QPixmap picture = currentPicture();
    if (picture.isNull()) {
        // A missing picture leaves the screenshot empty; the title and the text still change.
        screenshot->clear();
        return;
    }
    // The label's content size is converted to device pixels so the scaled picture is sharp on
    // high-density screens; for example, a 400 by 300 area at ratio 2 asks for 800 by 600 pixels.
    const QSize room = screenshot->contentsRect().size() * screenshot->devicePixelRatioF();
    // expandedTo keeps the target at least 1 by 1, since a label that is not yet laid out can
    // report an empty size; KeepAspectRatio fits the whole picture inside the room.
    QPixmap scaled = picture.scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Setting the ratio back makes the pixmap draw at the label's logical size rather than twice
    // as large.
    scaled.setDevicePixelRatio(screenshot->devicePixelRatioF());
    screenshot->setPixmap(scaled);
}

void CProductTourDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Activating the layout first gives the screenshot label its new geometry, so ScalePicture
    // scales to the size after the resize and not the one before.
    if (layout() != nullptr)
        layout()->activate();
    ScalePicture();
}

void CProductTourDlg::OnNext()
{
    buttonPrevious->setEnabled(true);
    // Wraps from the last page to the first: page 3 plus one is 4, and 4 modulo 4 is 0.
    shownPage = (shownPage + 1) % PageCount;
    ShowPage();
}

void CProductTourDlg::OnPrevious()
{
    // Wraps backwards: page 0 minus one is -1, which the next lines turn into page 3.
    shownPage = shownPage - 1;
    if (shownPage < 0)
        shownPage = PageCount - 1;
    ShowPage();
}

void CProductTourDlg::OnShowAtStartupClicked(bool checked)
{
    showAtStart = checked;
    // Written to the store at once rather than on close, so the choice holds however the dialog is
    // closed.
    WriteSetting(QString::fromLatin1(ShowProductTourSetting), checked ? 1 : 0);
}

void CProductTourDlg::done(int result)
{
    // A tour that is closed while its window is hidden writes no placement.
    if (isVisible())
        SaveWindowPlacement(QString::fromLatin1(PlacementName), saveGeometry());
    QDialog::done(result);
}
