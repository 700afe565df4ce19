/*
 * Binds a line edit to one field. The typed text goes back through the link on each keystroke for
 * string and memo fields, and for other fields when editing finishes or Enter is pressed.
 * showField refreshes the text, the length limit and the read-only state from the field.
 */
#include "platform/controls/TDBEdit.h"

#include <QKeyEvent>
#include <QPushButton>

#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"

TDBEdit::TDBEdit(QWidget* parent) : FieldControl(parent), limit_(new CharacterLimit(*this)) {
    connect(this, &QLineEdit::textEdited, this, [this] {
        // Edited also when the size limit cut what came in, which the line edit counts as a
        // text set anew.
        setModified(true);
        // A text takes every keystroke, so that whatever posts the record has it.
        TField* f = link_.Field();
        if (f && (f->DataType() == ftString || f->DataType() == ftMemo)) commit();
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
    showField();
}

namespace {
bool hasDefaultButton(const QWidget& window) {
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isDefault() && button->isVisible() && button->isEnabled()) return true;
    return false;
}
}  // namespace

void TDBEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // With a default button in the window, Enter commits the text and then passes to the line edit
    // so that the button acts. Other keys pass straight through.
    if (!enter || hasDefaultButton(*window())) {
        if (enter) commit();
        return QLineEdit::keyPressEvent(event);
    }
    commit();
    if (TField* f = link_.Field(); f && (f->DataSet()->State() == dsEdit || f->DataSet()->State() == dsInsert))
        guarded([f] { f->DataSet()->Post(); });
    event->accept();
}

void TDBEdit::showField() {
    if (link_.writing()) return;
    TField* f = link_.Field();
    limit_->limitTo(f);
    setText(toQString(link_.text()));
    setModified(false);
    setReadOnly(!link_.canModify());
}

void TDBEdit::commit() {
    if (!isModified()) return;
    setModified(false);
    std::string text = toUtf8(this->text());
    // An unchanged text writes nothing, so leaving the edit starts no edit state by itself.
    if (text == link_.text()) return;
    try {
        link_.write(text);
    } catch (...) {
        showException(std::current_exception());
        // After a failed write the field's value is shown again, which drops the rejected text.
        showField();
    }
}
