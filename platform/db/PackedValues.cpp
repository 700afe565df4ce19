#include "platform/db/PackedValues.h"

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

std::size_t sizeOf(const FieldValue& v) {
    if (v.integer() || v.real()) return 1 + 8;
    if (const std::string* s = v.text()) return 1 + 4 + s->size();
    if (const Timestamp* t = v.timestamp()) return shortTime(*t) ? 1 + shortTimeSize : 1 + 7 * 4;
    return 1;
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

void write(unsigned char*& p, const FieldValue& v) {
    if (const std::int64_t* i = v.integer()) {
        *p++ = tagInteger;
        put(p, *i);
    } else if (const double* d = v.real()) {
        *p++ = tagReal;
        put(p, *d);
    } else if (const std::string* s = v.text()) {
        *p++ = tagText;
        put(p, static_cast<std::uint32_t>(s->size()));
        std::memcpy(p, s->data(), s->size());
        p += s->size();
    } else if (const Timestamp* t = v.timestamp()) {
        const bool small = shortTime(*t);
        *p++ = small ? tagShortTime : tagTime;
        if (small) {
            put(p, static_cast<std::int16_t>(t->year));
            for (int part : {t->month, t->day, t->hour, t->minute, t->second}) *p++ = static_cast<unsigned char>(part);
            put(p, static_cast<std::uint16_t>(t->millisecond));
        } else {
            for (int part : {t->year, t->month, t->day, t->hour, t->minute, t->second, t->millisecond}) put(p, part);
        }
    } else {
        *p++ = tagNull;
    }
}

// Reads one value and moves past it; skip: only move.
FieldValue read(const unsigned char*& p, bool skip = false) {
    switch (*p++) {
        case tagInteger: return skip ? (p += 8, FieldValue()) : FieldValue(static_cast<long long>(get<std::int64_t>(p)));
        case tagReal: return skip ? (p += 8, FieldValue()) : FieldValue(get<double>(p));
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
        default: return FieldValue();
    }
}

}  // namespace

PackedValues::PackedValues(const std::vector<FieldValue>& values) {
    std::size_t size = 4;
    for (const FieldValue& v : values) size += sizeOf(v);
    bytes_ = std::make_unique_for_overwrite<unsigned char[]>(size);
    unsigned char* p = bytes_.get();
    put(p, static_cast<std::uint32_t>(values.size()));
    for (const FieldValue& v : values) write(p, v);
}

FieldValue PackedValues::at(std::size_t column) const {
    if (!bytes_) return {};
    const unsigned char* p = bytes_.get();
    if (column >= get<std::uint32_t>(p)) return {};
    for (std::size_t i = 0; i < column; ++i) read(p, true);
    return read(p);
}

std::vector<FieldValue> PackedValues::unpack() const {
    std::vector<FieldValue> values;
    if (!bytes_) return values;
    const unsigned char* p = bytes_.get();
    values.resize(get<std::uint32_t>(p));
    for (FieldValue& v : values) v = read(p);
    return values;
}
