#pragma once
// A combo box of one text field: the user picks one of the items (or types, when editable);
// the field holds the text. Only what the user chooses or types is written to it.
#include <QComboBox>

#include "platform/controls/FieldControl.h"

class TDBComboBox : public FieldControl<QComboBox> {
public:
    explicit TDBComboBox(QWidget* parent = nullptr);
    // A typed text goes into the field.
    void handOver() override;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField() override;
    void chosen(const QString& text);
    bool showing_ = false;
};
