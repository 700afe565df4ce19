#include "platform/controls/CharacterLimit.h"

#include <QLineEdit>

#include "platform/db/TField.h"

CharacterLimit::CharacterLimit(QLineEdit& edit) : QValidator(&edit) { edit.setValidator(this); }

void CharacterLimit::limitTo(const TField* field) {
    size_ = field && field->DataType() == ftString ? field->Size() : 0;
}

namespace {

// Where the character before `end` starts (a pair of halves is one character).
qsizetype characterBefore(const QString& text, qsizetype end) {
    --end;
    if (end > 0 && text.at(end).isLowSurrogate() && text.at(end - 1).isHighSurrogate()) --end;
    return end;
}

}  // namespace

QValidator::State CharacterLimit::validate(QString& input, int& pos) const {
    if (size_ <= 0) return Acceptable;
    qsizetype excess = QStringView(input).toUcs4().size() - size_;
    if (excess <= 0) return Acceptable;
    // The characters just before the cursor are the ones that came in last.
    qsizetype start = pos;
    for (; excess > 0 && start > 0; --excess) start = characterBefore(input, start);
    input.remove(start, pos - start);
    pos = static_cast<int>(start);
    // A text that was longer before anything came in loses its end.
    qsizetype end = input.size();
    for (; excess > 0 && end > pos; --excess) end = characterBefore(input, end);
    input.truncate(end);
    return Acceptable;
}
