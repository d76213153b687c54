/*
 * Builds a fixed-size about box. The application's icon sits on the left across two rows, the
 * version and notice texts are stacked in the middle column, and an OK button at the top right
 * accepts the dialog. Everything is set up in the constructor, and the dialog keeps no state of
 * its own.
 */
#include "dialogs/CAboutDlg.h"

#include "chrome/CommandSet.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(QStringLiteral("About Ferrulo"));

    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("aboutIcon"));
    // Icon 128, the application's own icon, at the size desktop about boxes show it.
    iconLabel->setPixmap(CommandSet::ApplicationIcon().pixmap(128, 128));
    iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* versionLabel = new QLabel(QStringLiteral("Ferrulo, Version 2.17.115.2699"), this);
    versionLabel->setObjectName(QStringLiteral("aboutVersion"));
    // Only the version can be selected with the mouse, so it can be copied; the notice stays
    // plain.
    versionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* noticeLabel = new QLabel(QStringLiteral("Copyright \u00A9 Kolvera CORPORATION. All rights reserved."), this);
    noticeLabel->setObjectName(QStringLiteral("aboutNotice"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setHorizontalSpacing(16);
    layout->addWidget(iconLabel, 0, 0, 2, 1);
    layout->addWidget(versionLabel, 0, 1);
    layout->addWidget(noticeLabel, 1, 1);
    // The button box spans both text rows and is aligned to their top, so it stands beside the
    // texts rather than below them.
    layout->addWidget(buttons, 0, 2, 2, 1, Qt::AlignTop);
    layout->setColumnStretch(1, 1);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it and its
    // size follows the lengths of the texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
