/*
 * Shows three password-masked fields and accepts only when the two new entries match; the old
 * password is not checked here.
 */
#include "planner/users/Changepassworddlg.h"

#include <QFormLayout>
#include <QLabel>

TChangePasswordForm::TChangePasswordForm(QWidget* parent)
    : TPlannerDialog(parent),
      EditOldPassword(new QLineEdit(this)),
      EditNewPassword(new QLineEdit(this)),
      EditNewPassword2(new QLineEdit(this)),
      ButtonOK(new QPushButton("OK", this)),
      ButtonCancel(new QPushButton("Cancel", this)) {
    setWindowTitle("Change Password");
    auto* fields = new QFormLayout;
    fields->addRow(new QLabel("Old Password", this), EditOldPassword);
    fields->addRow(new QLabel("New Password", this), EditNewPassword);
    fields->addRow(new QLabel("Re-Type", this), EditNewPassword2);
    for (QLineEdit* edit : {EditOldPassword, EditNewPassword, EditNewPassword2}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMinimumWidth(200);
    }
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    arrange(fields, {ButtonOK, ButtonCancel});
}

void TChangePasswordForm::ButtonOKClick() {
    // The comparison is exact, so a difference in case or a trailing space makes the entries
    // differ, and the dialog stays open after the message.
    if (EditNewPassword->text() == EditNewPassword2->text())
        accept();
    else
        seam().messageBox("Passwords differ", "Error", MB_ICONERROR);
}

void TChangePasswordForm::FormShow() {
    // Clearing the fields at each show keeps passwords typed in an earlier showing out of them.
    EditOldPassword->clear();
    EditNewPassword->clear();
    EditNewPassword2->clear();
    EditOldPassword->setFocus();
}
