#pragma once
// A dialog that is prepared by its show handler and run modally through the seam, so that a
// test can answer it.
#include <QDialog>
#include <initializer_list>

class QLayout;
class QPushButton;

#include "platform/app/Seam.h"
#include "vok/STRING.h"

class TPlannerDialog : public QDialog {
public:
    using QDialog::QDialog;

    TModalResult ShowModal() {
        FormShow();
        const TModalResult result = seam().showModal(*this);
        FormClose();
        return result;
    }

    void Caption(const vok::STRING& caption);

protected:
    // Places the content above a row of buttons at the right; the dialog gets no help button.
    void arrange(QLayout* content, std::initializer_list<QPushButton*> buttons);
    virtual void FormShow() {}
    virtual void FormClose() {}
};
