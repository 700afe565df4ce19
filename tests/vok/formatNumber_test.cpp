#include "vok/formatNumber.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <typeinfo>

#include "GermanNumericLocale.h"
#include "bench/printfRounding.h"
#include "expectLibraryError.h"
#include "vok/exceptions.h"
#include "vok/textToNumber.h"

namespace {

using vok::formatFloat;
using vok::formatNumber;

struct IntegerCase {
    std::int64_t value;
    int width;
    char padding;
    char separator;
    const char* expected;
};

TEST(FormatNumberTest, PadsSignsAndGroupsSignedValues) {
    const IntegerCase cases[] = {
        {0, 0, ' ', '\0', "0"},
        {42, 0, ' ', '\0', "42"},
        {-42, 6, ' ', '\0', "   -42"},
        {-42, 6, '0', '\0', "-00042"},
        {-42, 6, '*', '\0', "***-42"},
        {42, 6, '0', '\0', "000042"},
        {-42, 6, '\0', '\0', "-42"},  // NUL pads nothing
        {42, 6, '\0', '\0', "42"},
        {1000, 0, ' ', ',', "1,000"},
        {999, 0, ' ', ',', "999"},
        {100000, 0, ' ', ',', "100,000"},
        {1234567, 0, ' ', '.', "1.234.567"},
        {-1234567, 0, ' ', '.', "-1.234.567"},
        {1234567, 10, ' ', '\0', "   1234567"},
        {-1234567, 12, ' ', '.', "  -1.234.567"},
        {-1234, 8, '0', ',', "-001,234"},
        {123456, 3, ' ', '\0', "123456"},  // a number wider than the width is never cut
        {-42, 3, ' ', '\0', "-42"},
        {-42, 3, '0', '\0', "-42"},
        // Negative widths count as 0; with zero padding the sign's width 0 - 1 stays harmless.
        {42, -1, '*', '\0', "42"},
        {-42, 0, '0', '\0', "-42"},
        {-42, -5, '0', '\0', "-42"},
        {-42, -5, ' ', '\0', "-42"},
        {-42, std::numeric_limits<int>::min(), '0', '\0', "-42"},
        {INT64_MIN, 0, ' ', '\0', "-9223372036854775808"},
        {INT64_MIN, 0, ' ', ',', "-9,223,372,036,854,775,808"},
        {INT64_MAX, 0, ' ', '\0', "9223372036854775807"},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " width " + std::to_string(c.width) + " padding '" + c.padding + "'");
        EXPECT_STREQ(formatNumber(c.value, c.width, c.padding, c.separator).c_str(), c.expected);
    }
}

TEST(FormatNumberTest, EveryIntegerWidthFormatsItsExtremes) {
    EXPECT_STREQ(formatNumber<int>(std::numeric_limits<int>::min()).c_str(), "-2147483648");
    EXPECT_STREQ(formatNumber<int>(std::numeric_limits<int>::max()).c_str(), "2147483647");
    EXPECT_STREQ(formatNumber<short>(-32768).c_str(), "-32768");
    EXPECT_STREQ(formatNumber<signed char>(-128).c_str(), "-128");
    EXPECT_STREQ(formatNumber<unsigned char>(255).c_str(), "255");
    EXPECT_STREQ(formatNumber<unsigned short>(65535).c_str(), "65535");
    EXPECT_STREQ(formatNumber<unsigned>(4294967295u, 0, ' ', '.').c_str(), "4.294.967.295");
    EXPECT_STREQ(formatNumber<std::uint64_t>(UINT64_MAX).c_str(), "18446744073709551615");
    EXPECT_STREQ(formatNumber<unsigned>(7u, 3, '0').c_str(), "007");
}

TEST(FormatNumberTest, ResultIsSevenBitTextUnlessThePaddingIsNot) {
    EXPECT_EQ(formatNumber(1234567, 12, ' ', '.').getCharset(), vok::CHARSET_ASCII);
    // A no-break space as thousands separator is Windows-1252 text.
    const vok::STRING grouped = formatNumber(1234567, 0, ' ', '\xA0');
    EXPECT_STREQ(grouped.c_str(),
                 "1\xA0"
                 "234\xA0"
                 "567");
    EXPECT_EQ(grouped.getCharset(), vok::CHARSET_ANSI);
}

TEST(FormatNumberTest, WideWidthsArePaddedInFull) {
    const vok::STRING wide = formatNumber(-7, 1000, '0');
    ASSERT_EQ(wide.length(), 1000);
    EXPECT_EQ(wide[0], '-');
    EXPECT_EQ(wide[998], '0');
    EXPECT_EQ(wide[999], '7');
}

struct FloatCase {
    double value;
    int width;
    int precision;
    char separator;
    const char* expected;
};

void expectFormatted(std::span<const FloatCase> cases) {
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_STREQ(formatFloat(c.value, c.width, c.precision, c.separator).c_str(), c.expected);
    }
}

