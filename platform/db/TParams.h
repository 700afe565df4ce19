#pragma once
// Named parameters of a query (":theUser"), bound to the statement, never formatted into it.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/FieldValue.h"

namespace vok {
class STRING;
class DateTime;
}  // namespace vok

class TParam {
public:
    explicit TParam(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

    bool IsNull() const { return value_.isNull(); }
    void Clear() { value_ = FieldValue(); }
    const FieldValue& Value() const { return value_; }
    void Value(FieldValue v) { value_ = std::move(v); }

    void AsInteger(int v) { value_ = FieldValue(v); }
    void AsFloat(double v) { value_ = FieldValue(v); }
    void AsUtf8(std::string v) { value_ = FieldValue(std::move(v)); }
    void AsTimestamp(const Timestamp& v) { value_ = FieldValue(v); }
    // Text of the library's strings is converted to UTF-8 with the string's own conversion.
    void AsString(const vok::STRING& v);

private:
    std::string name_;
    FieldValue value_;
};

class TParams {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TParam& operator[](int index) { return *items_.at(static_cast<std::size_t>(index)); }
    // Names compare without regard to case; an unknown name raises EDatabaseError.
    TParam& ParamByName(const std::string& name);
    TParam* FindParam(const std::string& name);
    // Makes the list hold exactly these names, in this order, keeping the values of names
    // that were there before.
    void Rebuild(const std::vector<std::string>& names);

private:
    std::vector<std::unique_ptr<TParam>> items_;
};
