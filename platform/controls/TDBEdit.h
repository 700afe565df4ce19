#pragma once
// A one-line edit of one field. The edited text goes into the field when editing finishes
// (Enter or leaving the edit); a text field takes every keystroke at once.
#include <QLineEdit>

#include "platform/controls/FieldControl.h"

class TDBEdit : public FieldControl<QLineEdit> {
public:
    explicit TDBEdit(QWidget* parent = nullptr);

private:
    void showField() override;
    void commit();
};
