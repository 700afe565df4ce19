/*
 * Date arithmetic for recurring rules, with no state kept between calls. recurringDates first
 * checks the rule with hasOccurrences, then steps with nextOccurrence from the last entry (or
 * today) until it reaches the horizon. nextOccurrence picks the step for each kind and builds it
 * from the month, weekday and n-th weekday helpers.
 */
#include "planner/recurring/RecurringRule.h"

#include <algorithm>

namespace {

// 1 Sunday .. 7 Saturday.
int weekdayOf(const vok::Date& d) { return d.weekDay() + 1; }

vok::Date plusDays(vok::Date d, int n) {
    d.addDays(n);
    return d;
}

// The day of the month, lowered to the month's last day where the month is shorter.
vok::Date dayOfMonth(int year, int month, int day) {
    // Example: day 31 in February 2023 gives 28 February 2023.
    return vok::Date(std::min<int>(day, vok::daysInMonth(month, year)), month, year);
}

// The next day on the weekday strictly after d.
vok::Date nextWeekday(const vok::Date& d, int weekday) {
    const int w = weekdayOf(d);
    // An equal weekday adds 7: from a Wednesday (4), asking for Wednesday gives the one a week
    // later.
    return plusDays(d, w < weekday ? weekday - w : weekday - w + 7);
}

bool evenWeek(const vok::Date& d) { return d.weekOfYear() % 2 == 0; }

// The n-th weekday of the month of start, or of a later month (yearly: a later year), that
// lies after d and after today.
template <class Step>
vok::Date nthWeekdayAfter(vok::Date c, const vok::Date& d, const vok::Date& today, const RecurringRule& rule,
                          Step step) {
    while (!(c > d && c > today)) c = nthWeekdayOfMonth(step(c), rule.counter, rule.weekday);
    // c now lies after both d and today; step only has to move the month or year, since
    // nthWeekdayOfMonth uses nothing else of it.
    return c;
}

}  // namespace

void nextMonth(int& year, int& month) {
    if (++month > 12) {
        month = 1;
        ++year;
    }
}

vok::Date addOneMonth(const vok::Date& date) {
    int year = date.year, month = date.month;
    nextMonth(year, month);
    return dayOfMonth(year, month, date.day);
}

vok::Date addOneYear(const vok::Date& date) { return dayOfMonth(date.year + 1, date.month, date.day); }

vok::Date firstWeekdayOfMonth(const vok::Date& date, int weekday) {
    const vok::Date first(1, date.month, date.year);
    const int w = weekdayOf(first);
    // Unlike nextWeekday, an equal weekday keeps the 1st itself. Example: the 1st is a Tuesday (3)
    // and Sunday (1) is asked, so 1 - 3 + 7 = 5 days on, the 6th.
    return plusDays(first, weekday >= w ? weekday - w : weekday - w + 7);
}

vok::Date nthWeekdayOfMonth(const vok::Date& date, int counter, int weekday) {
    if (counter >= 1) return plusDays(firstWeekdayOfMonth(date, weekday), (counter - 1) * 7);
    // Example for -1 and Fridays of March 2024: the first Friday of April is 5 April, and 7 days
    // back gives 29 March, the last Friday of March.
    return plusDays(firstWeekdayOfMonth(addOneMonth(date), weekday), counter * 7);
}

bool hasOccurrences(const RecurringRule& rule) {
    const bool weekdayOk = rule.weekday >= 1 && rule.weekday <= 7;
    switch (rule.kind) {
        case rkDaily:
            return true;
        case rkWeekly:
        case rkFortnightly:
            return weekdayOk;
        case rkMonthly:
        case rkYearly: {
            if (rule.kind == rkYearly && (rule.month < 1 || rule.month > 12)) return false;
            // A day above a month's length passes here; dayOfMonth lowers it when the dates are
            // made.
            if (rule.counter == 0) return rule.monthDay >= 1 && rule.monthDay <= 31;
            // Only the counters the form offers: a larger step would leave the month.
            return rule.counter >= -2 && rule.counter <= 4 && weekdayOk;
        }
        default:
            return false;
    }
}

vok::Date nextOccurrence(const RecurringRule& rule, const vok::Date& d, const vok::Date& today) {
    switch (rule.kind) {
        case rkDaily:
            return plusDays(d, 1);
        case rkWeekly:
            return nextWeekday(d, rule.weekday);
        case rkFortnightly: {
            // Two odd weeks meet at some year ends (53, then 1): go on until the parity fits.
            const bool wantEven = rule.counter == 0;
            vok::Date n = nextWeekday(d, rule.weekday);
            while (evenWeek(n) != wantEven) n.addDays(7);
            return n;
        }
        case rkMonthly:
            if (rule.counter == 0) {
                vok::Date c = dayOfMonth(d.year, d.month, rule.monthDay);
                // Example: day 30 after 29 February 2024; February gives 29 February, which is not
                // after d, so the result is 30 March.
                if (c > d) return c;
                int year = d.year, month = d.month;
                nextMonth(year, month);
                return dayOfMonth(year, month, rule.monthDay);
            }
            return nthWeekdayAfter(nthWeekdayOfMonth(d, rule.counter, rule.weekday), d, today, rule, addOneMonth);
        // Kinds outside the five also land here, but recurringDates never passes one, since
        // hasOccurrences refuses them.
        case rkYearly:
        default:
            if (rule.counter == 0) {
                const vok::Date e = dayOfMonth(d.year, rule.month, rule.monthDay);
                return e > d ? e : dayOfMonth(d.year + 1, rule.month, rule.monthDay);
            }
            return nthWeekdayAfter(nthWeekdayOfMonth(vok::Date(1, rule.month, d.year), rule.counter, rule.weekday), d,
                                   today, rule, addOneYear);
    }
}

std::optional<RecurringDates> recurringDates(const RecurringRule& rule, const std::optional<vok::Date>& lastEntry,
                                             const vok::Date& today) {
    if (!hasOccurrences(rule)) return std::nullopt;
    const vok::Date limit = plusDays(today, recurringHorizonDays);
    RecurringDates out{{}, lastEntry.value_or(today)};
    // d is out.lastEntry itself, so every step moves the recorded last entry, including steps
    // through dates up to today that are not kept.
    vok::Date& d = out.lastEntry;
    // Example: a daily rule from 1 January 2024 with no last entry has the limit 1 January 2025
    // and keeps 366 dates, from 2 January 2024 to 1 January 2025. A lastEntry already at or past
    // the limit yields no dates and stays as it is.
    while (d < limit) {
        d = nextOccurrence(rule, d, today);
        if (d > today) out.dates.push_back(d);
    }
    return out;
}
