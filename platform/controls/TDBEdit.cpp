#include "platform/controls/TDBEdit.h"

#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"

TDBEdit::TDBEdit(QWidget* parent) : FieldControl(parent) {
    connect(this, &QLineEdit::textEdited, this, [this] {
        // A text takes every keystroke, so that whatever posts the record has it.
        TField* f = link_.Field();
        if (f && (f->DataType() == ftString || f->DataType() == ftMemo)) commit();
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
    showField();
}

void TDBEdit::showField() {
    if (link_.writing()) return;
    setText(toQString(link_.text()));
    setModified(false);
    setReadOnly(!link_.canModify());
}

void TDBEdit::commit() {
    if (!isModified()) return;
    setModified(false);
    std::string text = toUtf8(this->text());
    if (text == link_.text()) return;
    try {
        link_.write(text);
    } catch (...) {
        showException(std::current_exception());
        showField();
    }
}
