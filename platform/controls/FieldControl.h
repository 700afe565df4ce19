#pragma once
// What every single-field control adds to its Qt widget: the data source, the field, a
// read-only switch, and showing the field again whenever the record changes.
#include <QWidget>
#include <string>

#include "platform/controls/DataControl.h"
#include "platform/controls/FieldDataLink.h"

template <class Widget>
class FieldControl : public Widget, public DataControl {
public:
    TDataSource* DataSource() const { return link_.DataSource(); }
    void DataSource(TDataSource* source) { link_.DataSource(source); }
    const std::string& DataField() const { return link_.DataField(); }
    void DataField(std::string name) { link_.DataField(std::move(name)); }
    // A read-only control shows the field but never changes it.
    void ReadOnly(bool v) {
        link_.ReadOnly = v;
        showField();
    }

    TDataSource* controlSource() const override { return DataSource(); }
    void handOver() override {}
    bool takeTyping() override {
        if (!link_.canModify() || !this->isEnabled() || !this->isVisible()) return false;
        this->setFocus(Qt::OtherFocusReason);
        return true;
    }

protected:
    explicit FieldControl(QWidget* parent) : Widget(parent), link_([this] { showField(); }) {}
    // Shows the field's present value (or nothing); called by the link on every change.
    virtual void showField() = 0;
    FieldDataLink link_;
};

// A new control of the given kind, owned by `parent` and showing `field` of `source`.
template <class Control>
Control* makeFieldControl(QWidget* parent, TDataSource& source, const char* field) {
    auto* control = new Control(parent);
    control->DataSource(&source);
    control->DataField(field);
    return control;
}
