/*
 * Holds the process-wide date and time patterns and turns timestamps into text with them.
 * formatDate and formatTime read whatever FormatSettings holds at the time of the call, so the
 * dotted form appears only after setPlannerDateFormats has run.
 */
#include "planner/DateFormats.h"

#include <cstdio>

DateTimeFormats FormatSettings;

void setPlannerDateFormats() {
    FormatSettings.DateSeparator = '.';
    FormatSettings.TimeSeparator = ':';
    FormatSettings.ShortDateFormat = FormatSettings.LongDateFormat = "dd/mm/yyyy";
    FormatSettings.ShortTimeFormat = FormatSettings.LongTimeFormat = "hh:nn:ss";
}

namespace {

// Expands the pattern letters: pairs of d, m, h, n, s and yyyy; '/' and ':' are the separators.
std::string expand(const std::string& pattern, const Timestamp& t) {
    std::string out;
    char number[16];
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        // yyyy is checked first. Fewer y's, and a lone d, m, h, n or s, are copied as they stand.
        const bool year = pattern.compare(i, 4, "yyyy") == 0;
        const bool pair = i + 1 < pattern.size() && pattern[i + 1] == c;
        int value = -1;
        switch (c) {
        case 'd': value = t.day; break;
        case 'm': value = t.month; break;
        case 'h': value = t.hour; break;
        case 'n': value = t.minute; break;
        case 's': value = t.second; break;
        default: break;
        }
        if (year) {
            std::snprintf(number, sizeof number, "%04d", t.year);
            out += number;
            i += 4;
        } else if (value >= 0 && pair) {
            // Values get at least two digits: with hh:nn:ss, 9 h 5 min 0 s gives 09:05:00. Larger
            // values print in full.
            std::snprintf(number, sizeof number, "%02d", value);
            out += number;
            i += 2;
        } else {
            out += c == '/' ? FormatSettings.DateSeparator : c == ':' ? FormatSettings.TimeSeparator : c;
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string formatDate(const Timestamp& t) { return expand(FormatSettings.ShortDateFormat, t); }
std::string formatTime(const Timestamp& t) { return expand(FormatSettings.ShortTimeFormat, t); }
