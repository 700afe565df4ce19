#pragma once
// When a recurring rule falls due: the calendar steps of the five repetition kinds and the
// dates one expansion generates, up to a year and a day ahead. Pure date arithmetic; the rows
// themselves are written by RecurringExpansion.
#include <optional>
#include <vector>

#include "vok/Date.h"

// Repetition kinds as RECURRING.WIEDERHOLUNG holds them.
enum RecurringKind { rkDaily = 0, rkWeekly = 1, rkFortnightly = 2, rkMonthly = 3, rkYearly = 4 };

// The columns of a rule that decide its dates.
struct RecurringRule {
    int kind = rkDaily;  // WIEDERHOLUNG
    int counter = 0;     // ZAEHLER: 0 day of month, 1..4 n-th weekday, -1 last, -2 second-to-last;
                         // fortnightly: 0 even calendar weeks, otherwise odd ones
    int weekday = 0;     // WOCHENTAG, 1 Sunday .. 7 Saturday
    int monthDay = 0;    // MONATSTAG
    int month = 0;       // MONAT
};

// How far ahead an expansion reaches, in days from today.
inline constexpr int recurringHorizonDays = 366;

// Month + 1; December is followed by January of the next year.
void nextMonth(int& year, int& month);
// The same day one month or one year later, lowered to the last day of a shorter month.
vok::Date addOneMonth(const vok::Date& date);
vok::Date addOneYear(const vok::Date& date);
// The first day of the date's month on the weekday (1 Sunday .. 7 Saturday).
vok::Date firstWeekdayOfMonth(const vok::Date& date, int weekday);
// counter >= 1: the counter-th such weekday of the date's month; counter <= 0: the last such
// weekday of the month moved by counter + 1 weeks (-1 the last, -2 the one before).
vok::Date nthWeekdayOfMonth(const vok::Date& date, int counter, int weekday);

// Whether the rule names dates at all: a known kind with the weekday, day, month and counter
// that kind needs. Rules that do not are left alone by the expansion.
bool hasOccurrences(const RecurringRule& rule);

// The rule's occurrence that follows d; the n-th weekday forms also skip those up to today.
// A day of the month that a month lacks (the 31st, 29 February) falls on that month's last
// day. Only for rules with occurrences.
vok::Date nextOccurrence(const RecurringRule& rule, const vok::Date& d, const vok::Date& today);

// What one expansion of a rule generates: the occurrences after today, from the one after
// lastEntry (or after today when none was generated yet) up to and including the first that
// reaches today + recurringHorizonDays; lastEntry is the last of them, or the given one when
// none was due. Nothing for a rule without occurrences.
struct RecurringDates {
    std::vector<vok::Date> dates;
    vok::Date lastEntry;
};
std::optional<RecurringDates> recurringDates(const RecurringRule& rule, const std::optional<vok::Date>& lastEntry,
                                             const vok::Date& today);
