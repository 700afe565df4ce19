#include "platform/db/PackedValues.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// Each value's kind and size in its first byte: an integer in as few bytes as hold it, a short
// text with a one-byte length, a date-time whose parts fit in 7 bytes.
enum Tag : unsigned char { tagNull, tagInt8, tagInt16, tagInt32, tagInt64, tagReal, tagShortText, tagText,
                           tagShortTime, tagTime };
constexpr std::size_t shortTimeSize = 2 + 5, timeSize = 7 * 4;
// The bytes after the tag of a value of fixed size, by tag.
constexpr std::size_t fixedSize[] = {0, 1, 2, 4, 8, 8, 0, 0, shortTimeSize, timeSize};

// A date-time whose parts fit: the year in 16 bits, then month (4), day (5), hour (5), minute
// and second (6 each) and millisecond (10) in 36.
bool shortTime(const Timestamp& t) {
    auto fits = [](int v, int bits) { return v >= 0 && v < (1 << bits); };
    return t.year >= std::numeric_limits<std::int16_t>::min() && t.year <= std::numeric_limits<std::int16_t>::max() &&
           fits(t.month, 4) && fits(t.day, 5) && fits(t.hour, 5) && fits(t.minute, 6) && fits(t.second, 6) &&
           fits(t.millisecond, 10);
}

template <class T>
void put(unsigned char*& p, T value) {
    std::memcpy(p, &value, sizeof value);
    p += sizeof value;
}

template <class T>
T get(const unsigned char*& p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

// Moves past one value.
void skip(const unsigned char*& p) {
    const unsigned char tag = *p++;
    if (tag == tagShortText)
        p += 1 + *p;
    else if (tag == tagText)
        p += get<std::uint32_t>(p);
    else if (tag < std::size(fixedSize))
        p += fixedSize[tag];
}

// Reads one value and moves past it.
FieldValue read(const unsigned char*& p) {
    switch (*p++) {
        case tagInt8:
            return FieldValue(static_cast<long long>(get<std::int8_t>(p)));
        case tagInt16:
            return FieldValue(static_cast<long long>(get<std::int16_t>(p)));
        case tagInt32:
            return FieldValue(static_cast<long long>(get<std::int32_t>(p)));
        case tagInt64:
            return FieldValue(static_cast<long long>(get<std::int64_t>(p)));
        case tagReal:
            return FieldValue(get<double>(p));
        case tagShortText:
        case tagText: {
            const std::size_t length = p[-1] == tagShortText ? get<std::uint8_t>(p) : get<std::uint32_t>(p);
            const char* text = reinterpret_cast<const char*>(p);
            p += length;
            return FieldValue(std::string(text, length));
        }
        case tagShortTime: {
            Timestamp t;
            t.year = get<std::int16_t>(p);
            std::uint64_t parts = 0;
            for (int i = 4; i >= 0; --i) parts = parts << 8 | p[i];
            p += 5;
            for (auto [part, bits] : {std::pair{&t.millisecond, 10}, {&t.second, 6}, {&t.minute, 6}, {&t.hour, 5},
                                      {&t.day, 5}, {&t.month, 4}}) {
                *part = static_cast<int>(parts & ((1u << bits) - 1));
                parts >>= bits;
            }
            return FieldValue(t);
        }
        case tagTime: {
            Timestamp t;
            for (int* part : {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second, &t.millisecond})
                *part = get<int>(p);
            return FieldValue(t);
        }
        default:
            return FieldValue();
    }
}

}  // namespace

namespace packed {

void Writer::begin(std::size_t count) {
    if (count > std::numeric_limits<std::uint16_t>::max()) throw std::length_error("too many values in a record");
    size_ = 0;
    unsigned char* p = room(2);
    put(p, static_cast<std::uint16_t>(count));
}

unsigned char* Writer::room(std::size_t bytes) {
    if (size_ + bytes > bytes_.size()) bytes_.resize(std::max(2 * bytes_.size(), size_ + bytes));
    unsigned char* p = bytes_.data() + size_;
    size_ += bytes;
    return p;
}

void Writer::null() { *room(1) = tagNull; }

void Writer::integer(std::int64_t value) {
    auto as = [&](auto narrow, Tag tag) {
        unsigned char* p = room(1 + sizeof narrow);
        *p++ = tag;
        put(p, narrow);
    };
    if (value == static_cast<std::int8_t>(value))
        as(static_cast<std::int8_t>(value), tagInt8);
    else if (value == static_cast<std::int16_t>(value))
        as(static_cast<std::int16_t>(value), tagInt16);
    else if (value == static_cast<std::int32_t>(value))
        as(static_cast<std::int32_t>(value), tagInt32);
    else
        as(value, tagInt64);
}

void Writer::real(double value) {
    unsigned char* p = room(1 + 8);
    *p++ = tagReal;
    put(p, value);
}

void Writer::text(std::string_view value) {
    const bool small = value.size() <= std::numeric_limits<std::uint8_t>::max();
    unsigned char* p = room(1 + (small ? 1 : 4) + value.size());
    *p++ = small ? tagShortText : tagText;
    if (small)
        put(p, static_cast<std::uint8_t>(value.size()));
    else
        put(p, static_cast<std::uint32_t>(value.size()));
    std::memcpy(p, value.data(), value.size());
}

void Writer::timestamp(const Timestamp& t) {
    if (!shortTime(t)) {
        unsigned char* p = room(1 + timeSize);
        *p++ = tagTime;
        for (int part : {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}) put(p, part);
        return;
    }
    unsigned char* p = room(1 + shortTimeSize);
    *p++ = tagShortTime;
    put(p, static_cast<std::int16_t>(t.year));
    std::uint64_t parts = 0;
    for (auto [part, bits] : {std::pair{t.month, 4}, {t.day, 5}, {t.hour, 5}, {t.minute, 6}, {t.second, 6},
                              {t.millisecond, 10}})
        parts = parts << bits | static_cast<std::uint64_t>(part);
    for (int i = 0; i < 5; ++i, parts >>= 8) *p++ = static_cast<unsigned char>(parts);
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

FieldValue at(const unsigned char* record, std::size_t column) { return Reader().at(record, column); }

FieldValue Reader::at(const unsigned char* record, std::size_t column) {
    if (record != record_ || column < column_) {
        record_ = value_ = record;
        column_ = 0;
        count_ = get<std::uint16_t>(value_);
    }
    if (column >= count_) return {};
    for (; column_ < column; ++column_) skip(value_);
    const unsigned char* p = value_;
    return read(p);
}

std::vector<FieldValue> unpack(const unsigned char* record) {
    std::vector<FieldValue> values(get<std::uint16_t>(record));
    for (FieldValue& v : values) v = read(record);
    return values;
}

std::size_t length(const unsigned char* record) {
    const unsigned char* p = record;
    for (auto n = get<std::uint16_t>(p); n > 0; --n) skip(p);
    return static_cast<std::size_t>(p - record);
}

}  // namespace packed
