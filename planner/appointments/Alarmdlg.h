#pragma once
// The dialog that shows a due alarm and asks whether and when to present it again. The
// alarm check fills the snooze amount and unit before showing it and reads them afterwards.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "common/TPlannerDialog.h"

class TAlarmDialog : public TPlannerDialog {
public:
    explicit TAlarmDialog(QWidget* parent = nullptr);

    QLabel* AlarmText;
    QLineEdit* RedoEdit;
    // The snooze units, "Minuten" to "Wochen".
    QComboBox* RedoUnitCombo;
    QPushButton* Button1;
    QPushButton* Button2;

    // Shows the alarm modally (texts UTF-8); OK or Cancel (closing the window counts as Cancel).
    TModalResult showAlarm(const std::string& caption, const std::string& text);
    // Whether an alarm is being shown (all list windows share the dialog).
    bool Showing() const { return showing_; }

protected:
    void FormShow() override;

private:
    bool showing_ = false;
};