TEST(FormatFloatTest, AutomaticPrecisionWritesTheShortestText) {
    const FloatCase cases[] = {
        {0.0, 0, -1, '\0', "0"},
        {-0.0, 0, -1, '\0', "0"},
        {2.0, 0, -1, '\0', "2"},
        {2.5, 0, -1, '\0', "2.5"},
        {-2.5, 0, -1, '\0', "-2.5"},
        {123.0, 0, -1, ',', "123"},
        {1234.5, 0, -1, ',', "1,234.5"},
        {-1234.5, 0, -1, ',', "-1,234.5"},
        {0.5, 0, -1, '\0', "0.5"},
        {0.05, 0, -1, '\0', "0.05"},
        {0.1, 0, -1, '\0', "0.1"},
        {0.1 + 0.2, 0, -1, '\0', "0.3"},
        {1e-5, 0, -1, '\0', "0.00001"},
        {1e-20, 0, -1, '\0', "0.00000000000000000001"},
        // Values whose fraction is not exact in binary: the noise beyond 15 significant digits
        // must not show ("8.1", not "8.099999999999999"), and rounding up to the next integer
        // must carry instead of producing a digit ten.
        {8.1, 0, -1, '\0', "8.1"},
        {1.1, 0, -1, '\0', "1.1"},
        {1234.5678, 0, -1, '\0', "1234.5678"},
        {2.9999999999999996, 0, -1, '\0', "3"},
        {9.9999999999999982, 0, -1, '\0', "10"},
        {0.99999999999999989, 0, -1, '\0', "1"},
        {1.23456789012345678, 0, -1, '\0', "1.23456789012346"},
        {0.000123456789012345678, 0, -1, '\0', "0.000123456789012346"},
        {123456789.123456789, 0, -1, '\0', "123456789.123457"},
        // Integer digits beyond the fifteenth are the value's own.
        {1e20, 0, -1, ',', "100,000,000,000,000,000,000"},
        {123456789012345678.0, 0, -1, '\0', "123456789012345680"},
        {2.5, 6, -1, '\0', "   2.5"},
        {-2.5, 6, -1, '\0', "  -2.5"},
        {2.5, 2, -1, '\0', "2.5"},
        {2.5, -6, -1, '\0', "2.5"},
    };
    expectFormatted(cases);
}

TEST(FormatFloatTest, FixedPrecisionRoundsHalfAwayFromZeroAndKeepsItsDigits) {
    const FloatCase cases[] = {
        {2.0, 0, 2, '\0', "2.00"},
        {2.5, 0, 3, '\0', "2.500"},
        {0.5, 0, 5, '\0', "0.50000"},
        {3.14159, 0, 2, '\0', "3.14"},
        {3.14159, 8, 2, '\0', "    3.14"},
        {-3.14159, 8, 2, '\0', "   -3.14"},
        {3.14159, -8, 2, '\0', "3.14"},
        {0.125, 0, 2, '\0', "0.13"},
        {-0.125, 0, 2, '\0', "-0.13"},
        {1.5, 0, 0, '\0', "2"},
        {2.5, 0, 0, '\0', "3"},
        {-2.5, 0, 0, '\0', "-3"},
        {0.994, 0, 2, '\0', "0.99"},
        {0.996, 0, 2, '\0', "1.00"},
        {9.9996, 0, 3, '\0', "10.000"},
        {1234567.891, 0, 2, '\'', "1'234'567.89"},
        {7.75, 0, 2, ',', "7.75"},
        // Zero has no fraction to show.
        {0.0, 0, 2, '\0', "0"},
        // Far below the precision: only zeros.
        {5e-324, 0, 3, '\0', "0.000"},
        {1e-10, 0, 4, '\0', "0.0000"},
        // Beyond a double's precision the rounding term vanishes; nothing fails.
        {1e17, 0, 2, '\0', "100000000000000000"},
    };
    expectFormatted(cases);
}

// The decimal value a double stands for decides, not its rounding by adding half a unit in binary:
// 2.35 is 2.35000000000000008882 and rounds up, 2.675 is 2.67499999999999982236 and rounds down.
// Exactly halfway (a value with precision + 1 binary fraction digits) goes away from zero.
TEST(FormatFloatTest, FixedPrecisionRoundsTheExactValueOfTheDouble) {
    const FloatCase cases[] = {
        {2.35, 0, 1, '\0', "2.4"},
        {-2.35, 0, 1, '\0', "-2.4"},
        {2.675, 0, 2, '\0', "2.67"},
        {1.005, 0, 2, '\0', "1.00"},
        {1.45, 0, 1, '\0', "1.4"},
        {8.345, 0, 2, '\0', "8.35"},
        {0.045, 0, 2, '\0', "0.04"},
        // Below the halfway point by less than a binary rounding of the sum could see.
        {0.95, 0, 1, '\0', "0.9"},
        {-0.95, 0, 1, '\0', "-0.9"},
        {0.995, 0, 2, '\0', "0.99"},
        {9999.995, 0, 2, ',', "10,000.00"},
        {999999.5, 0, 0, ',', "1,000,000"},
        // Exactly halfway.
        {2.75, 0, 1, '\0', "2.8"},
        {2.25, 0, 1, '\0', "2.3"},
        {-2.25, 0, 1, '\0', "-2.3"},
        {0.5, 0, 0, '\0', "1"},
        {3.5, 0, 0, '\0', "4"},
        {0.375, 0, 2, '\0', "0.38"},
        {1000000000000000.25, 0, 1, '\0', "1000000000000000.3"},
        // Rounded to zero: the sign of the value stays.
        {-0.001, 0, 2, '\0', "-0.00"},
        {0.001, 0, 2, '\0', "0.00"},
    };
    expectFormatted(cases);
}

