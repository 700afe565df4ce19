/*
 * Builds the About dialog. The constructor lays out the labels and the OK button, then calls
 * FormCreate, which swaps the placeholder texts for the application title and the program version
 * as they stand at that moment.
 */
#include "planner/mainwindow/AboutFrm.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/app/TApplication.h"

const char* programFileVersion() { return ORV_FILE_VERSION; }

TAboutBox::TAboutBox(QWidget* parent)
    : TPlannerDialog(parent),
      ProgramIcon(new QLabel(this)),
      ProductName(new QLabel("Product Name", this)),
      Version(new QLabel("Version", this)),
      Copyright(new QLabel(QString::fromUtf8("Copyright © vok"), this)),
      Comments(new QLabel("Termin- und Aufgabenverwaltung", this)),
      OKButton(new QPushButton("OK", this)) {
    // A placeholder only, since FormCreate sets the caption from the application title before the
    // constructor returns.
    setWindowTitle("Product");
    ProgramIcon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    ProductName->setFont(bold);
    Copyright->setWordWrap(true);
    Comments->setWordWrap(true);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    // The icon spans the three text rows, and the description row below runs under both columns.
    grid->addWidget(ProgramIcon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(ProductName, 0, 1);
    grid->addWidget(Version, 1, 1);
    grid->addWidget(Copyright, 2, 1);
    grid->addWidget(Comments, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    setMinimumWidth(320);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // FormCreate runs last so that it overwrites the placeholder texts. A later change of the
    // application title reaches the box only if FormCreate is called again.
    FormCreate();
}

void TAboutBox::FormCreate() {
    Caption(Application().Title());
    // The product name is read from windowTitle() only after Caption has been given the
    // application title.
    ProductName->setText(windowTitle());
    Version->setText(programFileVersion());
}
