#pragma once
// The change-password dialog: the old password and the new one typed twice.
#include <QLineEdit>
#include <QPushButton>

#include "common/TPlannerDialog.h"

class TChangePasswordForm : public TPlannerDialog {
public:
    explicit TChangePasswordForm(QWidget* parent = nullptr);

    QLineEdit* EditOldPassword;
    QLineEdit* EditNewPassword;
    QLineEdit* EditNewPassword2;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    // Closes with mrOk when both new passwords are equal (exactly); else says so and stays.
    void ButtonOKClick();

protected:
    void FormShow() override;
};
