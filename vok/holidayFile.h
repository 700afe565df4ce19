// The holiday file's rows: "type,day,month,offset,weekday,factor,name", one per
// line, numbers written and read without the process locale.
#pragma once

#include <string>
#include <string_view>

#include "vok/Array.h"
#include "vok/STRING.h"
#include "vok/holidays.h"

namespace vok {

// A row with the name cut to 63 bytes (at a character boundary when it is UTF-8)
// and marked by its character set.
HOLIDAY makeHoliday(int type, int day, int month, int offset, int weekday, double factor, std::string_view name);

// The 32 rows a new holiday file starts with.
const Array<HOLIDAY>& builtinHolidays();

// One line without its line end. False for a blank or malformed line, a row of an
// unknown type and a row that names no date in any year.
bool parseHolidayLine(std::string_view line, HOLIDAY& row);
// The line for a row, "\n" included; the factor with six decimals.
std::string formatHolidayLine(const HOLIDAY& row);

// The largest holiday file that is read; a larger one counts as unreadable.
inline constexpr std::size_t maxHolidayFileSize = 1u << 20;

// Appends the file's valid rows. False when the file cannot be read, is no regular file
// (a FIFO, a device) or is larger than maxHolidayFileSize.
bool readHolidayFile(const STRING& fileName, Array<HOLIDAY>& table);
// True when nothing at all stands at the path, not even a link that leads nowhere.
bool nothingAt(const STRING& fileName);
// Writes the rows to a new file, all or nothing. False when that failed.
bool writeHolidayFile(const STRING& fileName, const Array<HOLIDAY>& rows);

}  // namespace vok
