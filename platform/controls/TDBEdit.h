#pragma once
// A one-line edit of one field. The edited text goes into the field when editing finishes
// (Enter or leaving the edit); a text field takes every keystroke at once. Enter posts the
// record, unless the window has a default button, which then acts (an OK that stores it).
// The edit takes no more characters than a text field's column holds.
#include <QLineEdit>

#include "platform/controls/CharacterLimit.h"
#include "platform/controls/FieldControl.h"

class TDBEdit : public FieldControl<QLineEdit> {
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    void handOver() override { commit(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showField() override;
    void commit();
    CharacterLimit* limit_;  // owned by the edit
};
