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
    showing_ = true;
    clear();
    keys_.clear();
    if (TDataSet* ds = list_.activeDataSet()) {
        ds->FetchAll();
        TField* key = ds->FindField(KeyField);
        TField* text = ds->FindField(ListField);
        for (int i = 0; i < ds->BufferCount(); ++i) {
            keys_.push_back(key ? key->ValueAt(i) : FieldValue());
            addItem(text ? toQString(text->TextAt(i)) : QString());
        }
    }
    showing_ = false;
    showField();
}

void TDBLookupComboBox::showField() {
    if (link_.writing()) return;
    showing_ = true;
    TField* f = link_.Field();
    int at = -1;
    if (f && !f->IsNull()) {
        // Keys compare as their text, so that an integer column matches an integer read as text.
        std::string key = f->Value().toSqlText();
        for (std::size_t i = 0; i < keys_.size() && at < 0; ++i)
            if (keys_[i].toSqlText() == key) at = static_cast<int>(i);
    }
    setCurrentIndex(at);
    setEnabled(link_.canModify());
    showing_ = false;
}

FieldValue TDBLookupComboBox::KeyValue() const {
    int at = currentIndex();
    return at >= 0 && at < static_cast<int>(keys_.size()) ? keys_[static_cast<std::size_t>(at)] : FieldValue();
}

void TDBLookupComboBox::chosen(int index) {
    if (showing_ || index < 0 || index >= static_cast<int>(keys_.size())) return;
    guarded([&] { link_.write(keys_[static_cast<std::size_t>(index)]); });
}
