#pragma once
// The settings dialog: database mode, the mobile service and its port, the tray option and
// the automatic activity start. Its check boxes are read directly by the windows they steer,
// so what it shows is in force at once.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "common/TPlannerDialog.h"
#include "planner/startup/SetupValues.h"

class TSetupDialog : public TPlannerDialog {
public:
    // Loads the controls from the key.
    explicit TSetupDialog(QWidget* parent = nullptr);

    QCheckBox* AutoActivityCheckBox;
    QGroupBox* DatabaseRadioGroup;
    QCheckBox* CheckBoxMobileServer;
    QLineEdit* EditServerPort;
    QCheckBox* CheckBoxInfoMinimize;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    int DatabaseItemIndex() const;
    void DatabaseItemIndex(int index);

    void FormCreate();
    void ButtonOKClick();
    void ButtonCancelClick();

    SetupValues values() const;
    void showValues(const SetupValues& values);

    // "A&bbruch", Escape and the window's close box all end the dialog the cancelling way.
    void reject() override;

private:
    QButtonGroup* databaseItems_;
};
