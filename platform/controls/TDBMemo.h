#pragma once
// A multi-line edit of one text field; every change goes into the field at once. It takes no
// more characters than a text field's column holds.
#include <QPlainTextEdit>

#include "platform/controls/FieldControl.h"

class TDBMemo : public FieldControl<QPlainTextEdit> {
public:
    explicit TDBMemo(QWidget* parent = nullptr);

private:
    void showField() override;
    bool showing_ = false;
};
