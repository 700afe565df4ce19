#pragma once
// A combo box of one text field: the user picks one of the items (or types, when editable);
// the field holds the text. Showing the field fires no change handler of the form.
#include <QComboBox>

#include "platform/controls/FieldDataLink.h"

class TDBComboBox : public QComboBox {
public:
    explicit TDBComboBox(QWidget* parent = nullptr);

    TDataSource* DataSource() const { return link_.DataSource(); }
    void DataSource(TDataSource* source) { link_.DataSource(source); }
    const std::string& DataField() const { return link_.DataField(); }
    void DataField(std::string name) { link_.DataField(std::move(name)); }
    void ReadOnly(bool v);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void show();
    void chosen(const QString& text);
    FieldDataLink link_;
    bool showing_ = false;
};
