#pragma once
// The checks the edit dialog runs before it stores a row: whether the reserved time holds the
// estimated effort, and when the alarm is due.
#include <optional>
#include <string>

#include "planner/core/OrvellaTime.h"

class TField;

// The index of an alarm lead unit's name, -1 when it is none of them (no unit chosen).
int alarmUnitIndex(const std::string& name);

// The reserved time in days: the fraction of a day of end - start plus the working days from
// the start's day up to, not including, the end's day.
double availableDays(const Timestamp& start, const Timestamp& end);
// Whether the span holds the effort; an effort in any unit but "d" counts hours, 8 to a day.
bool effortFits(const Timestamp& start, const Timestamp& end, double effort, const std::string& unit);
// start - lead units; with no unit (index -1) the start itself. Nothing when the alarm would
// leave the planner's dates.
std::optional<Timestamp> alarmTime(const Timestamp& start, long long lead, int unitIndex);

// A whole number the user typed into a field, as typed: no wrap into the int range.
long long typedInteger(const TField& field);
