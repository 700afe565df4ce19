#include "vok/holidays.h"

#include <exception>

#include "vok/exceptions.h"

#include <optional>

#include "vok/holidayFile.h"
#include "vok/files.h"

namespace vok {

namespace {

struct HolidayTable {
    Array<HOLIDAY> rows{32};
    bool loaded = false;  // an empty file loads once too
};

HolidayTable& table() {
    static HolidayTable instance;
    return instance;
}

// Weekdays that count as working days: Monday to Friday (bit 0 is Sunday).
constexpr unsigned kWorkingWeekdays = 0b0111110;

struct YearAnchors {
    std::uint16_t easter;
    std::uint16_t mothersDay;
};

Date dayOfYearToDate(int year, int dayOfYear) {
    Date date(1, 1, year);
    date.addDays(dayOfYear - 1);
    return date;
}

// The date a row starts from in the year, before its weekday move and offset.
// None for a fixed date the year does not have (29 February in a common year).
std::optional<Date> baseDate(const HOLIDAY& row, int year, const YearAnchors& anchors) {
    switch (row.type) {
        case HOLIDAY_MOTHERS_DAY:
            return dayOfYearToDate(year, anchors.mothersDay);
        case HOLIDAY_EASTER:
            return dayOfYearToDate(year, anchors.easter);
        default:
            if (row.month < 1 || row.month > 12 || row.day < 1 || row.day > daysInMonth(row.month, year)) {
                return std::nullopt;
            }
            return Date(row.day, row.month, year);
    }
}

// Whether the row's rule gives the date's day and month in the date's year.
bool ruleFallsOn(const HOLIDAY& row, const Date& date, const YearAnchors& anchors) {
    std::optional<Date> ruleDate = baseDate(row, date.year, anchors);
    if (!ruleDate) {
        return false;
    }
    if (row.weekday != HOLIDAY_NO_WEEKDAY) {
        ruleDate->addDays((row.weekday - ruleDate->weekDay() + 7) % 7);
    }
    ruleDate->addDays(row.offset);
    return ruleDate->day == date.day && ruleDate->month == date.month;
}

}  // namespace

void initHolidayTable() {
    HolidayTable& holidays = table();
    holidays.rows = Array<HOLIDAY>(32);
    holidays.loaded = false;
}

void loadHolidays(const STRING& fileName) {
    HolidayTable& holidays = table();
    if (holidays.loaded) {
        return;
    }
    holidays.loaded = true;
    // Without a file named the built-in rows serve; no file appears in whatever folder the
    // program happens to run in.
    if (fileName.isEmpty()) {
        holidays.rows = builtinHolidays();
        return;
    }
    const STRING& path = fileName;
    int found = EXISTS_NOTHING;
    try {
        found = exists(path);
        if (found == EXISTS_FILE && readHolidayFile(path, holidays.rows)) {
            return;
        }
        // Only a missing file is created; anything else that cannot be read is kept, a link
        // that leads nowhere included.
        if (found == EXISTS_NOTHING && nothingAt(path)) {
            writeHolidayFile(path, builtinHolidays());
        }
    } catch (const LibraryException&) {
        throw;
    } catch (const std::exception&) {
        // Out of memory or a failure of the standard library: the file counts as unreadable.
    }
    holidays.rows = builtinHolidays();
}

const Array<HOLIDAY>& getHolidayTable() { return table().rows; }

std::uint32_t findHoliday(const Date& date) {
    loadHolidays();
    const Array<HOLIDAY>& rows = table().rows;
    const YearAnchors anchors{getEasterDayOfYear(date.year), getMothersDayOfYear(date.year)};
    for (std::uint32_t i = 0; i < rows.getCount(); ++i) {
        if (ruleFallsOn(rows[i], date, anchors)) {
            return i;
        }
    }
    return rows.getCount();
}

double getWorkingTimeFactor(const Date& date, std::int32_t dayNumber) {
    if (dayNumber == 0) {
        dayNumber = date.dayNumber();
    }
    const int weekDay = ((dayNumber + 6) % 7 + 7) % 7;
    if ((kWorkingWeekdays & (1u << weekDay)) == 0) {
        return 0;
    }
    const std::uint32_t index = findHoliday(date);
    const Array<HOLIDAY>& rows = table().rows;
    return index < rows.getCount() ? rows[index].factor : 1;
}

STRING getHolidayName(const Date& date) {
    const std::uint32_t index = findHoliday(date);
    const Array<HOLIDAY>& rows = table().rows;
    if (index >= rows.getCount()) {
        return STRING();
    }
    const HOLIDAY& row = rows[index];
    if (row.charset == CHARSET_UTF8) {
        return STRING::fromUtf8(row.name);
    }
    STRING name(row.name);
    name.setCharset(CHARSET_ANSI);
    return name;
}

double countWorkingDays(const Date& start, const Date& end) {
    double sum = 0;
    Date day = start;
    for (std::int32_t number = day.dayNumber(); day < end; ++number) {
        sum += getWorkingTimeFactor(day, number);
        day.addDays(1);
    }
    return sum;
}

}  // namespace vok
