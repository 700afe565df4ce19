/*
 * Holds the planner's date and time formats in one global and spells out timestamps with them.
 * Until setPlannerDateFormats runs, the separator is '/' and the patterns are empty.
 */
#include "planner/core/DateFormats.h"

#include "vok/formatDateTime.h"

DateTimeFormats FormatSettings;

void setPlannerDateFormats() {
    FormatSettings.DateSeparator = '.';
    FormatSettings.TimeSeparator = ':';
    FormatSettings.ShortDateFormat = FormatSettings.LongDateFormat = "dd/mm/yyyy";
    FormatSettings.ShortTimeFormat = FormatSettings.LongTimeFormat = "hh:nn:ss";
}

namespace {

// The pattern spelt out, '/' and ':' as the separators in force.
std::string expand(std::string pattern, const Timestamp& t) {
    // Each '/' becomes the date separator and each ':' the time separator, so "dd/mm/yyyy" turns
    // into "dd.mm.yyyy".
    for (char& c : pattern) c = c == '/' ? FormatSettings.DateSeparator : c == ':' ? FormatSettings.TimeSeparator : c;
    return vok::formatDateTime(pattern, t);
}

}  // namespace

std::string formatDate(const Timestamp& t) { return expand(FormatSettings.ShortDateFormat, t); }
std::string formatTime(const Timestamp& t) { return expand(FormatSettings.ShortTimeFormat, t); }

std::string formatDateAndTime(const Timestamp& t, Midnight midnight) {
    const bool atMidnight =
        t.hour == 0 && t.minute == 0 && t.second == 0 && (midnight == Midnight::toTheSecond || t.millisecond == 0);
    return atMidnight ? formatDate(t) : formatDate(t) + ' ' + formatTime(t);
}
