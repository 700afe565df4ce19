#pragma once
// A multi-line edit of one text field; every change goes into the field at once.
#include <QPlainTextEdit>

#include "platform/controls/FieldDataLink.h"

class TDBMemo : public QPlainTextEdit {
public:
    explicit TDBMemo(QWidget* parent = nullptr);

    TDataSource* DataSource() const { return link_.DataSource(); }
    void DataSource(TDataSource* source) { link_.DataSource(source); }
    const std::string& DataField() const { return link_.DataField(); }
    void DataField(std::string name) { link_.DataField(std::move(name)); }
    void ReadOnly(bool v);

private:
    void show();
    FieldDataLink link_;
    bool showing_ = false;
};
