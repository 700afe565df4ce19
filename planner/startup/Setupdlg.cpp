/*
 * Builds the settings dialog, fills it from the key on construction, and passes its controls to
 * the SetupValues functions through values() and showValues(). OK stores everything and accepts.
 * Every cancelling path goes through reject(), which restores only the values
 * reloadSetupValuesOnCancel re-reads; the other controls keep their edits.
 */
#include "planner/startup/Setupdlg.h"

#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"

TSetupDialog::TSetupDialog(QWidget* parent)
    : TPlannerDialog(parent),
      AutoActivityCheckBox(new QCheckBox(this)),
      DatabaseRadioGroup(new QGroupBox(this)),
      CheckBoxMobileServer(new QCheckBox(this)),
      EditServerPort(new QLineEdit(this)),
      CheckBoxInfoMinimize(new QCheckBox(this)),
      ButtonOK(new QPushButton("&OK", this)),
      ButtonCancel(new QPushButton("A&bbruch", this)),
      databaseItems_(new QButtonGroup(this)) {
    setWindowTitle("Einstellungen");
    auto* items = new QVBoxLayout(DatabaseRadioGroup);
    const char* modes[] = {"Automatisch", "Lokal", "Netzwerk"};
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(modes[i], DatabaseRadioGroup);
        // Button ids 0, 1 and 2 are the database mode numbers, so checkedId() gives the stored
        // value directly.
        databaseItems_->addButton(item, i);
        items->addWidget(item);
    }
    EditServerPort->setMaximumWidth(80);

    auto* fields = new QFormLayout;
    fields->addRow(new QLabel(QString::fromUtf8("Autom. Tätigkeit:"), this), AutoActivityCheckBox);
    fields->addRow(new QLabel("Datenbank:", this), DatabaseRadioGroup);
    fields->addRow(new QLabel("Mobil-Server:", this), CheckBoxMobileServer);
    fields->addRow(new QLabel("Port:", this), EditServerPort);
    fields->addRow(new QLabel("In Infobreich minimieren:", this), CheckBoxInfoMinimize);

    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        // accept() runs only when storing did not throw.
        guarded([this] {
            ButtonOKClick();
            accept();
        });
    });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
    arrange(fields, {ButtonOK, ButtonCancel});
    FormCreate();
}

int TSetupDialog::DatabaseItemIndex() const { return databaseItems_->checkedId(); }

void TSetupDialog::DatabaseItemIndex(int index) {
    if (QAbstractButton* item = databaseItems_->button(index)) {
        item->setChecked(true);
        return;
    }
    // An index that names no item shows none.
    databaseItems_->setExclusive(false);
    for (QAbstractButton* b : databaseItems_->buttons()) b->setChecked(false);
    databaseItems_->setExclusive(true);
}

SetupValues TSetupDialog::values() const {
    return {AutoActivityCheckBox->isChecked(), DatabaseItemIndex(), CheckBoxMobileServer->isChecked(),
            toUtf8(EditServerPort->text()), CheckBoxInfoMinimize->isChecked()};
}

void TSetupDialog::showValues(const SetupValues& v) {
    AutoActivityCheckBox->setChecked(v.autoActivity);
    DatabaseItemIndex(v.database);
    CheckBoxMobileServer->setChecked(v.mobileServer);
    EditServerPort->setText(toQString(v.serverPort));
    CheckBoxInfoMinimize->setChecked(v.infoMinimize);
}

void TSetupDialog::FormCreate() {
    // Starting from the controls' current values means that, when no key exists, infoMinimize
    // stays as the control holds it.
    SetupValues v = values();
    loadSetupValues(v);
    showValues(v);
}

void TSetupDialog::ButtonOKClick() { storeSetupValues(values()); }

void TSetupDialog::reject() {
    guarded([this] { ButtonCancelClick(); });
    TPlannerDialog::reject();
}

void TSetupDialog::ButtonCancelClick() {
    // values() supplies the current controls, so only the two re-read values change.
    SetupValues v = values();
    reloadSetupValuesOnCancel(v);
    showValues(v);
}
