#pragma once

#include <QAbstractButton>

// A link-styled button that tells its owner which link was used. The owner gives each link a code from 1 to 8
// and connects to LinkActivated; any other code makes the link inert. It never opens an address itself.
class CPlimsaHyperCtrl : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int FirstCode = 1;
    static constexpr int LastCode = 8;

    explicit CPlimsaHyperCtrl(QWidget* parent = nullptr);
    explicit CPlimsaHyperCtrl(const QString& text, QWidget* parent = nullptr);

    void SetKind(int code) { kind = code; }
    int Kind() const { return kind; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void LinkActivated(int code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReportActivation();

    int kind = 0;
};
