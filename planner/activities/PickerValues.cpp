/*
 * Converts between Timestamp and QDate or QTime field by field, with no range checks of its own.
 */
#include "planner/activities/PickerValues.h"

QDate toQDate(const Timestamp& t) { return QDate(t.year, t.month, t.day); }

QTime toQTime(const Timestamp& t) { return QTime(t.hour, t.minute, t.second, t.millisecond); }

Timestamp timestampOf(const QDate& date, const QTime& time) {
    return Timestamp{date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec()};
}
