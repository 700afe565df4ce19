/*
 * Checks how DynamicVar turns each held type into a string, an int or a double, and which values
 * raise instead. Each test walks a table of rows and compares every result under SCOPED_TRACE, so
 * a failure names its row. The error rows go to expectLibraryErrors, each as a name, the call, the
 * expected exception type and the expected message. bytes3 supplies values of the two byte types,
 * which every conversion tried here refuses.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <typeinfo>

#include "expectLibraryError.h"
#include "vok/DynamicVar.h"
#include "vok/exceptions.h"

namespace {

using vok::DynamicVar;
using vok::STRING;

// Builds a value holding the bytes 1, 2, 3 under the given byte tag, so one helper serves both
// byte types.
DynamicVar bytes3(DynamicVar::Type type) {
    DynamicVar v;
    v.setBytes3(type, {1, 2, 3});
    return v;
}

// The rows fix the formatting rules. An empty value gives an empty string, and integers print with
// no grouping. Doubles print in their shortest form with no trailing zeros, so 2.0 gives "2" and
// 8.1 gives "8.1" rather than a long binary expansion.
TEST(DynamicVarConversionTest, ToStringByType) {
    const struct {
        DynamicVar value;
        const char* expected;
    } cases[] = {
        {DynamicVar(), ""},
        {DynamicVar("abc"), "abc"},
        {DynamicVar(""), ""},
        {DynamicVar(42), "42"},
        {DynamicVar(-42), "-42"},
        {DynamicVar(1234567), "1234567"},  // no separator
        {DynamicVar(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {DynamicVar(2.5), "2.5"},
        {DynamicVar(2.0), "2"},
        {DynamicVar(-0.125), "-0.125"},
        {DynamicVar(8.1), "8.1"},
        {DynamicVar(1234.5), "1234.5"},
    };
    for (const auto& c : cases) {
        // Labels each failure with the expected text, because the loop does not print the row
        // index.
        SCOPED_TRACE(c.expected);
        EXPECT_STREQ(c.value.toString().c_str(), c.expected);
    }
}

TEST(DynamicVarConversionTest, ToStringSharesAHeldString) {
    const STRING text("shared");
    const DynamicVar v(text);
    // Equal buffer pointers show that toString returns the held string's own buffer rather than
    // formatting a new one.
    EXPECT_EQ(v.toString().getBuffer(), text.getBuffer());
    STRING assigned;
    // assignDynamicVar converts a non-string value by the same rules as toString, so 0.75 arrives
    // as "0.75".
    assigned.assignDynamicVar(DynamicVar(0.75));
    EXPECT_STREQ(assigned.c_str(), "0.75");
}

// Strings are parsed, and both an empty value and an empty string give 0. 0xFFFFFFFF keeps its low
// 32 bits, all ones, which as an int is -1. 2147483647.9 and -2147483648.9 truncate to exactly
// INT_MAX and INT_MIN, the last doubles still in range.
TEST(DynamicVarConversionTest, ToIntByType) {
    const struct {
        DynamicVar value;
        int expected;
    } cases[] = {
        {DynamicVar(), 0},
        {DynamicVar(""), 0},
        {DynamicVar("42"), 42},
        {DynamicVar("-2147483648"), std::numeric_limits<int>::min()},
        {DynamicVar(7), 7},
        {DynamicVar(-1), -1},
        // A 64-bit integer gives its low 32 bits.
        {DynamicVar((std::int64_t{1} << 32) + 5), 5},
        {DynamicVar(std::int64_t{0xFFFFFFFF}), -1},
        // A double is truncated toward zero.
        {DynamicVar(2.9), 2},
        {DynamicVar(-2.9), -2},
        {DynamicVar(2147483647.9), std::numeric_limits<int>::max()},
        {DynamicVar(-2147483648.9), std::numeric_limits<int>::min()},
    };
    for (const auto& c : cases) {
        // The value's own string form serves as the trace label, which works because no row holds
        // a byte value.
        SCOPED_TRACE(c.value.toString().c_str());
        EXPECT_EQ(c.value.toInt(), c.expected);
    }
}

// A comma is accepted as the decimal separator, so "1,5" gives 1.5, and exponents are read. 2 to
// the 53rd converts exactly, which is why an exact EXPECT_EQ is safe here.
TEST(DynamicVarConversionTest, ToDoubleByType) {
    const struct {
        DynamicVar value;
        double expected;
    } cases[] = {
        {DynamicVar(), 0.0},      {DynamicVar(""), 0.0},
        {DynamicVar("1,5"), 1.5}, {DynamicVar("-2.5E2"), -250.0},
        {DynamicVar(7), 7.0},     {DynamicVar(std::int64_t{1} << 53), 9007199254740992.0},
        {DynamicVar(0.1), 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().c_str());
        EXPECT_EQ(c.value.toDouble(), c.expected);
    }
}

// Byte values refuse each conversion tried. Text that is not a whole decimal number, hex included,
// raises BadNumericFormatError with the text in the message. 2147483648, one above INT_MAX, raises
// IntegerOverflowError. Doubles out of int range, and NaN, raise InvalidConversionError, and an
// infinite double raises InvalidResultError when turned into a string.
TEST(DynamicVarConversionTest, ValuesThatCannotBeConvertedRaise) {
    const DynamicVar threeBytesA = bytes3(DynamicVar::TYPE_BYTES3_A);
    const DynamicVar threeBytesB = bytes3(DynamicVar::TYPE_BYTES3_B);
    const LibraryErrorCase cases[] = {
        {"bytes A to string", [&] { threeBytesA.toString(); }, typeid(vok::InvalidConversionError),
         "Invalid Conversion"},
        {"bytes B to string", [&] { threeBytesB.toString(); }, typeid(vok::InvalidConversionError),
         "Invalid Conversion"},
        {"bytes A to int", [&] { threeBytesA.toInt(); }, typeid(vok::InvalidConversionError), "Invalid Conversion"},
        {"bytes B to double", [&] { threeBytesB.toDouble(); }, typeid(vok::InvalidConversionError),
         "Invalid Conversion"},
        {"text to int", [] { DynamicVar("12x").toInt(); }, typeid(vok::BadNumericFormatError),
         "Bad Numeric Format: 12x"},
        {"hex text to int", [] { DynamicVar("ff").toInt(); }, typeid(vok::BadNumericFormatError),
         "Bad Numeric Format: ff"},
        {"large text to int", [] { DynamicVar("2147483648").toInt(); }, typeid(vok::IntegerOverflowError),
         "Integer Overflow: 2147483648"},
        {"text to double", [] { DynamicVar("1.5x").toDouble(); }, typeid(vok::BadNumericFormatError),
         "Bad Numeric Format: 1.5x"},
        // Doubles no int holds are refused rather than converted with undefined behaviour.
        {"3e9 to int", [] { DynamicVar(3e9).toInt(); }, typeid(vok::InvalidConversionError), "Invalid Conversion"},
        {"-3e9 to int", [] { DynamicVar(-3e9).toInt(); }, typeid(vok::InvalidConversionError), "Invalid Conversion"},
        {"NaN to int", [] { DynamicVar(std::numeric_limits<double>::quiet_NaN()).toInt(); },
         typeid(vok::InvalidConversionError), "Invalid Conversion"},
        {"infinity to string", [] { DynamicVar(std::numeric_limits<double>::infinity()).toString(); },
         typeid(vok::InvalidResultError), "Invalid Result"},
    };
    expectLibraryErrors(cases);
}

}  // namespace
