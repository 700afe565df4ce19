#pragma once
// The time check of the activity list ("Prüfe Zeiten"): from the latest start backwards, an
// activity must end no later than the next-later one starts, and no activity may end before it
// starts. Rows that touch, and rows of no length, pass.
#include <vector>

#include "planner/activities/ActivityData.h"

enum class TimeProblem { none, overlap, endBeforeStart };

// `rows`: latest start first. The first problem found; with passEndBeforeStart, rows that end
// before they start are passed over as if they were not there.
TimeProblem findTimeProblem(const std::vector<ActivityRow>& rows, bool passEndBeforeStart = false);
