// The process-wide holiday table and working days. The table is read once from
// a small comma-separated file that users may edit; when the file is missing it
// is created with the built-in German holidays and observances.
// The table is meant for one thread (the GUI thread).
#pragma once

#include <cstdint>

#include "vok/Array.h"
#include "vok/Date.h"
#include "vok/STRING.h"

namespace vok {

inline constexpr int holidayNameSize = 64;  // 63 bytes of name and the NUL
inline constexpr const char* defaultHolidayFileName = "xholidays.dat";

inline constexpr int HOLIDAY_FIXED = 0;        // day and month
inline constexpr int HOLIDAY_EASTER = 1;       // relative to Easter Sunday
inline constexpr int HOLIDAY_MOTHERS_DAY = 2;  // relative to Mother's Day
inline constexpr int HOLIDAY_NO_WEEKDAY = 7;   // no move to a weekday

struct HOLIDAY {
    std::int16_t type;
    std::uint8_t day;      // fixed dates only
    std::int32_t month;    // fixed dates only
    std::int16_t offset;   // days added after the weekday move
    std::int32_t weekday;  // move forward to this weekday (0 Sunday), or HOLIDAY_NO_WEEKDAY
    double factor;         // share of a working day: 0, 0.5, 1
    char name[holidayNameSize];
    int charset;  // CHARSET_UTF8 when the name is valid UTF-8, else CHARSET_ANSI
};

// Empties the table; the next lookup loads it again.
void initHolidayTable();
// Loads the table from the file unless it is loaded already. A missing file is
// created with the built-in rows; a file that exists but cannot be read is left
// alone and the built-in rows are used. Without a name (a lookup before any load)
// the built-in rows are used and no file is read or written. The programs keep the
// file under its default name in the user's data folder.
void loadHolidays(const STRING& fileName = STRING());
const Array<HOLIDAY>& getHolidayTable();

std::uint16_t getEasterDayOfYear(int year);
std::uint16_t getMothersDayOfYear(int year);

// Index of the first row that falls on the date's day and month in its year, or
// the table's row count when none does. Loads the default file when needed.
std::uint32_t findHoliday(const Date& date);
// Share of a working day: 0 on weekends, else the matching row's factor or 1.
// dayNumber is date.dayNumber(), or 0 to have it computed.
double getWorkingTimeFactor(const Date& date, std::int32_t dayNumber = 0);
// The matching row's name, or the empty text.
STRING getHolidayName(const Date& date);
// Sum of the factors from start up to, not including, end.
double countWorkingDays(const Date& start, const Date& end);

}  // namespace vok
