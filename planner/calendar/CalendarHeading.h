#pragma once
// The calendar window's heading for the chosen day: the German weekday, the date as
// "5. 3. 2001" and, when the holiday table names the day, ", " and the holiday.
#include "vok/Date.h"
#include "vok/STRING.h"

vok::STRING dayHeading(const vok::Date& date);
