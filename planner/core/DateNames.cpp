/*
 * Holds the German month and weekday name tables and two lookups into them.
 */
#include "planner/core/DateNames.h"

const std::array<const char*, 12> monthNames = {"Januar", "Februar", "M\xc3\xa4rz", "April",   "Mai",      "Juni",
                                                "Juli",   "August",  "September",   "Oktober", "November", "Dezember"};

const std::array<const char*, 7> weekdayNames = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                                 "Donnerstag", "Freitag", "Samstag"};

// Month 0 or 13 gives "" rather than reading outside the array.
const char* monthName(int month) { return month >= 1 && month <= 12 ? monthNames[month - 1] : ""; }

// at throws for a weekday outside 0..6.
std::string_view weekdayShortName(int weekday) { return std::string_view(weekdayNames.at(weekday), 2); }
