#pragma once
// A record's values packed into one run of bytes: the count of values, then per value a tag byte
// that tells its kind and size and its bytes (an integer in 1 to 8, a date-time mostly in 7, a
// text's length in 1 byte mostly, then the text). A record read for a list takes about a quarter
// of the room its values take one by one.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/db/FieldValue.h"

namespace packed {

// Packs one record, value by value, into bytes of its own that the next record reuses.
class Writer {
public:
    // Starts a record of that many values, which follow.
    void begin(std::size_t count);
    void null();
    void integer(std::int64_t value);
    void real(double value);
    void text(std::string_view value);
    void timestamp(const Timestamp& value);
    void value(const FieldValue& value);
    // A whole record: begin() and each value.
    void values(const std::vector<FieldValue>& values);
    // A whole record packed already.
    void record(const unsigned char* packed);

    const unsigned char* data() const { return bytes_.data(); }
    std::size_t size() const { return size_; }

private:
    unsigned char* room(std::size_t bytes);
    std::vector<unsigned char> bytes_;
    std::size_t size_ = 0;
};

// One value taken through the calls a Writer takes: a reader that packs values can give one
// value as well.
struct OneValue {
    FieldValue value;
    void null() { value = FieldValue(); }
    void integer(std::int64_t v) { value = FieldValue(static_cast<long long>(v)); }
    void real(double v) { value = FieldValue(v); }
    void text(std::string_view v) { value = FieldValue(std::string(v)); }
    void timestamp(const Timestamp& v) { value = FieldValue(v); }
};

// The value of one column of a packed record; null past the last.
FieldValue at(const unsigned char* record, std::size_t column);

// Reads the values of records where it read last: the columns of a record read one after the
// other are found without a search from the record's start each time.
class Reader {
public:
    // The value of one column of the record; null past the last.
    FieldValue at(const unsigned char* record, std::size_t column);
    // Forgets the record read last: its bytes may go, and others come to the same place.
    void forget() { record_ = nullptr; }

private:
    const unsigned char* record_ = nullptr;
    const unsigned char* value_ = nullptr;  // where the value of column_ begins
    std::size_t column_ = 0, count_ = 0;
};
std::vector<FieldValue> unpack(const unsigned char* record);
// The bytes a packed record takes.
std::size_t length(const unsigned char* record);

}  // namespace packed
