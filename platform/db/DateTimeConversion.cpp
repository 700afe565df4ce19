/*
 * Copies date and time fields one to one: toTimestamp writes milliseconds as 0, and toDateTime
 * drops them.
 */
#include "platform/db/DateTimeConversion.h"

Timestamp toTimestamp(const vok::DateTime& v) {
    return Timestamp{v.date.year, v.date.month, v.date.day, v.time.hour, v.time.minute, v.time.second, 0};
}

vok::DateTime toDateTime(const Timestamp& t) {
    vok::DateTime v;
    v.date = vok::Date(t.day, t.month, t.year);
    // Narrowed to 8 bits, so a part outside 0 to 255 would wrap.
    v.time.hour = static_cast<std::uint8_t>(t.hour);
    v.time.minute = static_cast<std::uint8_t>(t.minute);
    v.time.second = static_cast<std::uint8_t>(t.second);
    return v;
}
