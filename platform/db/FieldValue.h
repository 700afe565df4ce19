#pragma once
// One value of a column or parameter: null, integer, floating point, text (UTF-8) or date-time.
#include <cstdint>
#include <string>
#include <variant>

#include "platform/db/Timestamp.h"

class FieldValue {
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, std::string, Timestamp>;

    FieldValue() = default;
    FieldValue(int v) : v_(std::int64_t{v}) {}
    FieldValue(long v) : v_(std::int64_t{v}) {}
    FieldValue(long long v) : v_(std::int64_t{v}) {}
    FieldValue(double v) : v_(v) {}
    FieldValue(bool v) : v_(std::int64_t{v ? 1 : 0}) {}
    FieldValue(std::string v) : v_(std::move(v)) {}
    FieldValue(const char* v) : v_(std::string(v)) {}
    FieldValue(const Timestamp& v) : v_(v) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&v_); }
    const double* real() const { return std::get_if<double>(&v_); }
    const std::string* text() const { return std::get_if<std::string>(&v_); }
    const Timestamp* timestamp() const { return std::get_if<Timestamp>(&v_); }

    // The value as bound to a statement's parameter in text form (PostgreSQL); null gives "".
    std::string toSqlText() const;

    friend bool operator==(const FieldValue&, const FieldValue&) = default;

private:
    Storage v_;
};
