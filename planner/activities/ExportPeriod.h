#pragma once
// The period and file name the hours report's export dialog offers for a project and a month.
#include <string>
#include <utility>

#include "platform/db/Timestamp.h"

// "<project><year> <month, two digits>.csv": Kunde A and July 2001 give "Kunde A2001 07.csv".
std::string reportFileName(const std::string& project, int year, int month);
// The first and the last day of the month.
std::pair<Timestamp, Timestamp> monthRange(int year, int month);
