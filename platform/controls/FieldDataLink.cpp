/*
 * Ties one control to one field. Data events from the source call the control's show callback,
 * except while this link is writing the field itself. Writes go through writeWith, which checks
 * that the field may be changed, puts a browsing dataset into edit state and then sets the value.
 */
#include "platform/controls/FieldDataLink.h"

FieldDataLink::FieldDataLink(std::function<void()> show)
    : link_([this](TDataEvent) {
          if (!writing_ && show_) show_();
      }),
      show_(std::move(show)) {}

void FieldDataLink::DataField(std::string name) {
    fieldName_ = std::move(name);
    if (show_) show_();
}

TField* FieldDataLink::Field() const {
    TDataSet* ds = link_.activeDataSet();
    return ds && !fieldName_.empty() ? ds->FindField(fieldName_) : nullptr;
}

std::string FieldDataLink::text() const {
    TField* f = Field();
    return f ? f->AsUtf8() : std::string();
}

bool FieldDataLink::canModify() const {
    TField* f = Field();
    return f && !ReadOnly && !f->ReadOnly() && f->FieldKind() == fkData && f->DataSet()->CanModify();
}

template <class Set>
void FieldDataLink::writeWith(Set set) {
    TField* f = Field();
    if (!f || !canModify()) return;
    // The guard clears writing_ even when set throws, so later data events still show the field
    // again.
    struct Writing {
        bool& flag;
        explicit Writing(bool& f) : flag(f) { flag = true; }
        ~Writing() { flag = false; }
    } writing(writing_);
    TDataSet& ds = *f->DataSet();
    if (ds.State() == dsBrowse) ds.Edit();
    set(*f);
}

void FieldDataLink::write(const std::string& utf8) {
    writeWith([&](TField& f) { f.AsUtf8(utf8); });
}

void FieldDataLink::write(const FieldValue& value) {
    writeWith([&](TField& f) { f.Value(value); });
}
