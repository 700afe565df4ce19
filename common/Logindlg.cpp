/*
 * Builds the login dialog's two fields and its OK and Cancel buttons. OK is wired to accept and
 * Cancel to reject, so the ShowModal it inherits returns the user's choice. userName and password
 * read the fields as they stand after the dialog closes.
 */
#include "common/Logindlg.h"

#include <QFormLayout>
#include <QLabel>

#include "platform/app/QtText.h"

TLoginForm::TLoginForm(QWidget* parent)
    : TPlannerDialog(parent),
      EditUserName(new QLineEdit(this)),
      EditPassword(new QLineEdit(this)),
      ButtonOK(new QPushButton("OK", this)),
      ButtonCancel(new QPushButton("Cancel", this)) {
    setWindowTitle("Login");
    setObjectName("LoginForm");
    EditPassword->setEchoMode(QLineEdit::Password);
    // As the default button, OK is pressed by Enter in either field.
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow(new QLabel("Username", this), EditUserName);
    fields->addRow(new QLabel("Password", this), EditPassword);
    arrange(fields, {ButtonOK, ButtonCancel});
    EditUserName->setMinimumWidth(200);
}

vok::STRING TLoginForm::userName() const { return toSTRING(EditUserName->text()); }
vok::STRING TLoginForm::password() const { return toSTRING(EditPassword->text()); }

void TLoginForm::FormShow() {
    EditPassword->clear();
    EditUserName->setFocus();
}
