/*
 * Tests the readers that turn text into int, unsigned and double. textToInt and textToUnsigned
 * take a radix from 2 to 36 and accept only digits after an optional sign, where unsigned takes
 * only '+'. textToDouble reads decimal text with a point or comma and an optional exponent;
 * textToValue<T> has to agree with these readers, and checkedTextToValue<T> reads decimal only and
 * names null and empty text. Each refusal is checked for its exception type and its full message,
 * which quotes the text, or only the exponent when the exponent is at fault. The last test repeats
 * reads under the GermanNumericLocale fixture.
 */
#include "vok/textToNumber.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>
#include <typeinfo>

#include "GermanNumericLocale.h"
#include "expectLibraryError.h"
#include "vok/exceptions.h"

namespace {

using vok::textToDouble;
using vok::textToInt;
using vok::textToUnsigned;

// One successful read: the text and radix go to both textToInt and textToValue<int>, which must
// give the same value.
struct IntCase {
    const char* text;
    int radix;
    int expected;
};

// Empty text and a lone sign read as 0. Letters count as digits in either case, so 'zz' in radix
// 36 is 35 * 36 + 35 = 1295. INT_MIN reads although its magnitude, 2147483648, is one more than
// INT_MAX.
TEST(TextToIntTest, ReadsSignsDigitsAndLettersInEveryRadix) {
    const IntCase cases[] = {
        {"0", 10, 0},
        {"42", 10, 42},
        {"+42", 10, 42},
        {"-42", 10, -42},
        {"-0", 10, 0},
        {"", 10, 0},
        {"+", 10, 0},
        {"-", 10, 0},
        {"ff", 16, 255},
        {"FF", 16, 255},
        {"fF", 16, 255},
        {"101", 2, 5},
        {"777", 8, 511},
        {"zz", 36, 35 * 36 + 35},
        {"Zz", 36, 35 * 36 + 35},
        {"2147483647", 10, INT_MAX},
        {"-2147483648", 10, INT_MIN},
        {"7fffffff", 16, INT_MAX},
        {"-80000000", 16, INT_MIN},
        {"00000000000000000000042", 10, 42},  // leading zeros never overflow
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix));
        EXPECT_EQ(textToInt(c.text, c.radix), c.expected);
        EXPECT_EQ(vok::textToValue<int>(c.text, c.radix), c.expected);
    }
}

// The expected exception type and full message for one refused text.
struct ErrorCase {
    const char* text;
    int radix;
    const std::type_info& type;
    const char* message;
};

