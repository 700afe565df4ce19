/*
 * Joins the weekday name, looked up with at() so a weekday outside the table throws, and the day,
 * month and year as plain numbers without padding; an empty holiday name adds nothing.
 */
#include "planner/calendar/CalendarHeading.h"

#include <string>

#include "planner/core/DateNames.h"
#include "vok/holidays.h"

vok::STRING dayHeading(const vok::Date& date) {
    const std::string text = std::string(weekdayNames.at(static_cast<std::size_t>(date.weekDay()))) + ", " +
                             std::to_string(date.day) + ". " + std::to_string(date.month) + ". " +
                             std::to_string(date.year);
    vok::STRING heading(text.c_str());
    const vok::STRING holiday = vok::getHolidayName(date);
    if (holiday.length() > 0) heading = heading + ", " + holiday;
    return heading;
}
