#pragma once
// Arithmetic on the appointments' date-times beyond the planner's common one: spans in days,
// moving by minutes, and the units alarm leads and snoozes are counted in.
#include <array>
#include <cstdint>

#include "planner/core/ActivityTimes.h"

// b - a in days, the time of day as the fraction.
double daysBetween(const Timestamp& a, const Timestamp& b);
Timestamp addMinutes(const Timestamp& t, std::int64_t minutes);

// The units of alarm leads and snoozes, in the order of the dialogs' lists.
enum AlarmUnit { auMinutes, auHours, auDays, auWeeks };
constexpr std::int64_t minutesPerUnit[] = {1, 60, 24 * 60, 7 * 24 * 60};
// The units' names in that order: as the lead lists show them and the tables store them
// ("2 Tage"), or as the alarm dialog's snooze list shows them after "in" ("in 2 Tagen").
enum class UnitNames { lead, snooze };
constexpr std::array<const char*, 4> alarmUnitNames(UnitNames form = UnitNames::lead) {
    return {"Minuten", "Stunden", form == UnitNames::snooze ? "Tagen" : "Tage", "Wochen"};
}