// Malformed text includes a digit too large for the radix ('2' in radix 2, 'g' in radix 16),
// blanks, a '0x' prefix, a second or trailing sign and a point. For ' 1' and '1 ' the message
// shows the text without the blank. Too large a value raises IntegerOverflowError, too small a
// value IntegerUnderflowError: 4294967301 is 2^32 + 5 and 18446744073709551621 is 2^64 + 5.
TEST(TextToIntTest, ReportsMalformedAndOutOfRangeTextWithTheWholeText) {
    const ErrorCase cases[] = {
        {"12", 2, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 12"},
        {" 1", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 1"},
        {"1 ", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 1"},
        {"12x", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 12x"},
        {"0x1f", 16, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 0x1f"},
        {"--1", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: --1"},
        {"1-", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 1-"},
        {"1.5", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 1.5"},
        {"g", 16, typeid(vok::BadNumericFormatError), "Bad Numeric Format: g"},
        // Accented letters are no digits, although the case table maps them.
        {"\xE9", 36, typeid(vok::BadNumericFormatError), "Bad Numeric Format: \xE9"},
        {"2147483648", 10, typeid(vok::IntegerOverflowError), "Integer Overflow: 2147483648"},
        {"+2147483648", 10, typeid(vok::IntegerOverflowError), "Integer Overflow: +2147483648"},
        {"-2147483649", 10, typeid(vok::IntegerUnderflowError), "Integer Underflow: -2147483649"},
        {"4294967296", 10, typeid(vok::IntegerOverflowError), "Integer Overflow: 4294967296"},
        {"80000000", 16, typeid(vok::IntegerOverflowError), "Integer Overflow: 80000000"},
        // These wrap to small values in 32 and 64 bits: the check comes before each digit.
        {"4294967301", 10, typeid(vok::IntegerOverflowError), "Integer Overflow: 4294967301"},
        {"18446744073709551621", 10, typeid(vok::IntegerOverflowError), "Integer Overflow: 18446744073709551621"},
        {"99999999999999999999", 10, typeid(vok::IntegerOverflowError), "Integer Overflow: 99999999999999999999"},
        {"-18446744073709551621", 10, typeid(vok::IntegerUnderflowError), "Integer Underflow: -18446744073709551621"},
        // A text both too long and malformed is reported as malformed.
        {"99999999999x", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 99999999999x"},
        // Radixes outside 2..36 read nothing.
        {"0", 1, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 0"},
        {"0", 0, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 0"},
        {"1", -10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 1"},
        {"1", 37, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 1"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix));
        expectLibraryError([&] { textToInt(c.text, c.radix); }, c.type, c.message);
    }
}

// A null pointer is refused with the message '(null)' by all three readers instead of being read.
TEST(TextToIntTest, NullTextIsReportedNotRead) {
    expectLibraryError([] { textToInt(nullptr, 10); }, typeid(vok::BadNumericFormatError),
                       "Bad Numeric Format: (null)");
    expectLibraryError([] { textToUnsigned(nullptr, 10); }, typeid(vok::BadNumericFormatError),
                       "Bad Numeric Format: (null)");
    expectLibraryError([] { textToDouble(nullptr); }, typeid(vok::BadNumericFormatError), "Bad Numeric Format: (null)");
}

// The whole unsigned range reads, in decimal, in hex and as 32 binary ones; 2147483648 fits here,
// though it overflows int.
TEST(TextToUnsignedTest, ReadsTheWholeUnsignedRange) {
    const struct {
        const char* text;
        int radix;
        unsigned expected;
    } cases[] = {
        {"", 10, 0u},
        {"0", 10, 0u},
        {"+7", 10, 7u},
        {"4294967295", 10, 4294967295u},
        {"ffffffff", 16, 4294967295u},
        {"11111111111111111111111111111111", 2, 4294967295u},
        {"2147483648", 10, 2147483648u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textToUnsigned(c.text, c.radix), c.expected);
        EXPECT_EQ(vok::textToValue<unsigned>(c.text, c.radix), c.expected);
    }
}

// A minus sign is malformed even on zero or alone, while '+7' above reads. 4294967296 and hex
// 100000000 are both 2^32, one past the range.
TEST(TextToUnsignedTest, RefusesSignsAndValuesBeyondTheRange) {
    const ErrorCase cases[] = {
        {"-1", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: -1"},
        {"-0", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: -0"},
        {"-", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: -"},
        {"4294967296", 10, typeid(vok::IntegerOverflowError), "Integer Overflow: 4294967296"},
        {"100000000", 16, typeid(vok::IntegerOverflowError), "Integer Overflow: 100000000"},
        {"18446744073709551621", 10, typeid(vok::IntegerOverflowError), "Integer Overflow: 18446744073709551621"},
        {"12a", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 12a"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        expectLibraryError([&] { textToUnsigned(c.text, c.radix); }, c.type, c.message);
    }
}

// Point and comma both separate the fraction, digits may be missing on either side of it ('.5',
// '5.'), and empty text reads as 0. 1E-307 lies above DBL_MIN, about 2.2e-308, so it reads; 1E-308
// is refused in the next test.
TEST(TextToDoubleTest, ReadsDecimalTextWithPointOrCommaAndExponent) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"", 0.0},
        {"0", 0.0},
        {"1.5", 1.5},
        {"1,5", 1.5},
        {"+1.5", 1.5},
        {"-1,5", -1.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"0.1", 0.1},
        {"0.3", 0.3},
        {"8.1", 8.1},
        {"123.456", 123.456},
        {"2E3", 2000.0},
        {"2e3", 2000.0},
        {"2E+3", 2000.0},
        {"2,5E-3", 0.0025},
        {"1E", 1.0},  // an empty exponent reads as 0
        {"1E308", 1e308},
        {"1E-307", 1e-307},
        {"1.7976931348623157E308", DBL_MAX},
        {"-1.7976931348623157E308", -DBL_MAX},
        {"123456789012345678", 123456789012345678.0},
        {"3.141592653589793", 3.141592653589793},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Every text here names a double that reads back as exactly that double.
        EXPECT_EQ(textToDouble(c.text), c.expected);
        EXPECT_EQ(vok::textToValue<double>(c.text, 16), c.expected);  // the radix is ignored
    }
}

// 1E309 and 1E-308 are refused for their exponent alone. With a legal exponent, a value past
// DBL_MAX, such as 10E308 = 1e309 or 1.8E308, raises FloatOverflowError, or FloatUnderflowError
// when it is negative.
TEST(TextToDoubleTest, ReportsMalformedTextAndRangeErrors) {
    const ErrorCase cases[] = {
        {"1.5x", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 1.5x"},
        {"1.2.3", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 1.2.3"},
        {"1,5.0", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 1,5.0"},
        {"x", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: x"},
        {"ff", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: ff"},
        {" 1", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 1"},
        {"1E309", 10, typeid(vok::ExponentOverflowError), "Exponent Overflow: 1E309"},
        {"1E-308", 10, typeid(vok::ExponentUnderflowError), "Exponent Underflow: 1E-308"},
        // Errors of the exponent itself carry only the exponent's text.
        {"1E5x", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 5x"},
        {"1E1.5", 10, typeid(vok::BadNumericFormatError), "Bad Numeric Format: 1.5"},
        {"1E99999999999", 10, typeid(vok::IntegerOverflowError), "Integer Overflow: 99999999999"},
        {"10E308", 10, typeid(vok::FloatOverflowError), "Float Overflow: 10E308"},
        {"-10E308", 10, typeid(vok::FloatUnderflowError), "Float Underflow: -10E308"},
        {"1.8E308", 10, typeid(vok::FloatOverflowError), "Float Overflow: 1.8E308"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        expectLibraryError([&] { textToDouble(c.text); }, c.type, c.message);
    }
}

// 400 nines are about 1e400, far past DBL_MAX; the message carries all 400 digits.
TEST(TextToDoubleTest, MoreDigitsThanAnyDoubleHoldsOverflowInsteadOfWrapping) {
    const std::string digits(400, '9');
    expectLibraryError([&] { textToDouble(digits.c_str()); }, typeid(vok::FloatOverflowError),
                       "Float Overflow: " + digits);
}

// Unlike textToInt, which reads empty text as 0, checkedTextToValue refuses it and names it
// '(empty)'.
TEST(CheckedTextToValueTest, MissingAndEmptyTextAreNamedInTheMessage) {
    expectLibraryError([] { vok::checkedTextToValue<int>(nullptr); }, typeid(vok::BadNumericFormatError),
                       "Bad Numeric Format: (null)");
    expectLibraryError([] { vok::checkedTextToValue<unsigned>(""); }, typeid(vok::BadNumericFormatError),
                       "Bad Numeric Format: (empty)");
    expectLibraryError([] { vok::checkedTextToValue<int>("12x"); }, typeid(vok::BadNumericFormatError),
                       "Bad Numeric Format: 12x");
    // Always decimal: "10" is ten, "ff" is no number.
    EXPECT_EQ(vok::checkedTextToValue<unsigned>("10"), 10u);
    EXPECT_EQ(vok::checkedTextToValue<double>("2,5"), 2.5);
    expectLibraryError([] { vok::checkedTextToValue<int>("ff"); }, typeid(vok::BadNumericFormatError),
                       "Bad Numeric Format: ff");
}

// Under the GermanNumericLocale fixture, point and comma still both separate the fraction, and
// '1.234,5', with a point as thousands mark, is still refused.
TEST_F(GermanNumericLocale, ReadingIgnoresTheProcessLocale) {
    EXPECT_EQ(textToDouble("1.5"), 1.5);
    EXPECT_EQ(textToDouble("1,5"), 1.5);
    EXPECT_EQ(textToDouble("-2.5E3"), -2500.0);
    EXPECT_EQ(textToInt("-1234", 10), -1234);
    expectLibraryError([] { textToDouble("1.234,5"); }, typeid(vok::BadNumericFormatError),
                       "Bad Numeric Format: 1.234,5");
}

}  // namespace
