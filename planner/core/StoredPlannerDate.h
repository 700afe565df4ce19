#pragma once
// Reading a date-time column of a stored row for showing, editing and exporting it. A row an
// older planner stored may hold a value outside the planner's dates (or one the database layer
// cannot read as a date at all); it is read as the nearest end of the range, so that the list
// still loads and the row can be corrected.
#include "platform/db/Timestamp.h"

class TField;

// The column's value; null gives the empty date-time (as TField::AsTimestamp does).
Timestamp storedPlannerDate(const TField& field);
