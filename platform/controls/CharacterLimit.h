#pragma once
// Keeps a line edit within the size of a text field's column, counted in characters as the
// database counts them (a character beyond 16 bits is one, not two halves). What is typed or
// pasted beyond the size is dropped where it was put in, so the text before it stays; a line
// edit's own maximum length would count halves and could keep half a character.
#include <QValidator>

class QLineEdit;
class TField;

class CharacterLimit : public QValidator {
public:
    explicit CharacterLimit(QLineEdit& edit);
    // The size of a text field whose column has one; no limit for any other field or none.
    void limitTo(const TField* field);
    State validate(QString& input, int& pos) const override;

private:
    int size_ = 0;
};
