// Recurring rules turned into appointments: the dates each kind of rule falls on, the times
// of the generated rows, and the expansion on both backends (no duplicates on a second run,
// catching up, rules that name no date, a failure half-way, deleting a rule's rows, two planner
// processes expanding the same rules at once).
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RecurringTableTest.h"
#include "planner/recurring/RecurringExpansion.h"
#include "planner/recurring/RecurringRule.h"
#include "tests/platform/ChildProcess.h"
#include "tests/platform/SignalFiles.h"

namespace {

// vok::Date takes day, month, year; this helper takes year first so the cases read like the ISO
// text they are compared with.
vok::Date date(int year, int month, int day) { return vok::Date(day, month, year); }

// ISO text makes a failing EXPECT_EQ print readable dates; 16 bytes hold the ten characters and
// the terminator for four-digit years.
std::string text(const vok::Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

// Takes at most count dates, and fewer when the list is shorter, so a short result fails against
// an expected prefix instead of reading past the end.
std::vector<std::string> texts(const std::vector<vok::Date>& dates, std::size_t count) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < dates.size() && i < count; ++i) out.push_back(text(dates[i]));
    return out;
}

// Positive when b lies after a, e.g. 16 Jan to 30 Jan gives 14.
int daysBetween(const vok::Date& a, const vok::Date& b) { return b.dayNumber() - a.dayNumber(); }

// Sunday is 1 through Saturday 7, which is weekDay() plus one, as the fortnightly test checks.
enum Weekday { Sun = 1, Mon, Tue, Wed, Thu, Fri, Sat };

}  // namespace

// nextMonth wraps December into January of the following year: 2024/12 becomes 2025/01, then
// 2025/02.
TEST(RecurringDates, MonthAndYearSteps) {
    int year = 2024, month = 12;
    nextMonth(year, month);
    EXPECT_EQ(year * 100 + month, 202501);
    nextMonth(year, month);
    EXPECT_EQ(year * 100 + month, 202502);

    // Adding a month or a year keeps the day but clamps it to the target month's length: 31 Jan
    // 2024 gives 29 Feb in the leap year and 28 Feb in 2025, and 29 Feb 2024 plus a year gives 28
    // Feb 2025. 29 Feb plus a month stays on the 29th (29 Mar), not the month end.
    struct Case {
        vok::Date from, month, year;
    } cases[] = {
        {date(2024, 1, 31), date(2024, 2, 29), date(2025, 1, 31)},
        {date(2025, 1, 31), date(2025, 2, 28), date(2026, 1, 31)},
        {date(2024, 2, 29), date(2024, 3, 29), date(2025, 2, 28)},
        {date(2024, 12, 31), date(2025, 1, 31), date(2025, 12, 31)},
        {date(2025, 3, 31), date(2025, 4, 30), date(2026, 3, 31)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(addOneMonth(c.from)), text(c.month)) << text(c.from);
        EXPECT_EQ(text(addOneYear(c.from)), text(c.year)) << text(c.from);
    }
}

