#include "vok/formatDateTime.h"

#include <gtest/gtest.h>

namespace {

using vok::Timestamp;

TEST(FormatDateTime, PatternsOfTheFilesAndWindows) {
    const Timestamp morning{2001, 7, 3, 8, 5, 9, 450};
    const Timestamp lastSecond{9999, 12, 31, 23, 59, 59, 999};
    const Timestamp earlyYear{812, 1, 2, 0, 0, 0, 0};
    const struct {
        const char* pattern;
        Timestamp at;
        const char* text;
    } cases[] = {
        // planner lists, the Outlook and activity CSV files, field texts
        {"dd.mm.yyyy hh:nn:ss", morning, "03.07.2001 08:05:09"},
        {"dd.mm.yyyy", lastSecond, "31.12.9999"},
        {"dd.mm.yyyy", earlyYear, "02.01.0812"},
        // DBF date fields
        {"yyyymmdd", morning, "20010703"},
        {"yyyymmdd", earlyYear, "08120102"},
        // the recorder's activity file: day, month, year and hour without zeros in front
        {"d.m.y h:nn:ss", morning, "3.7.2001 8:05:09"},
        {"d.m.y h:nn:ss", earlyYear, "2.1.812 0:00:00"},
        {"d.m.y h:nn:ss", lastSecond, "31.12.9999 23:59:59"},
        // hours report, status clock
        {"hh:nn", morning, "08:05"},
        // runs longer than the number, characters that stand for themselves, the empty pattern
        {"ddd/mmm yyyyyy", morning, "003/007 002001"},
        {"[x] h-n-s", morning, "[x] 8-5-9"},
        {"", morning, ""},
        // zeros after a sign, as printf puts them
        {"hh:nn", Timestamp{2001, 1, 1, -5, -12, 0, 0}, "-5:-12"},
        {"yyyy", Timestamp{-7, 1, 1, 0, 0, 0, 0}, "-007"},
    };
    for (const auto& c : cases) EXPECT_EQ(vok::formatDateTime(c.pattern, c.at), c.text) << c.pattern;
}

}  // namespace
