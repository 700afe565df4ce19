#pragma once
// A one-line edit of one field. The edited text goes into the field when editing finishes
// (Enter or leaving the edit); a text field takes every keystroke at once.
#include <QLineEdit>

#include "platform/controls/FieldDataLink.h"

class TDBEdit : public QLineEdit {
public:
    explicit TDBEdit(QWidget* parent = nullptr);

    TDataSource* DataSource() const { return link_.DataSource(); }
    void DataSource(TDataSource* source) { link_.DataSource(source); }
    const std::string& DataField() const { return link_.DataField(); }
    void DataField(std::string name) { link_.DataField(std::move(name)); }
    // A read-only edit shows the field but never changes it.
    void ReadOnly(bool v);

private:
    void show();
    void commit();
    FieldDataLink link_;
};
