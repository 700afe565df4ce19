/*
 * Converts timestamps to day numbers counted from 1 January 1970 and to milliseconds on that
 * scale. Adding days, finding weekdays and measuring hour spans then come from plain arithmetic,
 * and results convert back with floor division. It also parses "day.month.year hour:minute:second"
 * text and rounds times to steps of minutes.
 */
#include "planner/core/ActivityTimes.h"

#include <chrono>

#include "planner/core/PlannerDateRange.h"

namespace {

constexpr long long msPerDay = 86'400'000;

// Rounds toward minus infinity: floorDiv(-1, 7) is -1 where -1 / 7 is 0, which keeps days before
// 1970 correct.
long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::chrono::year_month_day civil(const Timestamp& t) {
    return std::chrono::year{t.year} / std::chrono::month{static_cast<unsigned>(t.month)} /
           std::chrono::day{static_cast<unsigned>(t.day)};
}

}  // namespace

long long dayNumber(const Timestamp& t) { return std::chrono::sys_days{civil(t)}.time_since_epoch().count(); }

Timestamp dateOfDayNumber(long long days) {
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
    return Timestamp{static_cast<int>(ymd.year()),
                     static_cast<int>(static_cast<unsigned>(ymd.month())),
                     static_cast<int>(static_cast<unsigned>(ymd.day())),
                     0,
                     0,
                     0,
                     0};
}

Timestamp dayOf(const Timestamp& t) { return Timestamp{t.year, t.month, t.day, 0, 0, 0, 0}; }

Timestamp addDays(const Timestamp& t, long long days) {
    // The time of day is kept; only the date moves.
    return combineDayAndTime(dateOfDayNumber(dayNumber(t) + days), t);
}

int weekdayOf(const Timestamp& t) {
    // 1 January 1970 was a Thursday.
    const long long d = dayNumber(t) + 4;
    // 0 is Sunday: 1 January 1970 gives 4, a Thursday, and 27 December 1969 gives -1 + 7 = 6, a
    // Saturday.
    return static_cast<int>(d - floorDiv(d, 7) * 7);
}

long long millisecondsOf(const Timestamp& t) {
    return dayNumber(t) * msPerDay + ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}

Timestamp timestampOfMilliseconds(long long ms) {
    const long long days = floorDiv(ms, msPerDay);
    // rest stays in 0..86'399'999 for negative input too: -1 ms gives 31 December 1969
    // 23:59:59.999.
    long long rest = ms - days * msPerDay;
    Timestamp t = dateOfDayNumber(days);
    t.millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    t.second = static_cast<int>(rest % 60);
    rest /= 60;
    t.minute = static_cast<int>(rest % 60);
    t.hour = static_cast<int>(rest / 60);
    return t;
}

double hoursBetween(const Timestamp& from, const Timestamp& to) {
    // 08:00 to 09:30 on the same day gives 1.5.
    return static_cast<double>(millisecondsOf(to) - millisecondsOf(from)) / 3'600'000.0;
}

Timestamp combineDayAndTime(const Timestamp& date, const Timestamp& time) {
    return Timestamp{date.year, date.month, date.day, time.hour, time.minute, time.second, time.millisecond};
}

bool isValidTimestamp(const Timestamp& t) {
    // The range checks come before civil so that no negative month or day reaches the unsigned
    // casts; civil(t).ok() then rejects a day the month lacks, such as 29.02.2023.
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 && civil(t).ok() &&
           t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60 &&
           t.millisecond >= 0 && t.millisecond < 1000;
}

std::optional<Timestamp> readDayMonthYearTime(std::string_view text, bool windowedYears) {
    std::size_t at = 0;
    std::size_t digits = 0;  // of the number read last
    // One number after optional blanks, then the separator that must follow it (0: none).
    auto number = [&](int& out, char separator) {
        while (at < text.size() && text[at] == ' ') ++at;
        const std::size_t first = at;
        long long value = 0;
        // At most nine digits per number keep the value within int.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < 9)
            value = value * 10 + (text[at++] - '0');
        if (at == first) return false;
        digits = at - first;
        out = static_cast<int>(value);
        if (separator == 0) return true;
        // A blank as separator checks nothing; the next number skips any blanks itself.
        if (separator != ' ' && (at >= text.size() || text[at] != separator)) return false;
        if (separator != ' ') ++at;
        return true;
    };
    Timestamp t;
    if (!number(t.day, '.') || !number(t.month, '.') || !number(t.year, ' ')) return std::nullopt;
    // digits still holds the year's digit count here, because the time has not been read yet.
    if (windowedYears) t.year = windowedYear(t.year, static_cast<int>(digits));
    if (!number(t.hour, ':') || !number(t.minute, ':') || !number(t.second, 0)) return std::nullopt;
    t.millisecond = 0;
    if (!isValidTimestamp(t)) return std::nullopt;
    return t;
}

Timestamp roundedStart(const Timestamp& t, int minutes) {
    Timestamp r = t;
    // minutes must not be 0; 10:47:10 with 15 gives 10:45:00.000.
    r.minute -= r.minute % minutes;
    r.second = r.millisecond = 0;
    return r;
}

Timestamp roundedEnd(const Timestamp& t, int minutes) {
    // Any seconds push the end to the next minute: 10:47:10 with 15 gives minute 48 and then
    // 11:00, and 23:50 gives midnight of the next day.
    long long minuteOfDay = t.hour * 60LL + t.minute + ((t.second != 0 || t.millisecond != 0) ? 1 : 0);
    // Up within the hour: a step never reaches past the next full hour.
    const int minute = static_cast<int>(minuteOfDay % 60);
    if (minute % minutes != 0) minuteOfDay += minutes - minute % minutes;
    return timestampOfMilliseconds(millisecondsOf(dayOf(t)) + minuteOfDay * 60'000);
}
