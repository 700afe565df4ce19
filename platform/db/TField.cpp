/*
 * Reads and writes one field of a dataset, either in the current record or in a buffered record by
 * index. A data field goes through its column in the dataset. A lookup field collects its key
 * fields' values and asks the lookup dataset for the result. The typed getters first try a value
 * of their own kind in the packed buffer, then fall back to Value() and convert it. Text is read
 * with either decimal mark, and text that does not parse raises a database error. Setters go
 * through Value(FieldValue), which checks ReadOnly and cuts text to Size.
 */
#include "platform/db/TField.h"

#include <charconv>
#include <cmath>

#include "platform/db/Exception.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TextSize.h"
#include "vok/STRING.h"
#include "vok/charset.h"
#include "vok/formatDateTime.h"

namespace {

// Strips spaces and tabs at both ends; all-blank text gives an empty string.
std::string trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool parseInteger(const std::string& text, long long& out) {
    std::string t = trimmed(text);
    // from_chars rejects a leading '+', so it is dropped first. E.g. " +42 " gives 42, while "42x"
    // fails because not all of it is consumed.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    auto res = std::from_chars(t.data(), t.data() + t.size(), out);
    return !t.empty() && res.ec == std::errc() && res.ptr == t.data() + t.size();
}

// Either decimal mark: the program writes German numbers, the database gives C numbers.
bool parseFloat(const std::string& text, double& out) {
    std::string t = trimmed(text);
    // Every comma becomes a point, so "3,5" and "3.5" both read 3.5; "1.234,5" becomes "1.234.5"
    // and fails.
    for (char& c : t)
        if (c == ',') c = '.';
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    auto res = std::from_chars(t.data(), t.data() + t.size(), out);
    return !t.empty() && res.ec == std::errc() && res.ptr == t.data() + t.size();
}

std::string germanNumber(double v) {
    char buf[32];
    // Shortest round-trip form, then point to comma: 2.5 gives "2,5".
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

std::string germanDate(const Timestamp& t, bool withTime) {
    // The time is shown only when asked for and not exactly midnight; 00:00:00 shows the date
    // alone.
    return vok::formatDateTime(withTime && (t.hour || t.minute || t.second) ? "dd.mm.yyyy hh:nn:ss" : "dd.mm.yyyy", t);
}

}  // namespace

std::vector<std::string> splitFieldNames(const std::string& names) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Uses <= so a trailing ';' or empty text yields an empty last name: "A;B" gives A and B, "A;"
    // gives A and "", and "" gives one empty name.
    while (start <= names.size()) {
        std::size_t end = std::min(names.find(';', start), names.size());
        out.push_back(names.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

TField::TField(TDataSet& dataSet, std::string name, TFieldType type, int size, TFieldKind kind)
    : dataSet_(&dataSet), name_(std::move(name)), type_(type), size_(size), kind_(kind) {}

void TField::bindColumn(int column, TFieldType type, int size) {
    column_ = column;
    type_ = type;
    size_ = size;
}

int TField::DisplayWidth() const {
    if (width_ > 0) return width_;
    // E.g. a string of size 30 is 30 wide; an unlimited string or any other type is 10.
    return type_ == ftString && size_ > 0 ? size_ : 10;
}

FieldValue TField::Value() const {
    if (kind_ == fkData) return dataSet_->columnValue(column_);
    return lookupValue(KeyValues());
}

std::vector<FieldValue> TField::KeyValues() const {
    std::vector<FieldValue> keys;
    for (const auto& name : splitFieldNames(KeyFields)) keys.push_back(dataSet_->FieldByName(name).Value());
    return keys;
}

FieldValue TField::lookupValue(const std::vector<FieldValue>& keys) const {
    // With no lookup dataset, or an inactive one, the result is null rather than an error.
    if (!LookupDataSet || !LookupDataSet->Active()) return FieldValue();
    return LookupDataSet->Lookup(LookupKeyFields, keys, LookupResultField);
}

FieldValue TField::ValueAt(int index) const {
    // Lookup keys are read from the same buffered record, so each row resolves its own lookup.
    if (kind_ == fkData) return dataSet_->BufferValue(index, column_);
    std::vector<FieldValue> keys;
    for (const auto& name : splitFieldNames(KeyFields)) keys.push_back(dataSet_->FieldByName(name).ValueAt(index));
    return lookupValue(keys);
}

std::string TField::TextAt(int index) const { return textOf(ValueAt(index)); }

void TField::Value(FieldValue v) {
    if (readOnly_) DatabaseError("Field '" + DisplayLabel() + "' cannot be modified");
    if (kind_ == fkData) {
        // A longer text is cut to the column's size, as the column holds no more on any backend.
        if (const std::string* text = v.text(); text && type_ == ftString && size_ > 0)
            v = FieldValue(firstCharacters(*text, static_cast<std::size_t>(size_)));
        return dataSet_->setColumnValue(column_, std::move(v));
    }
    // Choosing a result chooses the first lookup row that shows it.
    std::vector<FieldValue> keys;
    for (const auto& name : splitFieldNames(LookupKeyFields))
        keys.push_back(v.isNull() || !LookupDataSet ? FieldValue()
                                                    : LookupDataSet->Lookup(LookupResultField, {v}, name));
    ChooseLookupRow(keys);
}

void TField::ChooseLookupRow(const std::vector<FieldValue>& lookupKeys) {
    if (readOnly_) DatabaseError("Field '" + DisplayLabel() + "' cannot be modified");
    auto keyNames = splitFieldNames(KeyFields);
    // Key counts must match one to one; calling this on a data field also raises.
    if (kind_ != fkLookup || !LookupDataSet || keyNames.size() != lookupKeys.size())
        DatabaseError("Lookup field '" + name_ + "' is incomplete");
    // Each key field is set through its own Value, so that field's ReadOnly and size rules apply.
    for (std::size_t i = 0; i < keyNames.size(); ++i) dataSet_->FieldByName(keyNames[i]).Value(lookupKeys[i]);
}

packed::Stored TField::stored() const {
    return kind_ == fkData ? dataSet_->storedValue(column_) : packed::Stored::none();
}

int TField::AsInteger() const {
    // A packed integer is read without building a FieldValue, then narrowed to int.
    if (const auto i = stored().integer()) return static_cast<int>(*i);
    const FieldValue v = Value();
    if (auto i = v.integer()) return static_cast<int>(*i);
    // lround rounds halves away from zero: 2.5 gives 3, and -2.5 gives -3.
    if (auto d = v.real()) return static_cast<int>(std::lround(*d));
    if (auto s = v.text()) {
        long long n = 0;
        // Empty text reads 0; "2,6" fails as an integer, parses as a float and rounds to 3; "abc"
        // raises.
        if (s->empty()) return 0;
        if (parseInteger(*s, n)) return static_cast<int>(n);
        double d = 0;
        if (parseFloat(*s, d)) return static_cast<int>(std::lround(d));
        DatabaseError("'" + *s + "' is not a valid integer value");
    }
    // A timestamp raises; a null and any other kind read 0.
    if (v.timestamp()) DatabaseError("Field '" + name_ + "' cannot be read as an integer");
    return 0;
}

double TField::AsFloat() const {
    if (const auto d = stored().real()) return *d;
    const FieldValue v = Value();
    if (auto i = v.integer()) return static_cast<double>(*i);
    if (auto d = v.real()) return *d;
    if (auto s = v.text()) {
        double d = 0;
        // Empty text returns 0.0, since d starts at 0.
        if (s->empty() || parseFloat(*s, d)) return d;
        DatabaseError("'" + *s + "' is not a valid floating point value");
    }
    if (v.timestamp()) DatabaseError("Field '" + name_ + "' cannot be read as a number");
    return 0;
}

std::string TField::AsUtf8() const {
    // A text of a field that reads no date from it is the text itself.
    if (type_ != ftDate && type_ != ftDateTime)
        if (const auto text = stored().text()) return std::string(*text);
    return textOf(Value());
}

std::string TField::textOf(const FieldValue& v) const {
    // Reals get a decimal comma and dates the German form, even when the date arrives as text;
    // anything else is its SQL text.
    if (auto d = v.real()) return germanNumber(*d);
    if (auto t = v.timestamp()) return germanDate(*t, type_ != ftDate);
    if (auto s = v.text(); s && (type_ == ftDate || type_ == ftDateTime))
        if (auto t = parseTimestamp(*s)) return germanDate(*t, type_ != ftDate);
    return v.toSqlText();
}

void TField::AsUtf8(std::string v) {
    // Empty input clears a non-text field to null, while string and memo fields store empty text.
    if (v.empty() && type_ != ftString && type_ != ftMemo) return Clear();
    switch (type_) {
        case ftSmallint:
        case ftInteger: {
            long long n = 0;
            if (!parseInteger(v, n)) DatabaseError("'" + v + "' is not a valid integer value");
            return Value(FieldValue(n));
        }
        case ftFloat: {
            double d = 0;
            if (!parseFloat(v, d)) DatabaseError("'" + v + "' is not a valid floating point value");
            return Value(FieldValue(d));
        }
        case ftDate:
        case ftDateTime: {
            auto t = parseTimestamp(v);
            if (!t) DatabaseError("'" + v + "' is not a valid date and time");
            return Value(FieldValue(*t));
        }
        // Types without a case, such as ftBoolean, store the text as given.
        default:
            return Value(FieldValue(std::move(v)));
    }
}

Timestamp TField::AsTimestamp() const {
    // One date-time, filled where the caller gets it.
    Timestamp t;
    if (stored().timestamp(t)) return t;
    const FieldValue v = Value();
    if (const Timestamp* held = v.timestamp()) return *held;
    // A null gives the default Timestamp; text that does not parse falls through to the error.
    if (v.isNull()) return t;
    if (const auto* text = v.text())
        if (const auto parsed = parseTimestamp(*text)) return *parsed;
    DatabaseError("'" + v.toSqlText() + "' is not a valid date and time");
}

vok::STRING TField::AsString() const {
    vok::STRING utf8 = vok::STRING::fromUtf8(AsUtf8());
    bool lacking = false;
    vok::STRING ansi = vok::decodeUTF8(utf8, &lacking);
    // lacking is set when some character has no Windows-1252 code; in that case the UTF-8 string
    // is returned instead.
    return lacking ? utf8 : ansi;
}

void TField::AsString(const vok::STRING& v) { AsUtf8(v.toStdString()); }