// Only the month of the input date counts. A positive counter counts from the month's start and a
// negative one from its end: January 2025 begins on a Wednesday, so the 4th Wednesday is 1 + 21 =
// 22, the last Friday is the 31st and the second-to-last is the 24th.
TEST(RecurringDates, NthWeekdayOfMonth) {
    struct Case {
        vok::Date in;
        int counter, weekday;
        vok::Date expected;
    } cases[] = {
        {date(2025, 1, 20), 1, Sun, date(2025, 1, 5)},
        {date(2025, 1, 1), 1, Wed, date(2025, 1, 1)},  // the 1st itself
        {date(2025, 1, 1), 4, Wed, date(2025, 1, 22)},
        {date(2025, 1, 9), -1, Fri, date(2025, 1, 31)},
        {date(2025, 1, 9), -2, Fri, date(2025, 1, 24)},
        {date(2025, 2, 1), -1, Fri, date(2025, 2, 28)},
        {date(2024, 12, 31), -1, Tue, date(2024, 12, 31)},  // across the year end
        {date(2024, 2, 10), -1, Thu, date(2024, 2, 29)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(nthWeekdayOfMonth(c.in, c.counter, c.weekday)), text(c.expected))
            << text(c.in) << " counter " << c.counter << " weekday " << c.weekday;
    // The 30th only names the month; the first Saturday of January 2025 is the 4th.
    EXPECT_EQ(text(firstWeekdayOfMonth(date(2025, 1, 30), Sat)), "2025-01-04");
}

// Each case gives the rule, the day of expansion, the rule's previous last entry (empty if none),
// the expected leading dates, their total and the new last entry. A daily rule made on 15 Jan 2025
// yields 16 Jan 2025 through 16 Jan 2026, 366 dates; with a last entry of 16 Jan 2026 the same day
// yields nothing, and a day later only 17 Jan 2026.
TEST(RecurringDates, EachKindFromAGivenDay) {
    struct Case {
        const char* name;
        RecurringRule rule;
        vok::Date today;
        std::optional<vok::Date> last;
        std::vector<std::string> first;  // the first dates generated
        std::size_t count;
        vok::Date lastEntry;
    } cases[] = {
        {"daily", {rkDaily}, date(2025, 1, 15), {}, {"2025-01-16", "2025-01-17"}, 366, date(2026, 1, 16)},
        {"weekly on today's weekday starts next week",
         {rkWeekly, 0, Wed},
         date(2025, 1, 15),
         {},
         {"2025-01-22", "2025-01-29"},
         53,
         date(2026, 1, 21)},
        {"weekly on tomorrow's weekday starts tomorrow",
         {rkWeekly, 0, Thu},
         date(2025, 1, 15),
         {},
         {"2025-01-16", "2025-01-23"},
         54,
         date(2026, 1, 22)},
        {"weekly over Christmas, holidays included",
         {rkWeekly, 0, Thu},
         date(2025, 12, 15),
         {},
         {"2025-12-18", "2025-12-25", "2026-01-01"},
         53,
         date(2026, 12, 17)},
        {"monthly last Friday",
         {rkMonthly, -1, Fri},
         date(2025, 1, 1),
         {},
         {"2025-01-31", "2025-02-28", "2025-03-28", "2025-04-25"},
         13,
         date(2026, 1, 30)},
        {"monthly second-to-last Friday",
         {rkMonthly, -2, Fri},
         date(2025, 1, 1),
         {},
         {"2025-01-24", "2025-02-21", "2025-03-21"},
         13,
         date(2026, 1, 23)},
        {"monthly first Monday",
         {rkMonthly, 1, Mon},
         date(2025, 1, 6),
         {},
         {"2025-02-03", "2025-03-03"},
         13,
         date(2026, 2, 2)},
        {"monthly on the 15th, made on the 15th",
         {rkMonthly, 0, 0, 15},
         date(2025, 1, 15),
         {},
         {"2025-02-15", "2025-03-15"},
         13,
         date(2026, 2, 15)},
        {"monthly on the 15th, made on the 14th",
         {rkMonthly, 0, 0, 15},
         date(2025, 1, 14),
         {},
         {"2025-01-15", "2025-02-15"},
         13,
         date(2026, 1, 15)},
        {"monthly on the 31st falls on shorter months' last day",
         {rkMonthly, 0, 0, 31},
         date(2025, 1, 15),
         {},
         {"2025-01-31", "2025-02-28", "2025-03-31", "2025-04-30"},
         13,
         date(2026, 1, 31)},
        {"monthly on the 30th in a leap year",
         {rkMonthly, 0, 0, 30},
         date(2024, 1, 30),
         {},
         {"2024-02-29", "2024-03-30"},
         12,
         date(2025, 1, 30)},
        {"yearly second Sunday of May",
         {rkYearly, 2, Sun, 0, 5},
         date(2025, 1, 15),
         {},
         {"2025-05-11", "2026-05-10"},
         2,
         date(2026, 5, 10)},
        {"yearly last Monday of May",
         {rkYearly, -1, Mon, 0, 5},
         date(2025, 6, 1),
         {},
         {"2026-05-25", "2027-05-31"},
         2,
         date(2027, 5, 31)},
        {"yearly on 29 February from a leap year",
         {rkYearly, 0, 0, 29, 2},
         date(2024, 1, 15),
         {},
         {"2024-02-29", "2025-02-28"},
         2,
         date(2025, 2, 28)},
        {"yearly on 29 February in common years",
         {rkYearly, 0, 0, 29, 2},
         date(2024, 3, 1),
         {},
         {"2025-02-28", "2026-02-28"},
         2,
         date(2026, 2, 28)},
        {"yearly on 29 February reaches the next leap day",
         {rkYearly, 0, 0, 29, 2},
         date(2027, 3, 1),
         {},
         {"2028-02-29", "2029-02-28"},
         2,
         date(2029, 2, 28)},
        {"catching up skips the days in between",
         {rkDaily},
         date(2025, 1, 15),
         date(2025, 1, 10),
         {"2025-01-16"},
         366,
         date(2026, 1, 16)},
        {"catching up a last Friday",
         {rkMonthly, -1, Fri},
         date(2025, 3, 15),
         date(2025, 1, 31),
         {"2025-03-28"},
         13,
         date(2026, 3, 27)},
        {"catching up a yearly rule",
         {rkYearly, 2, Sun, 0, 5},
         date(2025, 6, 1),
         date(2023, 5, 14),
         {"2026-05-10", "2027-05-09"},
         2,
         date(2027, 5, 9)},
        {"expanded already", {rkDaily}, date(2025, 1, 15), date(2026, 1, 16), {}, 0, date(2026, 1, 16)},
        {"a day later: one more",
         {rkDaily},
         date(2025, 1, 16),
         date(2026, 1, 16),
         {"2026-01-17"},
         1,
         date(2026, 1, 17)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty result means the rule names no date; every rule here names one, so the result
        // must be present.
        const auto got = recurringDates(c.rule, c.last, c.today);
        ASSERT_TRUE(got);
        EXPECT_EQ(texts(got->dates, c.first.size()), c.first);
        EXPECT_EQ(got->dates.size(), c.count);
        EXPECT_EQ(text(got->lastEntry), text(c.lastEntry));
        // With no dates the last entry keeps its previous value, so only a non-empty result can be
        // checked against its final date.
        if (c.count) {
            EXPECT_EQ(text(got->dates.back()), text(c.lastEntry)) << "the last entry names the last row";
        }
        // Dates lie strictly after today and rise; every date but the last stays below today plus
        // recurringHorizonDays, so only the final one may reach the limit.
        vok::Date limit = c.today;
        limit.addDays(recurringHorizonDays);
        for (std::size_t i = 0; i < got->dates.size(); ++i) {
            EXPECT_GT(got->dates[i], c.today);
            if (i + 1 < got->dates.size()) {
                EXPECT_LT(got->dates[i], limit) << "only the last reaches the limit";
            }
            if (i > 0) {
                EXPECT_GT(got->dates[i], got->dates[i - 1]);
            }
        }
    }
}

TEST(RecurringDates, SecondWeekKeepsTheWeekParityOverTheYearEnd) {
    // 2025 ends in week 53, 2026 begins with week 1: two odd weeks in a row.
    for (int counter : {0, 1}) {
        // The counter selects the parity of weekOfYear(): 0 even weeks, 1 odd weeks. Where that
        // parity repeats over the year end, the gap between two dates is 7 or 21 days instead of
        // 14.
        const auto got = recurringDates({rkFortnightly, counter, Mon}, {}, date(2025, 10, 1));
        ASSERT_TRUE(got);
        ASSERT_GT(got->dates.size(), 20u);
        for (std::size_t i = 0; i < got->dates.size(); ++i) {
            const vok::Date& d = got->dates[i];
            EXPECT_EQ(d.weekDay() + 1, Mon);
            EXPECT_EQ(d.weekOfYear() % 2, counter == 0 ? 0 : 1) << text(d);
            if (i > 0) {
                const int gap = daysBetween(got->dates[i - 1], d);
                EXPECT_TRUE(gap == 14 || gap == 7 || gap == 21) << text(d) << " after " << gap << " days";
            }
        }
    }
    // The first Monday in an even week after 1 Oct 2025 is 13 Oct, then 27 Oct.
    const auto even = recurringDates({rkFortnightly, 0, Mon}, {}, date(2025, 10, 1));
    EXPECT_EQ(texts(even->dates, 2), (std::vector<std::string>{"2025-10-13", "2025-10-27"}));
}

// hasOccurrences and recurringDates must agree: each rule below has a kind, weekday, day of month,
// counter or month out of range, and both reject it.
TEST(RecurringDates, RulesThatNameNoDateGenerateNothing) {
    const RecurringRule rules[] = {
        {5},  // unknown kind
        {-1},
        {rkWeekly, 0, 0},  // no weekday
        {rkFortnightly, 1, 8},
        {rkMonthly, 0, 0, 0},  // no day of the month
        {rkMonthly, 0, 0, 32},
        {rkMonthly, 5, Mon},  // a counter the form does not offer
        {rkMonthly, -3, Mon},
        {rkMonthly, 1, 0},
        {rkYearly, 0, 0, 10, 0},  // no month
        {rkYearly, 2, Sun, 0, 13},
    };
    for (const auto& rule : rules) {
        EXPECT_FALSE(hasOccurrences(rule)) << rule.kind << "/" << rule.counter;
        EXPECT_FALSE(recurringDates(rule, {}, date(2025, 1, 15)));
    }
}

// The day is combined with the time of day of start; the end adds whole days plus the duration's
// time of day, and the alarm moves back before units from the start. A zero lead gives no alarm,
// and an unknown unit puts the alarm at the start. Example: a 2:30 start with 8 hours ends at
// 10:30, and 3 Stunden earlier on 1 Mar is 23:30 on 28 Feb.
TEST(RecurringTimes, StartEndAndAlarmOfAnOccurrence) {
    // Times of day on the 1899-12-30 base date, as the fixture stores them.
    const Timestamp eight{1899, 12, 30, 8, 0, 0, 0};
    const Timestamp twoThirty{1899, 12, 30, 2, 30, 0, 0};
    struct Case {
        const char* name;
        vok::Date day;
        Timestamp start;
        int days;
        Timestamp duration;
        int before;
        const char* unit;
        Timestamp expStart, expEnd;
        std::optional<Timestamp> expAlarm;
    } cases[] = {
        {"30 minutes before 08:00",
         date(2025, 1, 16),
         eight,
         0,
         {},
         30,
         "Minuten",
         {2025, 1, 16, 8},
         {2025, 1, 16, 8},
         Timestamp{2025, 1, 16, 7, 30}},
        {"a day and two and a half hours",
         date(2025, 1, 16),
         eight,
         1,
         twoThirty,
         0,
         "Minuten",
         {2025, 1, 16, 8},
         {2025, 1, 17, 10, 30},
         std::nullopt},
        {"hours before reach the day before",
         date(2025, 3, 1),
         twoThirty,
         0,
         eight,
         3,
         "Stunden",
         {2025, 3, 1, 2, 30},
         {2025, 3, 1, 10, 30},
         Timestamp{2025, 2, 28, 23, 30}},
        {"days",
         date(2025, 1, 1),
         eight,
         0,
         {},
         2,
         "Tage",
         {2025, 1, 1, 8},
         {2025, 1, 1, 8},
         Timestamp{2024, 12, 30, 8}},
        {"weeks",
         date(2025, 1, 1),
         eight,
         0,
         {},
         1,
         "Wochen",
         {2025, 1, 1, 8},
         {2025, 1, 1, 8},
         Timestamp{2024, 12, 25, 8}},
        {"unknown unit: at the start",
         date(2025, 1, 1),
         eight,
         0,
         {},
         5,
         "Monate",
         {2025, 1, 1, 8},
         {2025, 1, 1, 8},
         Timestamp{2025, 1, 1, 8}},
        // Local wall-clock times: the night the clocks go forward changes nothing.
        {"summer time begins",
         date(2026, 3, 29),
         twoThirty,
         0,
         twoThirty,
         0,
         "",
         {2026, 3, 29, 2, 30},
         {2026, 3, 29, 5, 0},
         std::nullopt},
        {"summer time ends",
         date(2025, 10, 26),
         twoThirty,
         0,
         {1899, 12, 30, 1},
         0,
         "",
         {2025, 10, 26, 2, 30},
         {2025, 10, 26, 3, 30},
         std::nullopt},
        {"only the time of day counts",
         date(2025, 5, 5),
         {2020, 7, 7, 9, 15},
         0,
         {2001, 1, 1, 0, 45},
         0,
         "",
         {2025, 5, 5, 9, 15},
         {2025, 5, 5, 10, 0},
         std::nullopt},
        {"over the year end",
         date(2025, 12, 31),
         {1899, 12, 30, 23},
         0,
         {1899, 12, 30, 2},
         0,
         "",
         {2025, 12, 31, 23},
         {2026, 1, 1, 1},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = occurrenceTimes(c.day, c.start, c.days, c.duration, c.before, c.unit);
        ASSERT_TRUE(t);
        EXPECT_EQ(formatTimestamp(t->start), formatTimestamp(c.expStart));
        EXPECT_EQ(formatTimestamp(t->end), formatTimestamp(c.expEnd));
        EXPECT_EQ(t->alarm.has_value(), c.expAlarm.has_value());
        if (t->alarm && c.expAlarm) {
            EXPECT_EQ(formatTimestamp(*t->alarm), formatTimestamp(*c.expAlarm));
        }
    }
}

// A start, end or alarm outside the planner's dates, or one whose arithmetic would overflow
// (INT_MAX days, LLONG_MIN minutes), gives no result instead of a wrapped time. An alarm nine
// hours before 1 Jan 1900 falls in 1899 and is refused too.
TEST(RecurringTimes, AnOccurrenceLeavingThePlannersDatesIsNone) {
    const Timestamp eight{1899, 12, 30, 8, 0, 0, 0};
    const struct {
        const char* name;
        vok::Date day;
        long long days, before;
        const char* unit;
    } cases[] = {
        {"3,000,000 days", date(2025, 1, 16), 3'000'000, 0, ""},
        {"the largest int of days", date(2025, 1, 16), INT_MAX, 0, ""},
        {"past the last day", date(9999, 12, 31), 1, 0, ""},
        {"5,000,000 days of lead", date(2025, 1, 16), 0, 5'000'000, "Tage"},
        {"a lead before 1900", date(1900, 1, 1), 0, 9, "Stunden"},
        {"a negative lead past 9999", date(9999, 12, 31), 0, -1'000'000, "Wochen"},
        {"the smallest lead", date(2025, 1, 16), 0, LLONG_MIN, "Minuten"},
    };
    for (const auto& c : cases) EXPECT_FALSE(occurrenceTimes(c.day, eight, c.days, {}, c.before, c.unit)) << c.name;
    // 30 Dec 9999 plus one day ends on 31 Dec 9999, which is still within range.
    EXPECT_TRUE(occurrenceTimes(date(9999, 12, 30), eight, 1, {}, 0, "")) << "the last day still holds";
}

// ---- the expansion on the database

class RecurringExpansionTest : public RecurringTableTest {
protected:
    // Fixed at 15 Jan 2025, so the row counts match the date tests above.
    const vok::Date today = date(2025, 1, 15);

    // Expands only user 7's rules, as of the given day.
    void expand(const vok::Date& on) { expandRecurringRules(db, 7, on); }
};
// Runs every test below on both backends; GetParam() names the backend passed to the child
// planners.
ORV_BOTH_BACKENDS(RecurringExpansionTest);

// User 7 also has an appointment of his own with id 40; the generated rows must take new ids after
// it.
TEST_P(RecurringExpansionTest, GeneratesRowsWithTheRulesValues) {
    addRule(1, rkDaily, 0, 0, 0, 0, "Standup");
    addRule(2, rkMonthly, -1, Fri, 0, 0, "Abrechnung");
    addRule(3, rkDaily, 0, 0, 0, 0, "Fremd", 8);
    exec(
        "insert into orvella (ID, USERID, STARTDATE, ENDDATE, TITLE) values "
        "(40, 7, '2025-01-01 09:00:00.000', '2025-01-01 10:00:00.000', 'Eigener Termin')");
    expand(today);
    // 366 daily rows and 13 last Fridays, as in the date tests.
    EXPECT_EQ(count("recurringid = 1 and userid = 7"), 366);
    EXPECT_EQ(count("recurringid = 2 and userid = 7"), 13);
    EXPECT_EQ(count("userid = 8"), 0) << "another user's rules wait for his window";
    EXPECT_EQ(lastEntry(1), "2026-01-16 00:00:00.000");
    EXPECT_EQ(lastEntry(2), "2026-01-30 00:00:00.000");
    EXPECT_EQ(lastEntry(3), "null");
    // Generated ids follow the existing 40, so the first rows are 41 and 42. They end a day and
    // 2:30 hours after the 08:00 start, at 10:30 the next day; the alarm is 30 minutes earlier.
    // PROJECT and ESTEFFORT stay empty.
    EXPECT_EQ(rowsOf("select ID, STARTDATE, ENDDATE, ALARMDATE, ALARMBEFORE, ALARMUNIT, TITLE, LOCATION, "
                     "PROJECT, ESTEFFORT from orvella where recurringid = 1 and startdate < '2025-01-18'"
                     " order by startdate"),
              "41,16.01.2025 08:00:00,17.01.2025 10:30:00,16.01.2025 07:30:00,30,Minuten,Standup,Büro,,;"
              "42,17.01.2025 08:00:00,18.01.2025 10:30:00,17.01.2025 07:30:00,30,Minuten,Standup,Büro,,;");
    // One appointment plus 366 plus 13 distinct ids: no generated row reuses an id.
    EXPECT_EQ(std::stoi(scalar("select count(distinct id) from orvella")), 1 + 366 + 13) << "fresh ids";
    EXPECT_EQ(rowsOf("select STARTDATE from orvella where recurringid = 2 and startdate < '2025-03-01' "
                     "order by startdate"),
              "31.01.2025 08:00:00;28.02.2025 08:00:00;");
}

// The second run on the same day adds nothing because LETZTEREINTRAG already reaches the horizon;
// the next day adds only 17 Jan 2026, and the yearly rule has no new date in reach.
TEST_P(RecurringExpansionTest, ExpandingAgainAddsOnlyWhatBecameDue) {
    addRule(1, rkDaily, 0, 0, 0, 0, "Standup");
    addRule(2, rkYearly, 2, Sun, 0, 5, "Muttertag");
    expand(today);
    expand(today);
    EXPECT_EQ(count("recurringid = 1"), 366);
    EXPECT_EQ(count("recurringid = 2"), 2);
    expand(date(2025, 1, 16));
    EXPECT_EQ(count("recurringid = 1"), 367) << "a day later one more daily row";
    EXPECT_EQ(count("recurringid = 2"), 2);
    // Still a single row on 16 Jan 2025 after three runs.
    EXPECT_EQ(count("recurringid = 1 and startdate >= '2025-01-16' and startdate < '2025-01-17'"), 1);
    EXPECT_EQ(lastEntry(1), "2026-01-17 00:00:00.000");
}

// Rules 1 and 2 name no date and keep a null last entry, while rule 3 on the same run gets its 54
// Thursdays.
TEST_P(RecurringExpansionTest, RulesWithoutDatesAreLeftAloneAndTheOthersExpand) {
    addRule(1, 9, 0, 0, 0, 0, "Unbekannt");
    addRule(2, rkMonthly, 0, 0, 0, 0, "Ohne Tag");
    addRule(3, rkWeekly, 0, Thu, 0, 0, "Donnerstag");
    expand(today);
    EXPECT_EQ(count("recurringid in (1, 2)"), 0);
    EXPECT_EQ(lastEntry(1), "null");
    EXPECT_EQ(lastEntry(2), "null");
    EXPECT_EQ(count("recurringid = 3"), 54);
}

TEST_P(RecurringExpansionTest, ARuleWithoutTitleGivesRowsWithAnEmptyTitle) {
    addRule(1, rkWeekly, 0, Mon, 0, 0, nullptr);
    expand(today);
    // A null title becomes an empty string on each of the 53 Mondays.
    EXPECT_EQ(count("recurringid = 1 and title = ''"), 53);
}

// The expansion must leave no rows and no last entry once any insert fails, so that a later run
// starts from scratch.
TEST_P(RecurringExpansionTest, AFailureHalfWayLeavesTheRuleAsItWas) {
    // The database refuses rows from June 2025 on.
    if (isPostgres()) {
        exec(
            "create function refuse_rows() returns trigger language plpgsql as "
            "'begin if new.startdate >= ''2025-06-01'' then raise exception ''refused''; end if; return new; end'");
        exec("create trigger refuse before insert on orvella for each row execute function refuse_rows()");
    } else {
        exec(
            "create trigger refuse before insert on orvella when new.startdate >= '2025-06-01' "
            "begin select raise(abort, 'refused'); end");
    }
    addRule(1, rkDaily, 0, 0, 0, 0, "Standup");
    // The database error propagates out of the expansion as EDatabaseError.
    EXPECT_THROW(expand(today), EDatabaseError);
    EXPECT_EQ(count("recurringid = 1"), 0) << "no rows that a later run would write again";
    EXPECT_EQ(lastEntry(1), "null");
    // PostgreSQL names a trigger together with its table; SQLite does not.
    exec(isPostgres() ? "drop trigger refuse on orvella" : "drop trigger refuse");
    // With the trigger gone, the same day yields the full 366 rows.
    expand(today);
    EXPECT_EQ(count("recurringid = 1"), 366);
}

// Expanding on 1 Dec 2024 and again on 15 Jan 2025 leaves rule 1 with rows in the past as well as
// the future, and all of them must go.
TEST_P(RecurringExpansionTest, DeletingARulesRowsKeepsEveryOtherRow) {
    addRule(1, rkDaily, 0, 0, 0, 0, "Standup");
    addRule(2, rkWeekly, 0, Mon, 0, 0, "Wochenplan");
    expand(date(2024, 12, 1));
    expand(today);  // rows of rule 1 lie in the past now
    exec(
        "insert into orvella (ID, USERID, STARTDATE, ENDDATE, TITLE) values "
        "(9000, 7, '2025-01-01 09:00:00.000', '2025-01-01 10:00:00.000', 'Eigener Termin')");
    deleteGeneratedRows(db, 1);
    EXPECT_EQ(count("recurringid = 1"), 0);
    // Rule 2 keeps the Mondays of both runs, 60 rows, and the user's own appointment stays.
    EXPECT_EQ(count("recurringid = 2"), 60);
    EXPECT_EQ(count("id = 9000"), 1);
}

namespace {

// A planner process that expands user 7's rules on 15 January 2025 on a connection of its own.
// Once that is open it writes its server process id (0 on SQLite) to "<name>.ready" and waits
// for "go"; it writes "<name>.going" right before the expansion and what went wrong, if
// anything, to "<name>.report".
ORV_TEST_CHILD(planner_expand) {
    // Arguments: the folder for signal files, this planner's name, and the backend name.
    const std::string folder = args.value(0).toStdString() + "/", name = folder + args.value(1).toStdString();
    const bool postgres = args.value(2) == "postgresql";
    // The other planner's expansion is waited for however slow a loaded machine makes it.
    Session().LockTimeout(120000);
    // A database of its own on the TESTDB alias, so its lock waits are separate from the test's
    // connection.
    TDatabase planner;
    planner.DatabaseName("Planner");
    planner.AliasName("TESTDB");
    planner.LoginPrompt(false);
    planner.Open();
    TQuery pid;
    pid.DatabaseName("Planner");
    // The backend pid lets the test find this process in pg_stat_activity; SQLite has none, so 0
    // is written.
    pid.SQL().Add(postgres ? "select pg_backend_pid()" : "select 0");
    pid.Open();
    // The ready file is written only once the connection is open, so the test holds its row after
    // both planners have connected.
    std::ofstream(name + ".ready") << pid.Fields(0).AsInteger() << "\n";
    pid.Close();
    // If go never appears, the child exits with 2 without expanding.
    if (!waitFor(folder + "go")) return 2;
    touch(name + ".going");
    try {
        // Expands through the database name, on this process's own connection.
        expandRecurringRules("Planner", 7, vok::Date(15, 1, 2025));
    } catch (const std::exception& e) {
        // The error text goes to the report file so that the test's failure message shows it; the
        // exit code is then 1.
        std::ofstream(name + ".report") << e.what() << "\n";
        return 1;
    }
    return 0;
}

// Reads only the first line; a missing file gives an empty string.
std::string contentOf(const std::string& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    return text;
}

}  // namespace

// Both planners come to wait at once for a row this connection holds (on SQLite: for its write
// lock): the first id a generated row would take, as another planner's new appointment. When
// it is let go they go on together; when it is stored, their first ids clash with it.
TEST_P(RecurringExpansionTest, TwoPlannersExpandingTheSameRulesAtOnceGenerateEachOccurrenceOnceWithoutAnError) {
    constexpr int rules = 4;
    // Four rules of weekly Mondays, so both planners have several rules to expand.
    for (int id = 1; id <= rules; ++id) addRule(id, rkWeekly, 0, Mon, 0, 0, "Wochenplan");
    // First the held row is rolled back, then it is committed, so each outcome is met while both
    // planners wait.
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "the held row is stored" : "the held row is let go");
        // Each round uses its own folder so that the first round's go and ready files cannot
        // release the second round's children.
        const std::string folder = dir_ + (stored ? "/stored" : "/dropped");
        std::filesystem::create_directory(folder);
        auto first = startChild("planner_expand", {QString::fromStdString(folder), "first", GetParam()});
        auto second = startChild("planner_expand", {QString::fromStdString(folder), "second", GetParam()});
        ASSERT_TRUE(waitFor(folder + "/first.ready") && waitFor(folder + "/second.ready"));
        // The open transaction holds id 1, so the planners' first inserts wait on it.
        db_->StartTransaction();
        exec(
            "insert into orvella (ID, USERID, STARTDATE, ENDDATE, TITLE) values "
            "(1, 8, '2025-01-01 09:00:00.000', '2025-01-01 10:00:00.000', 'Halter')");
        // Go is given only after the row is held, so both planners run into it.
        touch(folder + "/go");
        ASSERT_TRUE(waitFor(folder + "/first.going") && waitFor(folder + "/second.going"));
        // On PostgreSQL a third connection confirms that both child pids wait for a lock, polling
        // up to 6000 times at 5 ms, about 30 seconds.
        if (isPostgres()) {
            auto watcher = otherConnection("Watcher");
            TQuery waiting;
            waiting.DatabaseName("Watcher");
            waiting.SQL().Add(
                "select count(*) from pg_stat_activity where wait_event_type = 'Lock' and pid in (:a, :b)");
            waiting.ParamByName("a").AsInteger(std::stoi(contentOf(folder + "/first.ready")));
            waiting.ParamByName("b").AsInteger(std::stoi(contentOf(folder + "/second.ready")));
            bool bothWait = false;
            for (int poll = 0; poll < 6000 && !bothWait; ++poll) {
                waiting.Open();
                bothWait = waiting.Fields(0).AsInteger() == 2;
                waiting.Close();
                if (!bothWait) QThread::msleep(5);
            }
            EXPECT_TRUE(bothWait) << "both planners wait for a lock";
        }
        // Committing stores the row, so both planners' first id clashes with it; rolling back lets
        // them go on with that id free.
        if (stored)
            db_->Commit();
        else
            db_->Rollback();
        // Each child gets 60000 ms to finish.
        for (auto* child : {first.get(), second.get()}) ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(first->exitCode(), 0) << contentOf(folder + "/first.report");
        EXPECT_EQ(second->exitCode(), 0) << contentOf(folder + "/second.report");
        for (int id = 1; id <= rules; ++id) {
            // Each rule has exactly the 53 Mondays from 20 Jan 2025 to 19 Jan 2026, however the
            // two planners interleaved.
            EXPECT_EQ(count(("recurringid = " + std::to_string(id)).c_str()), 53) << "rule " << id;
            EXPECT_EQ(lastEntry(id), "2026-01-19 00:00:00.000");
        }
        // 53 distinct start dates for 53 rows: no Monday was written twice.
        EXPECT_EQ(std::stoi(scalar("select count(distinct startdate) from orvella where recurringid = 1")), 53);
        // User 8's held row survives only when it was committed.
        EXPECT_EQ(count("userid = 8"), stored ? 1 : 0);
        // Resets the rows and last entries so the next round expands from scratch.
        exec("delete from orvella");
        exec("update RECURRING set LETZTEREINTRAG = null");
    }
}
