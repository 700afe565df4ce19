#include "platform/db/PackedValues.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

enum Tag : unsigned char { tagNull, tagInteger, tagReal, tagText, tagShortTime, tagTime };
constexpr std::size_t shortTimeSize = 2 + 5 + 2;

// A date-time whose parts fit: year in 16 bits, the others in 8, the milliseconds in 16.
bool shortTime(const Timestamp& t) {
    auto fits8 = [](int v) { return v >= 0 && v <= 255; };
    return t.year >= std::numeric_limits<std::int16_t>::min() && t.year <= std::numeric_limits<std::int16_t>::max() &&
           fits8(t.month) && fits8(t.day) && fits8(t.hour) && fits8(t.minute) && fits8(t.second) &&
           t.millisecond >= 0 && t.millisecond <= 65535;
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

// Reads one value and moves past it; skip: only move.
FieldValue read(const unsigned char*& p, bool skip = false) {
    switch (*p++) {
        case tagInteger:
            return skip ? (p += 8, FieldValue()) : FieldValue(static_cast<long long>(get<std::int64_t>(p)));
        case tagReal:
            return skip ? (p += 8, FieldValue()) : FieldValue(get<double>(p));
        case tagText: {
            const auto length = get<std::uint32_t>(p);
            const char* text = reinterpret_cast<const char*>(p);
            p += length;
            return skip ? FieldValue() : FieldValue(std::string(text, length));
        }
        case tagShortTime: {
            if (skip) return p += shortTimeSize, FieldValue();
            Timestamp t;
            t.year = get<std::int16_t>(p);
            for (int* part : {&t.month, &t.day, &t.hour, &t.minute, &t.second}) *part = *p++;
            t.millisecond = get<std::uint16_t>(p);
            return FieldValue(t);
        }
        case tagTime: {
            if (skip) return p += 7 * 4, FieldValue();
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
    size_ = 0;
    unsigned char* p = room(4);
    put(p, static_cast<std::uint32_t>(count));
}

unsigned char* Writer::room(std::size_t bytes) {
    if (size_ + bytes > bytes_.size()) bytes_.resize(std::max(2 * bytes_.size(), size_ + bytes));
    unsigned char* p = bytes_.data() + size_;
    size_ += bytes;
    return p;
}

void Writer::null() { *room(1) = tagNull; }

void Writer::integer(std::int64_t value) {
    unsigned char* p = room(1 + 8);
    *p++ = tagInteger;
    put(p, value);
}

void Writer::real(double value) {
    unsigned char* p = room(1 + 8);
    *p++ = tagReal;
    put(p, value);
}

void Writer::text(std::string_view value) {
    unsigned char* p = room(1 + 4 + value.size());
    *p++ = tagText;
    put(p, static_cast<std::uint32_t>(value.size()));
    std::memcpy(p, value.data(), value.size());
}

void Writer::timestamp(const Timestamp& t) {
    if (!shortTime(t)) {
        unsigned char* p = room(1 + 7 * 4);
        *p++ = tagTime;
        for (int part : {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}) put(p, part);
        return;
    }
    unsigned char* p = room(1 + shortTimeSize);
    *p++ = tagShortTime;
    put(p, static_cast<std::int16_t>(t.year));
    for (int part : {t.month, t.day, t.hour, t.minute, t.second}) *p++ = static_cast<unsigned char>(part);
    put(p, static_cast<std::uint16_t>(t.millisecond));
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

FieldValue at(const unsigned char* record, std::size_t column) {
    if (column >= get<std::uint32_t>(record)) return {};
    for (std::size_t i = 0; i < column; ++i) read(record, true);
    return read(record);
}

std::vector<FieldValue> unpack(const unsigned char* record) {
    std::vector<FieldValue> values(get<std::uint32_t>(record));
    for (FieldValue& v : values) v = read(record);
    return values;
}

std::size_t length(const unsigned char* record) {
    const unsigned char* p = record;
    for (auto n = get<std::uint32_t>(p); n > 0; --n) read(p, true);
    return static_cast<std::size_t>(p - record);
}

}  // namespace packed
