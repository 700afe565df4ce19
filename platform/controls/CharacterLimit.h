#pragma once
// Keeps an edit within the size of a text field's column, counted in characters as the
// database counts them (a character beyond 16 bits is one, not two halves). What is typed or
// pasted beyond the size is dropped where it was put in, so the text before it stays; a line
// edit's own maximum length would count halves and could keep half a character.
#include <QValidator>

class QLineEdit;
class TField;

// Characters a text field's column holds; 0 (no limit) for any other field or none.
int characterLimitOf(const TField* field);

// Cuts the text to `size` characters (none when 0): first those just before the cursor, which
// came in last, then, from a text that was longer already, its end. The cursor stays after
// what it stood after. Whether anything was cut.
bool keepCharacters(QString& text, int& cursor, int size);

// The limit of a line edit, as its validator.
class CharacterLimit : public QValidator {
public:
    explicit CharacterLimit(QLineEdit& edit);
    void limitTo(const TField* field) { size_ = characterLimitOf(field); }
    State validate(QString& input, int& pos) const override;

private:
    int size_ = 0;
};
