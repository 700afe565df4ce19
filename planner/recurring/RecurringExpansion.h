#pragma once
// Turning a user's recurring rules into appointments: one row of orvella per occurrence,
// carrying the rule's id, up to a year ahead; and removing the rows a rule generated.
#include <optional>
#include <string>

#include "platform/db/Timestamp.h"
#include "vok/Date.h"

class TDataSet;

// Start, end and alarm of the appointment a rule generates on one date. startTime and
// durationTime count only with their time of day; alarmUnit is one of alarmUnitNames()
// (any other unit puts the alarm at the start); an alarmBefore of 0 means none.
// Nothing when a time would leave the planner's dates.
struct OccurrenceTimes {
    Timestamp start, end;
    std::optional<Timestamp> alarm;
};
std::optional<OccurrenceTimes> occurrenceTimes(const vok::Date& date, const Timestamp& startTime,
                                               long long durationDays, const Timestamp& durationTime,
                                               long long alarmBefore, const std::string& alarmUnit);
// The same for the rule the dataset stands on, from its columns as typed.
std::optional<OccurrenceTimes> occurrenceOfRule(TDataSet& rule, const vok::Date& date);

// Generates the occurrences of every rule of the user that are missing after today (see
// recurringDates) and records each rule's last generated date in LETZTEREINTRAG. Each rule
// goes in one transaction: a failure leaves that rule as it was and is raised. Another planner
// expanding the same rules at the same moment is waited for, and what it generated counts.
void expandRecurringRules(const std::string& databaseName, int userId, const vok::Date& today);

// Deletes every row the rule generated, past ones included.
void deleteGeneratedRows(const std::string& databaseName, int ruleId);
