// A dynamically typed value: empty, a string (shared), a 64-bit integer, a double, or one of
// two three-byte values that are only stored and copied. CSV records, XML attributes and
// report rows hold their values in it.
#pragma once

#include <array>
#include <cstdint>

#include "vok/STRING.h"

namespace vok {

class DynamicVar {
public:
    enum Type : std::int32_t {
        TYPE_EMPTY = 0,
        TYPE_STRING = 1,
        TYPE_INTEGER = 2,
        TYPE_DOUBLE = 3,
        TYPE_BYTES3_A = 4,
        TYPE_BYTES3_B = 5,
    };
    using Bytes3 = std::array<unsigned char, 3>;

    DynamicVar() noexcept {}
    explicit DynamicVar(const STRING& value) noexcept { setString(value); }
    explicit DynamicVar(const char* value) noexcept { setString(STRING(value)); }
    explicit DynamicVar(std::int64_t value) noexcept { setInteger(value); }
    explicit DynamicVar(int value) noexcept { setInteger(value); }
    explicit DynamicVar(double value) noexcept { setDouble(value); }
    DynamicVar(const DynamicVar& other) noexcept;
    DynamicVar(DynamicVar&& other) noexcept;
    DynamicVar& operator=(const DynamicVar& other) noexcept;
    DynamicVar& operator=(DynamicVar&& other) noexcept;
    ~DynamicVar() { clear(); }

    Type getType() const noexcept { return type; }
    bool isEmpty() const noexcept { return type == TYPE_EMPTY; }

    // Releases a held string; the type becomes empty.
    void clear() noexcept;

    // Each setter clears the old value first.
    void setString(const STRING& value) noexcept;
    void setString(STRING&& value) noexcept;
    // Makes this value the string `text` and hands the string held before back in `text`
    // (empty when this held no string), so a reader can fill that storage again.
    void swapString(STRING& text) noexcept {
        if (type == TYPE_STRING)
            value.string.swap(text);
        else
            setString(std::move(text));  // leaves text empty
    }
    void setInteger(std::int64_t value) noexcept;
    void setDouble(double value) noexcept;
    // type is TYPE_BYTES3_A or TYPE_BYTES3_B; InvalidConversionError for any other.
    void setBytes3(Type type, const Bytes3& value);

    // The stored value as it is; InvalidConversionError when the value has another type.
    const STRING& getString() const;
    std::int64_t getInteger() const;
    double getDouble() const;
    Bytes3 getBytes3() const;

    // Conversions by type (empty: "" / 0; string: parsed as decimal; integer; double);
    // InvalidConversionError for the three-byte types.
    STRING toString() const;
    int toInt() const;
    double toDouble() const;

private:
    void copyFrom(const DynamicVar& other) noexcept;
    void requireType(Type wanted) const;

    Type type = TYPE_EMPTY;
    union Value {
        Value() noexcept : integer(0) {}
        ~Value() {}
        STRING string;
        std::int64_t integer;
        double real;
        Bytes3 bytes;
    } value;
};

}  // namespace vok
