#pragma once
// A field of a dataset: one column of the current record, or a lookup into another dataset.
// A null reads as 0, false or empty text.
#include <string>
#include <vector>

#include "platform/db/FieldValue.h"
#include "platform/db/PackedValues.h"
#include "platform/db/TFieldType.h"

namespace vok {
class STRING;
class DateTime;
}  // namespace vok
class TDataSet;

enum TFieldKind { fkData, fkLookup };

// The names of a list of field names separated by ';', in order.
std::vector<std::string> splitFieldNames(const std::string& names);

class TField {
public:
    TField(TDataSet& dataSet, std::string name, TFieldType type, int size, TFieldKind kind);

    TDataSet* DataSet() const { return dataSet_; }
    const std::string& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    // Characters a string field's column holds (0: no limit); 0 for other fields.
    int Size() const { return size_; }
    TFieldKind FieldKind() const { return kind_; }

    bool Required() const { return required_; }
    void Required(bool v) { required_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void ReadOnly(bool v) { readOnly_ = v; }
    bool Visible() const { return visible_; }
    void Visible(bool v) { visible_ = v; }
    // Whether writing the record back checks that this column still holds what was read (on by
    // default). Off for a column that other programs keep up to date on their own, so that
    // their writes are no conflict with an edit that cannot change it.
    bool InWhere() const { return inWhere_; }
    void InWhere(bool v) { inWhere_ = v; }
    // The field name until a label is given.
    const std::string& DisplayLabel() const { return label_.empty() ? name_ : label_; }
    void DisplayLabel(std::string v) { label_ = std::move(v); }
    // The size of a string field, 10 for other fields, until a width is given.
    int DisplayWidth() const;
    void DisplayWidth(int v) { width_ = v; }

    // Lookup fields: the value is LookupResultField of the LookupDataSet row whose
    // LookupKeyFields equal this dataset's KeyFields (names separated by ';').
    std::string KeyFields, LookupKeyFields, LookupResultField;
    TDataSet* LookupDataSet = nullptr;
    // What KeyFields hold in the current record, in order.
    std::vector<FieldValue> KeyValues() const;
    // Choosing the lookup row whose LookupKeyFields hold these values sets KeyFields to them.
    void ChooseLookupRow(const std::vector<FieldValue>& lookupKeys);

    FieldValue Value() const;
    // A text longer than a string field's Size is cut to that many characters.
    void Value(FieldValue v);
    bool IsNull() const { return Value().isNull(); }
    void Clear() { Value(FieldValue()); }

    int AsInteger() const;
    void AsInteger(int v) { Value(FieldValue(v)); }
    double AsFloat() const;
    void AsFloat(double v) { Value(FieldValue(v)); }
    // Text as UTF-8 (what the database and the widgets speak).
    std::string AsUtf8() const;
    // The value and the text of this field in one of the dataset's buffered records
    // (TDataSet::BufferCount), without moving to it.
    FieldValue ValueAt(int index) const;
    std::string TextAt(int index) const;
    void AsUtf8(std::string v);
    Timestamp AsTimestamp() const;
    void AsTimestamp(const Timestamp& v) { Value(FieldValue(v)); }
    // Text in the library's strings: Windows-1252 where every character has a code there,
    // else UTF-8.
    vok::STRING AsString() const;
    void AsString(const vok::STRING& v);

    // The column of the dataset's records this field shows; -1 for a lookup field.
    int column() const { return column_; }
    void bindColumn(int column, TFieldType type, int size);

private:
    // The value of a data field in the current record where the buffer holds it (TDataSet::
    // storedValue), a null otherwise: the getters read a value of their own kind from there
    // without a copy, and take Value() for anything else.
    packed::Stored stored() const;
    // The lookup's result for these values of the key fields.
    FieldValue lookupValue(const std::vector<FieldValue>& keys) const;
    std::string textOf(const FieldValue& v) const;
    TDataSet* dataSet_;
    std::string name_;
    TFieldType type_;
    int size_;
    TFieldKind kind_;
    int column_ = -1;
    bool required_ = false, readOnly_ = false, visible_ = true, inWhere_ = true;
    std::string label_;
    int width_ = 0;
};
