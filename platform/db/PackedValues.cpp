/*
 * The Writer reuses one growing buffer and resets size_ for each record. Stored, unpack and length
 * walk the 16-bit count and then each tag to read or measure a record.
 */
#include "platform/db/PackedValues.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace packed {

using namespace format;

void Writer::begin(std::size_t count) {
    // The count is stored in 16 bits, so a record holds at most 65535 values.
    if (count > std::numeric_limits<std::uint16_t>::max()) throw std::length_error("too many values in a record");
    size_ = 0;
    unsigned char* p = room(2);
    put(p, static_cast<std::uint16_t>(count));
}

// Doubling keeps repeated appends cheap; the max covers a request larger than the doubled buffer.
void Writer::grow(std::size_t bytes) { bytes_.resize(std::max(2 * bytes_.size(), size_ + bytes)); }

void Writer::longTimestamp(const Timestamp& t) {
    unsigned char* p = room(1 + timeSize);
    *p++ = tagTime;
    // Each of the seven parts becomes a full int, for values whose parts the short form's bits
    // cannot hold.
    for (int part : {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}) put(p, part);
}

void Writer::value(const FieldValue& v) {
    if (const std::int64_t* i = v.integer())
        integer(*i);
    else if (const double* d = v.real())
        real(*d);
    else if (const std::string* s = v.text())
        text(*s);
    else if (const Timestamp* t = v.timestamp())
        timestamp(*t);
    else
        null();
}

void Writer::values(const std::vector<FieldValue>& values) {
    begin(values.size());
    for (const FieldValue& v : values) value(v);
}

void Writer::record(const unsigned char* packed) {
    size_ = 0;
    const std::size_t bytes = length(packed);
    std::memcpy(room(bytes), packed, bytes);
}

FieldValue Stored::value() const {
    if (const auto i = integer()) return FieldValue(static_cast<long long>(*i));
    if (const auto d = real()) return FieldValue(*d);
    if (const auto s = text()) return FieldValue(std::string(*s));
    if (Timestamp t; timestamp(t)) return FieldValue(t);
    return FieldValue();
}

FieldValue at(const unsigned char* record, std::size_t column) { return Reader().at(record, column); }

std::vector<FieldValue> unpack(const unsigned char* record) {
    // The count sizes the vector, and get moves record past the count to the first tag.
    std::vector<FieldValue> values(get<std::uint16_t>(record));
    for (FieldValue& v : values) {
        v = Stored(record).value();
        skip(record);
    }
    return values;
}

// For example, a record holding only the integer 5 is 2 count bytes, a tag and 1 byte: 4 bytes.
std::size_t length(const unsigned char* record) {
    const unsigned char* p = record;
    for (auto n = get<std::uint16_t>(p); n > 0; --n) skip(p);
    return static_cast<std::size_t>(p - record);
}

}  // namespace packed
