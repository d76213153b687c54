#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

// One page of the product tour: a title, an explanation and a screenshot of the program.
struct TourPage {
    const char* title;
    const char* text;
    // Qt resource of the screenshot, a picture of this program made by scripts/make-tour-pictures.sh.
    const char* picture;
};

// The product tour: four screenshots with a title and a text each, paged with "Previous" and "Next" (both wrap).
// Its check box switches the setting "ShowProductTour" at once; while that setting is 0 the dialog closes as soon
// as it is shown. The window's size and position are kept under "ProductTourWnd".
class CProductTourDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int PageCount = 4;
    static const std::array<TourPage, PageCount>& Pages();
    // The description line under every tooltip.
    static QString ToolTipDescription();

    explicit CProductTourDlg(QWidget* parent = nullptr);

    int currentPage() const { return shownPage; }
    bool showAtStartup() const { return showAtStart; }
    // The screenshot of the shown page, null when its picture is missing.
    QPixmap currentPicture() const;

    // Shows the page currentPage; nothing when it is outside 0-3.
    void ShowPage();
    // Replaces a page's screenshot; a null picture stands for one that could not be loaded.
    void SetPagePicture(int page, const QPixmap& picture);

    QPushButton* previousButton() const { return buttonPrevious; }
    QPushButton* nextButton() const { return buttonNext; }
    QPushButton* closeButton() const { return buttonClose; }
    QCheckBox* startupBox() const { return startupCheck; }
    QLabel* titleLabel() const { return title; }
    QLabel* textLabel() const { return text; }
    QLabel* screenshotLabel() const { return screenshot; }

signals:
    // F1 in the tour asks for the user guide, as the tooltips promise.
    void HelpRequested();

public slots:
    void OnNext();
    void OnPrevious();
    void OnShowAtStartupClicked(bool checked);
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ScalePicture();
    void AddToolTip(QWidget* control, const QString& text);

    int shownPage = 0;
    bool showAtStart = false;
    std::array<QPixmap, PageCount> pictures;
    QLabel* title = nullptr;
    QLabel* screenshot = nullptr;
    QLabel* text = nullptr;
    QCheckBox* startupCheck = nullptr;
    QPushButton* buttonPrevious = nullptr;
    QPushButton* buttonNext = nullptr;
    QPushButton* buttonClose = nullptr;
};
