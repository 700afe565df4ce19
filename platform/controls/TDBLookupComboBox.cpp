/*
 * Fills the combo box from the list source whenever that dataset changes, and selects the item
 * whose key equals the data field's value. Choosing an item writes that row's key into the field.
 */
#include "platform/controls/TDBLookupComboBox.h"

#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent)
    : FieldControl(parent), list_([this](TDataEvent e) {
          if (e == deDataSetChange) loadList();
      }) {
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) { chosen(index); });
}

void TDBLookupComboBox::loadList() {
    // showing_ keeps the clearing and refilling from counting as a choice.
    showing_ = true;
    clear();
    rows_.load(list_.activeDataSet(), {KeyField}, ListField);
    for (int i = 0; i < rows_.count(); ++i) addItem(toQString(rows_.text(i)));
    showing_ = false;
    showField();
}

void TDBLookupComboBox::showField() {
    if (link_.writing()) return;
    showing_ = true;
    TField* f = link_.Field();
    setCurrentIndex(f ? rows_.indexOf({f->Value()}) : -1);
    setEnabled(link_.canModify());
    showing_ = false;
}

void TDBLookupComboBox::chosen(int index) {
    if (showing_ || index < 0 || index >= rows_.count()) return;
    guarded([&] { link_.write(rows_.keys(index).front()); });
}
