/*
 * Checks time zone queries, DateTime text and Unix time conversion, and RFC 822 formatting with
 * the process zone set to Europe/Berlin. The zone is set by a namespace-scope initializer, which
 * runs before any test body. The expected strings come either from literal tables or from
 * referenceText, which has the C library format a UTC time_t. Test dates sit on both sides of the
 * spring and autumn switches, so offsets of 3600 and 7200 seconds are both exercised.
 */
#include "vok/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "vok/timezone.h"

namespace {

// The zone must be set before the library first reads it.
const bool berlinZone = [] {
    // Overwrite flag 1 replaces any TZ inherited from the environment, so the expected offsets do
    // not depend on the machine running the tests; tzset makes the C library read the new value.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return true;
}();

// Fields are stored with no offset applied; the tests use the result as a UTC moment.
vok::DateTime makeDateTime(int day, int month, int year, int hour, int minute, int second) {
    vok::DateTime dateTime;
    dateTime.date = vok::Date(day, month, year);
    dateTime.time.hour = std::uint8_t(hour);
    dateTime.time.minute = std::uint8_t(minute);
    dateTime.time.second = std::uint8_t(second);
    return dateTime;
}

// "DD Mon YYYY hh:mm:ss" of a UTC C time value, by the C library.
std::string referenceText(std::time_t t) {
    std::tm utc{};
    // gmtime_r ignores TZ, so the reference text stays UTC even though the process zone is Berlin.
    gmtime_r(&t, &utc);
    char text[64];
    // No setlocale call is made, so the C locale applies and %b gives English month abbreviations
    // such as "Mar".
    std::strftime(text, sizeof text, "%d %b %Y %H:%M:%S", &utc);
    return text;
}

TEST(TimeZone, BerlinStateAtInitialisation) {
    ASSERT_TRUE(berlinZone);
    vok::initTimeZone();
    // Mid-January is winter time in Berlin, one hour ahead of UTC.
    EXPECT_EQ(vok::getUtcOffset(vok::Date(15, 1, 2024)), 3600);
}

TEST(TimeZone, DaylightSavingAndOffsetByDate) {
    struct Case {
        int day, month, year;
        bool daylight;
    };
    // In 2024 the switches fall on 31 March and 27 October, and in 2025 on 30 March and 26
    // October, so each pair of neighbouring cases brackets a change; 2060 checks a date far from
    // today.
    const Case cases[] = {
        {15, 1, 2024, false}, {24, 3, 2024, false}, {30, 3, 2024, false},  {31, 3, 2024, true},
        {15, 7, 2024, true},  {26, 10, 2024, true}, {27, 10, 2024, false}, {31, 10, 2024, false},
        {30, 3, 2025, true},  {25, 10, 2025, true}, {26, 10, 2025, false}, {15, 7, 2060, true},
    };
    for (const auto& c : cases) {
        const vok::Date date(c.day, c.month, c.year);
        EXPECT_EQ(vok::isDaylightSaving(date), c.daylight) << c.day << "." << c.month << "." << c.year;
        EXPECT_EQ(vok::getUtcOffset(date), c.daylight ? 7200 : 3600) << c.day << "." << c.month << "." << c.year;
    }
}

TEST(DateTimeText, FixedWidthFields) {
    EXPECT_STREQ(makeDateTime(5, 3, 2024, 14, 7, 9).toText().c_str(), "05 Mar 2024 14:07:09");
    // A three-digit year is zero-padded to four digits.
    EXPECT_STREQ(makeDateTime(31, 12, 999, 0, 0, 0).toText().c_str(), "31 Dec 0999 00:00:00");
}

// UTC fields, the way back, and the offset of the date, over 1970 to beyond 2038.
TEST(DateTimeUnixTime, RoundTripOverLongSpan) {
    const std::time_t end = std::time_t(1) << 33;  // year 2242
    // Each step is 9999991 seconds, which shifts both the date and the time of day; t runs over
    // 859 values from 0 to 858 steps.
    for (std::time_t t = 0; t < end; t += 9999991) {
        const vok::DateTime dateTime(t);
        ASSERT_EQ(dateTime.toUnixTime(), t);
        // toText is compared with gmtime output, so it prints the stored UTC fields, not local
        // time.
        ASSERT_EQ(dateTime.toText().c_str(), referenceText(t)) << t;
    }
    // 2147483647 is the largest value of a signed 32-bit time_t and 2147483648 is the first beyond
    // it.
    for (std::time_t t : {std::time_t(0), std::time_t(2147483647), std::time_t(2147483648LL), end}) {
        EXPECT_EQ(vok::DateTime(t).toUnixTime(), t);
    }
}

TEST(DateTimeUnixTime, OffsetIsThatOfTheDate) {
    // utcOffset follows the Berlin rules for the converted date, not for the current date.
    EXPECT_EQ(vok::DateTime(std::time_t(1705320000)).utcOffset, 3600);  // 15 Jan 2024
    EXPECT_EQ(vok::DateTime(std::time_t(1721044800)).utcOffset, 7200);  // 15 Jul 2024
}

TEST(Rfc822, MovesTheRecordAcrossDayMonthAndYearBoundaries) {
    struct Case {
        vok::DateTime utc;
        long offset;
        const char* text;
    };
    const Case cases[] = {
        {makeDateTime(5, 3, 2024, 14, 7, 9), 0, "05 Mar 2024 14:07:09 +0000"},
        {makeDateTime(1, 3, 2024, 23, 30, 0), 3600, "02 Mar 2024 00:30:00 +0100"},
        {makeDateTime(31, 12, 2024, 23, 59, 59), 3600, "01 Jan 2025 00:59:59 +0100"},
        {makeDateTime(31, 1, 2024, 22, 0, 0), 7200, "01 Feb 2024 00:00:00 +0200"},
        {makeDateTime(28, 2, 2023, 23, 45, 0), 1800, "01 Mar 2023 00:15:00 +0030"},
        {makeDateTime(1, 1, 2025, 0, 10, 0), -12600, "31 Dec 2024 20:40:00 -0330"},
        {makeDateTime(1, 3, 2024, 0, 0, 0), -3600, "29 Feb 2024 23:00:00 -0100"},
        {makeDateTime(1, 3, 2023, 0, 0, 0), -3600, "28 Feb 2023 23:00:00 -0100"},
        {makeDateTime(1, 1, 2024, 0, 20, 0), -1800, "31 Dec 2023 23:50:00 -0030"},
        {makeDateTime(1, 5, 2024, 0, 5, 0), -600, "30 Apr 2024 23:55:00 -0010"},
        {makeDateTime(15, 6, 2024, 12, 0, 0), 50400, "16 Jun 2024 02:00:00 +1400"},
        {makeDateTime(15, 6, 2024, 10, 0, 0), -43200, "14 Jun 2024 22:00:00 -1200"},
        // The offset's odd seconds are dropped.
        {makeDateTime(15, 6, 2024, 10, 0, 0), 3661, "15 Jun 2024 11:01:00 +0101"},
    };
    for (const auto& c : cases) {
        // Local time is UTC plus the offset. For example, 23:30 on 1 March plus 3600 gives 00:30
        // on 2 March. An offset of -12600 gives the suffix "-0330".
        EXPECT_STREQ(vok::formatRFC822Date(c.utc, c.offset).c_str(), c.text);
    }
}

// Every quarter-hour offset from -14 to +14 hours at many moments matches the C
// library's own arithmetic.
TEST(Rfc822, AgreesWithTheCLibraryForZoneOffsets) {
    // The step of 86400 * 37 + 3599 = 3200399 seconds moves the time of day by just under an hour
    // each round, so offsets also cross midnight at many different hours.
    for (std::time_t t = 0; t < (std::time_t(1) << 32); t += 86400 * 37 + 3599) {
        const vok::DateTime utc(t);
        for (long offset = -14 * 3600; offset <= 14 * 3600; offset += 900) {
            char suffix[48];
            std::snprintf(suffix, sizeof suffix, " %c%02ld%02ld", offset < 0 ? '-' : '+', std::labs(offset) / 3600,
                          std::labs(offset) % 3600 / 60);
            // Adding the offset to the seconds and formatting the sum as UTC gives the local
            // fields that formatRFC822Date must print.
            ASSERT_EQ(vok::formatRFC822Date(utc, offset).c_str(), referenceText(t + offset) + suffix)
                << t << " " << offset;
        }
    }
}

}  // namespace
