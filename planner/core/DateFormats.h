#pragma once
// The planner's date and time formats: a date reads 31.12.2024, a time 23:59:00. Set at
// start-up and whenever the main window is activated.
#include <string>

#include "platform/db/Timestamp.h"

struct DateTimeFormats {
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string ShortDateFormat, LongDateFormat, ShortTimeFormat, LongTimeFormat;
};

// The formats in force.
extern DateTimeFormats FormatSettings;
// Date separator '.', time separator ':', dates "dd/mm/yyyy", times "hh:nn:ss".
void setPlannerDateFormats();

// A date or time written with the short formats in force ("/" and ":" stand for the
// separators; the numbers as vok::formatDateTime spells them).
std::string formatDate(const Timestamp& t);
std::string formatTime(const Timestamp& t);
// The date, then a blank and the time, which is left out at midnight: a time of day of zero
// seconds, or with Midnight::toTheMillisecond of zero milliseconds.
enum class Midnight { toTheSecond, toTheMillisecond };
std::string formatDateAndTime(const Timestamp& t, Midnight midnight);
