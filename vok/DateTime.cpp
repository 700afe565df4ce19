/*
 * A DateTime is split from a Unix time into a UTC date and time of day, and is rebuilt or printed
 * from those fields.
 */
#include "vok/DateTime.h"

#include <cstdio>

#include "vok/timezone.h"

namespace vok {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

const char* monthAbbreviation(int month) {
    static constexpr const char* kNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? kNames[month - 1] : "???";
}

}  // namespace

DateTime::DateTime(std::time_t t) {
    date.setUnixTime(t);
    std::int64_t seconds = t % kSecondsPerDay;
    // The remainder is negative before 1970; adding a day gives the time of day after the floored
    // date that setUnixTime chose, so -1 gives 23:59:59.
    if (seconds < 0) {
        seconds += kSecondsPerDay;
    }
    time.hour = std::uint8_t(seconds / 3600);
    time.minute = std::uint8_t(seconds / 60 % 60);
    time.second = std::uint8_t(seconds % 60);
    // The offset is looked up for the date alone, so it takes no part in the fields above.
    utcOffset = getUtcOffset(date);
}

std::time_t DateTime::toUnixTime() const {
    const Date epoch(1, 1, 1970);
    return std::time_t(date.dayNumber() - epoch.dayNumber()) * kSecondsPerDay + time.hour * 3600 + time.minute * 60 +
           time.second;
}

STRING DateTime::toText() const {
    char text[40];
    std::snprintf(text, sizeof text, "%02d %s %04d %02d:%02d:%02d", date.day, monthAbbreviation(date.month), date.year,
                  time.hour, time.minute, time.second);
    return STRING(text);
}

}  // namespace vok
