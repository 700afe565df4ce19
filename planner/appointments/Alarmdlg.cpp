/*
 * Builds the alarm dialog: a word-wrapped plain-text label for the alarm, a snooze amount edit
 * with a unit combo beside it, and OK and cancel buttons that end the modal run with mrOk or
 * mrCancel. showAlarm sets the caption and text, holds Showing() true for exactly the modal run,
 * and folds every result other than mrOk into mrCancel. FormShow centres the dialog on its
 * screen's free area and takes focus.
 */
#include "planner/appointments/Alarmdlg.h"

#include <QBoxLayout>
#include <QScreen>

#include "planner/core/OrvellaTime.h"
#include "platform/app/QtText.h"

TAlarmDialog::TAlarmDialog(QWidget* parent)
    : TPlannerDialog(parent),
      AlarmText(new QLabel(this)),
      RedoEdit(new QLineEdit(this)),
      RedoUnitCombo(new QComboBox(this)),
      Button1(new QPushButton("&OK", this)),
      Button2(new QPushButton("&Abbruch", this)) {
    setWindowTitle("Alarm");
    AlarmText->setWordWrap(true);
    AlarmText->setMinimumSize(320, 60);
    AlarmText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AlarmText->setTextFormat(Qt::PlainText);
    for (const char* unit : alarmUnitNames(UnitNames::snooze)) RedoUnitCombo->addItem(QString::fromUtf8(unit));
    auto* redo = new QHBoxLayout;
    auto* label = new QLabel("&Erneut vorlegen:", this);
    label->setBuddy(RedoEdit);
    redo->addWidget(label);
    redo->addWidget(RedoEdit);
    redo->addWidget(RedoUnitCombo);
    auto* content = new QVBoxLayout;
    content->addWidget(AlarmText, 1);
    content->addLayout(redo);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrCancel); });
    arrange(content, {Button1, Button2});
    // Fixed border, on top of everything: an alarm must not hide behind other windows.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TModalResult TAlarmDialog::showAlarm(const std::string& caption, const std::string& text) {
    setWindowTitle(toQString(caption));
    AlarmText->setText(toQString(text));
    // Scope guard: showing_ returns to false when showAlarm leaves, also when ShowModal throws, so
    // Showing() cannot stay true after the dialog has ended.
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(showing_);
    // Escape and the close box end the dialog as rejected.
    return ShowModal() == mrOk ? mrOk : mrCancel;
}

void TAlarmDialog::FormShow() {
    // Centred by the difference of the two centres; with no screen known the dialog keeps its
    // position.
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    activateWindow();
    setFocus();
}