// Every cent value 0.00-99.99 and its negative at every precision 0-6, against printf (with the
// differences told in bench/printfRounding.h). bench/fixed_precision_probe covers more.
TEST(FormatFloatTest, FixedPrecisionAgreesWithPrintfOnCentValues) {
    int mismatches = 0;
    for (int cents = 0; cents < 10000; ++cents)
        for (int precision = 0; precision <= 6; ++precision)
            for (const double value : {cents / 100.0, -cents / 100.0}) {
                const std::string expected = bench::printfRounded(value, precision);
                const std::string written = formatFloat(value, 0, precision).c_str();
                if (written == expected) continue;
                if (++mismatches <= 10)
                    ADD_FAILURE() << value << " at " << precision << ": " << written << ", expected " << expected;
            }
    EXPECT_EQ(mismatches, 0);
}

TEST(FormatFloatTest, ExtremeValuesAndPrecisionsStayExact) {
    // The largest double: all 309 integer digits, exactly.
    const vok::STRING largest = formatFloat(DBL_MAX);
    ASSERT_EQ(largest.length(), 309);
    EXPECT_EQ(std::string(largest.c_str()).substr(0, 20), "17976931348623157081");
    EXPECT_EQ(std::string(largest.c_str()).substr(300), "124858368");

    // The smallest subnormal: 323 zeros after the point, then 15 significant digits.
    const std::string smallest = formatFloat(5e-324).c_str();
    EXPECT_EQ(smallest, "0." + std::string(323, '0') + "494065645841247");

    // A precision beyond what a double holds: its exact digits, then zeros.
    const std::string third = formatFloat(1.0 / 3.0, 0, 1000).c_str();
    ASSERT_EQ(third.size(), 1002u);
    EXPECT_EQ(third.substr(0, 20), "0.333333333333333314");
    EXPECT_EQ(third.substr(60), std::string(942, '0'));
    const std::string half = formatFloat(0.5, 0, 400).c_str();
    EXPECT_EQ(half, "0.5" + std::string(399, '0'));
}

TEST(FormatFloatTest, APrecisionNoStringCanHoldIsAnAllocationFailure) {
    expectLibraryError([] { formatFloat(0.5, 0, std::numeric_limits<int>::max()); }, typeid(vok::AllocError),
                       "Memory Allocation Failed");
}

TEST(FormatFloatTest, InfinitiesAndNaNAreRefused) {
    const double values[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double value : values)
        for (int precision : {-1, 0, 2}) {
            SCOPED_TRACE(std::to_string(value) + " precision " + std::to_string(precision));
            expectLibraryError([&] { formatFloat(value, 10, precision, ','); }, typeid(vok::InvalidResultError),
                               "Invalid Result");
        }
}

TEST(FormatFloatTest, WrittenNumbersReadBackAsTheSameText) {
    const double values[] = {0.0,  1.0,      -1.0,      0.1,     8.1,       1234.5678,     1e-7, -2.5e-3, 123456.789,
                             1e15, 3.0e-300, 1.0 / 3.0, DBL_MAX, 2.0 / 3.0, -98765.4321e3, 4.35, 0.07,    1e300};
    for (double value : values) {
        const vok::STRING text = formatFloat(value);
        SCOPED_TRACE(text.c_str());
        const double back = vok::textToDouble(text.c_str());
        EXPECT_NEAR(back, value, std::fabs(value) * 1e-14);
        EXPECT_STREQ(formatFloat(back).c_str(), text.c_str());
    }
}

TEST_F(GermanNumericLocale, WritingIgnoresTheProcessLocale) {
    EXPECT_STREQ(formatFloat(1234.5).c_str(), "1234.5");
    EXPECT_STREQ(formatFloat(1234.5, 0, 2, ',').c_str(), "1,234.50");
    EXPECT_STREQ(formatFloat(1e-5).c_str(), "0.00001");
    EXPECT_STREQ(formatNumber(1234567).c_str(), "1234567");
}

}  // namespace
