/*
 * Counts text in code points rather than UTF-16 halves and cuts the surplus. The validator always
 * accepts the trimmed text.
 */
#include "platform/controls/CharacterLimit.h"

#include <QLineEdit>

#include "platform/db/TField.h"

namespace {

// Where the character before `end` starts (a pair of halves is one character).
qsizetype characterBefore(const QString& text, qsizetype end) {
    --end;
    if (end > 0 && text.at(end).isLowSurrogate() && text.at(end - 1).isHighSurrogate()) --end;
    return end;
}

}  // namespace

int characterLimitOf(const TField* field) { return field && field->DataType() == ftString ? field->Size() : 0; }

bool keepCharacters(QString& text, int& cursor, int size) {
    if (size <= 0) return false;
    qsizetype excess = QStringView(text).toUcs4().size() - size;
    if (excess <= 0) return false;
    qsizetype start = cursor;
    // Example: size 3, text "abcde" with the cursor at 5 after pasting "de". The excess is 2,
    // start walks back to 3, "de" is removed and the cursor becomes 3.
    for (; excess > 0 && start > 0; --excess) start = characterBefore(text, start);
    text.remove(start, cursor - start);
    cursor = static_cast<int>(start);
    qsizetype end = text.size();
    // Any excess left belongs to a text that was too long before; it is cut from the end, never
    // before the cursor.
    for (; excess > 0 && end > cursor; --excess) end = characterBefore(text, end);
    text.truncate(end);
    return true;
}

CharacterLimit::CharacterLimit(QLineEdit& edit) : QValidator(&edit) { edit.setValidator(this); }

QValidator::State CharacterLimit::validate(QString& input, int& pos) const {
    keepCharacters(input, pos, size_);
    return Acceptable;
}
