#pragma once
// A record's values packed into one run of bytes: the count of values, then per value a tag byte
// that tells its kind and size and its bytes (an integer in 1 to 8, a date-time mostly in 7, a
// text's length in 1 byte mostly, then the text). A record read for a list takes about a quarter
// of the room its values take one by one. What runs for every value of every row read (packing
// it, finding and reading it) is written here, so that the callers compile it in place.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/db/FieldValue.h"
#include "platform/db/PackedFormat.h"

namespace packed {

// Packs one record, value by value, into bytes of its own that the next record reuses.
class Writer {
public:
    // Starts a record of that many values, which follow.
    void begin(std::size_t count);
    void null() { *room(1) = format::tagNull; }
    void integer(std::int64_t value) {
        using namespace format;
        if (value == static_cast<std::int8_t>(value))
            as(static_cast<std::int8_t>(value), tagInt8);
        else if (value == static_cast<std::int16_t>(value))
            as(static_cast<std::int16_t>(value), tagInt16);
        else if (value == static_cast<std::int32_t>(value))
            as(static_cast<std::int32_t>(value), tagInt32);
        else
            as(value, tagInt64);
    }
    void real(double value) { as(value, format::tagReal); }
    void text(std::string_view value) {
        using namespace format;
        const bool small = value.size() <= std::numeric_limits<std::uint8_t>::max();
        unsigned char* p = room(1 + (small ? 1 : 4) + value.size());
        *p++ = small ? tagShortText : tagText;
        if (small)
            put(p, static_cast<std::uint8_t>(value.size()));
        else
            put(p, static_cast<std::uint32_t>(value.size()));
        std::memcpy(p, value.data(), value.size());
    }
    void timestamp(const Timestamp& t) {
        using namespace format;
        // Each part fits its bits, read as unsigned so that a negative part does not.
        auto over = [](int part, int bits) { return static_cast<unsigned>(part) >> bits; };
        if (t.year != static_cast<std::int16_t>(t.year) ||
            (over(t.month, 4) | over(t.day, 5) | over(t.hour, 5) | over(t.minute, 6) | over(t.second, 6) |
             over(t.millisecond, 10)) != 0)
            return longTimestamp(t);
        unsigned char* p = room(1 + shortTimeSize);
        *p++ = tagShortTime;
        put(p, static_cast<std::int16_t>(t.year));
        auto part = [](int value, int shift) { return static_cast<std::uint64_t>(value) << shift; };
        const std::uint64_t parts = part(t.month, 32) | part(t.day, 27) | part(t.hour, 22) | part(t.minute, 16) |
                                    part(t.second, 10) | part(t.millisecond, 0);
        put(p, static_cast<std::uint32_t>(parts));
        put(p, static_cast<std::uint8_t>(parts >> 32));
    }
    void value(const FieldValue& value);
    // A whole record: begin() and each value.
    void values(const std::vector<FieldValue>& values);
    // A whole record packed already.
    void record(const unsigned char* packed);

    const unsigned char* data() const { return bytes_.data(); }
    std::size_t size() const { return size_; }

private:
    unsigned char* room(std::size_t bytes) {
        if (size_ + bytes > bytes_.size()) grow(bytes);
        unsigned char* p = bytes_.data() + size_;
        size_ += bytes;
        return p;
    }
    void grow(std::size_t bytes);
    void longTimestamp(const Timestamp& t);
    template <class T>
    void as(T value, format::Tag tag) {
        unsigned char* p = room(1 + sizeof value);
        *p++ = tag;
        format::put(p, value);
    }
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

// One value where it lies in a packed record, read as the kind it is without making a value of
// its own: each getter gives nothing (false) for a value of another kind and for null.
class Stored {
public:
    explicit Stored(const unsigned char* at) : at_(at) {}
    // A null, as a record holds past its last column.
    static Stored none() { return Stored(&format::kNull); }

    std::optional<std::int64_t> integer() const {
        using namespace format;
        const unsigned char* p = at_ + 1;
        switch (*at_) {
            case tagInt8:
                return get<std::int8_t>(p);
            case tagInt16:
                return get<std::int16_t>(p);
            case tagInt32:
                return get<std::int32_t>(p);
            case tagInt64:
                return get<std::int64_t>(p);
            default:
                return std::nullopt;
        }
    }
    std::optional<double> real() const {
        const unsigned char* p = at_ + 1;
        if (*at_ == format::tagReal) return format::get<double>(p);
        return std::nullopt;
    }
    std::optional<std::string_view> text() const {
        using namespace format;
        const unsigned char* p = at_ + 1;
        if (*at_ != tagShortText && *at_ != tagText) return std::nullopt;
        const std::size_t length = *at_ == tagShortText ? get<std::uint8_t>(p) : get<std::uint32_t>(p);
        return std::string_view(reinterpret_cast<const char*>(p), length);
    }
    // A date-time is written into t where it is wanted (a date-time made here and copied on
    // would cost more than reading it).
    bool timestamp(Timestamp& t) const {
        using namespace format;
        const unsigned char* p = at_ + 1;
        if (*at_ == tagShortTime) {
            t.year = get<std::int16_t>(p);
            const std::uint64_t parts = get<std::uint32_t>(p) | std::uint64_t{get<std::uint8_t>(p)} << 32;
            auto part = [&](int shift, int bits) { return static_cast<int>(parts >> shift & ((1u << bits) - 1)); };
            t.month = part(32, 4);
            t.day = part(27, 5);
            t.hour = part(22, 5);
            t.minute = part(16, 6);
            t.second = part(10, 6);
            t.millisecond = part(0, 10);
            return true;
        }
        if (*at_ != tagTime) return false;
        for (int* part : {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second, &t.millisecond})
            *part = get<int>(p);
        return true;
    }
    FieldValue value() const;

private:
    const unsigned char* at_;  // the value's tag
};

// The value of one column of a packed record; null past the last.
FieldValue at(const unsigned char* record, std::size_t column);

// Reads the values of records where it read last: the columns of a record read one after the
// other are found without a search from the record's start each time.
class Reader {
public:
    // The value of one column of the record; null past the last.
    FieldValue at(const unsigned char* record, std::size_t column) { return find(record, column).value(); }
    Stored find(const unsigned char* record, std::size_t column) {
        if (record != record_ || column < column_) {
            record_ = value_ = record;
            column_ = 0;
            count_ = format::get<std::uint16_t>(value_);
        }
        if (column >= count_) return Stored::none();
        const unsigned char* at = value_;
        for (std::size_t skipped = column_; skipped < column; ++skipped) format::skip(at);
        value_ = at;
        column_ = column;
        return Stored(at);
    }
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
