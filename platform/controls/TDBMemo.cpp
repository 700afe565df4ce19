/*
 * Writes every text change into the field at once, after cutting it to the field's character
 * limit. It shows the field again when the record changes.
 */
#include "platform/controls/TDBMemo.h"

#include <QTextCursor>

#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"
#include "platform/controls/CharacterLimit.h"

TDBMemo::TDBMemo(QWidget* parent) : FieldControl(parent) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_) return;
        QString shown = toPlainText();
        // When the text was cut, it is set back with the cursor placed at `at`. This happens under
        // showing_, so setPlainText does not run this handler again.
        if (int at = textCursor().position(); keepCharacters(shown, at, characterLimitOf(link_.Field()))) {
            showing_ = true;
            setPlainText(shown);
            QTextCursor cursor = textCursor();
            cursor.setPosition(at);
            setTextCursor(cursor);
            showing_ = false;
        }
        std::string text = toUtf8(shown);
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
