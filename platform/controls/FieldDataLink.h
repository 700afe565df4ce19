#pragma once
// The link of a single-field control: the data source, the field name, reading the field's
// text for showing and writing an edited text back (putting the dataset into edit state
// first). The control is told to show the field again on every change of the record.
#include <functional>
#include <string>

#include "platform/controls/DataLinkFn.h"

class FieldDataLink {
public:
    // show is called whenever the control must show the field (or nothing) again.
    explicit FieldDataLink(std::function<void()> show);

    TDataSource* DataSource() const { return link_.DataSource(); }
    void DataSource(TDataSource* source) { link_.DataSource(source); }
    const std::string& DataField() const { return fieldName_; }
    void DataField(std::string name);
    bool ReadOnly = false;

    // The field on an open dataset, or none.
    TField* Field() const;
    // The field's text (UTF-8); empty without a field.
    std::string text() const;
    // Whether the user may change the field now.
    bool canModify() const;
    // Puts the dataset into edit state (when it is not editing already) and sets the field.
    void write(const std::string& utf8);
    void write(const FieldValue& value);
    // True while a write is under way: the control then need not show the field again.
    bool writing() const { return writing_; }

private:
    template <class Set>
    void writeWith(Set set);
    DataLinkFn link_;
    std::string fieldName_;
    std::function<void()> show_;
    bool writing_ = false;
};
