#pragma once
// The login dialog: user name and password. The planner shows it in its login loop, the
// administration program for its database logins; the caller sets the caption.
#include <QLineEdit>
#include <QPushButton>

#include "common/TPlannerDialog.h"

class TLoginForm : public TPlannerDialog {
public:
    explicit TLoginForm(QWidget* parent = nullptr);

    QLineEdit* EditUserName;
    QLineEdit* EditPassword;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    vok::STRING userName() const;
    vok::STRING password() const;

protected:
    // The user name stays from one showing to the next; the password does not wait in a
    // hidden dialog.
    void FormShow() override;
};
