#pragma once
// A drop-down list that stores a key in one field and shows the matching text from a list
// dataset: the list shows ListField of every row of ListSource, choosing a row writes its
// KeyField into DataField. A key without a list row shows nothing chosen.
#include <QComboBox>
#include <vector>

#include "platform/controls/FieldDataLink.h"

class TDBLookupComboBox : public QComboBox {
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);

    TDataSource* DataSource() const { return link_.DataSource(); }
    void DataSource(TDataSource* source) { link_.DataSource(source); }
    const std::string& DataField() const { return link_.DataField(); }
    void DataField(std::string name) { link_.DataField(std::move(name)); }
    TDataSource* ListSource() const { return list_.DataSource(); }
    void ListSource(TDataSource* source) { list_.DataSource(source); }
    std::string KeyField, ListField;
    void ReadOnly(bool v);

    // The key of the row shown, null when none.
    FieldValue KeyValue() const;

private:
    void show();
    void loadList();
    void chosen(int index);
    FieldDataLink link_;
    DataLinkFn list_;
    std::vector<FieldValue> keys_;
    bool showing_ = false;
};
