#include "platform/controls/TDBComboBox.h"

#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"

TDBComboBox::TDBComboBox(QWidget* parent) : FieldControl(parent) {
    // Only what the user does reaches the field; showing a record changes nothing.
    connect(this, &QComboBox::textActivated, this, [this](const QString& text) { chosen(text); });
    showField();
}

void TDBComboBox::showField() {
    if (link_.writing()) return;
    showing_ = true;
    QString text = toQString(link_.text());
    int at = findText(text);
    if (at >= 0 || !isEditable()) setCurrentIndex(at);
    if (isEditable()) setEditText(text);
    setEnabled(link_.canModify());
    showing_ = false;
}

void TDBComboBox::handOver() {
    if (isEditable()) chosen(currentText());
}

void TDBComboBox::focusOutEvent(QFocusEvent* event) {
    // A typed text counts once the user leaves the box.
    handOver();
    QComboBox::focusOutEvent(event);
}

void TDBComboBox::chosen(const QString& text) {
    if (showing_) return;
    std::string utf8 = toUtf8(text);
    if (utf8 != link_.text()) guarded([&] { link_.write(utf8); });
}
