#pragma once
// The German names of the months and weekdays the planner shows and writes (UTF-8).
#include <array>
#include <string_view>

// "Januar" .. "Dezember"; index 0 is January.
extern const std::array<const char*, 12> monthNames;
// "Sonntag" .. "Samstag"; index 0 is Sunday, as vok::Date::weekDay and weekdayOf count.
extern const std::array<const char*, 7> weekdayNames;

// The name of month 1..12; empty for any other number.
const char* monthName(int month);
// The first two letters of the weekday's name, "So" .. "Sa": the abbreviation of the month
// calendar's heading and the hours report's days.
std::string_view weekdayShortName(int weekday);
