#pragma once
// A drop-down list that stores a key in one field and shows the matching text from a list
// dataset: the list shows ListField of every row of ListSource, choosing a row writes its
// KeyField into DataField. A key without a list row shows nothing chosen.
#include <QComboBox>

#include "platform/controls/FieldControl.h"
#include "platform/controls/LookupList.h"

class TDBLookupComboBox : public FieldControl<QComboBox> {
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);

    TDataSource* ListSource() const { return list_.DataSource(); }
    void ListSource(TDataSource* source) { list_.DataSource(source); }
    std::string KeyField, ListField;

private:
    void showField() override;
    void loadList();
    void chosen(int index);
    DataLinkFn list_;
    LookupList rows_;
    bool showing_ = false;
};
