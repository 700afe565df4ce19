#pragma once
// Arithmetic on the appointments' date-times beyond the planner's common one: spans in days,
// moving by minutes, and the units alarm leads and snoozes are counted in.
#include <cstdint>

#include "planner/ActivityTimes.h"

// b - a in days, the time of day as the fraction.
double daysBetween(const Timestamp& a, const Timestamp& b);
Timestamp addMinutes(const Timestamp& t, std::int64_t minutes);

// The units of alarm leads and snoozes, in the order of the dialogs' lists.
enum AlarmUnit { auMinutes, auHours, auDays, auWeeks };
constexpr std::int64_t minutesPerUnit[] = {1, 60, 24 * 60, 7 * 24 * 60};
