#include "platform/controls/TDBMemo.h"

#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"

TDBMemo::TDBMemo(QWidget* parent) : FieldControl(parent) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_) return;
        std::string text = toUtf8(toPlainText());
        if (text != link_.text()) guarded([&] { link_.write(text); });
    });
    showField();
}

void TDBMemo::showField() {
    if (link_.writing()) return;
    showing_ = true;
    QString text = toQString(link_.text());
    if (text != toPlainText()) setPlainText(text);
    setReadOnly(!link_.canModify());
    showing_ = false;
}
