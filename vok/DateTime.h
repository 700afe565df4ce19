// A UTC date and time with the local zone's offset for that date, as used for
// file times and the HTTP "Date:" header.
#pragma once

#include <cstdint>
#include <ctime>

#include "vok/Date.h"
#include "vok/STRING.h"
#include "vok/Time.h"

namespace vok {

struct DateTime {
    // 1 January 1970, 00:00:00, offset 0.
    DateTime() = default;
    // UTC fields of t, with the local offset of that date.
    explicit DateTime(std::time_t t);

    // Seconds since 1970 of the UTC fields; utcOffset plays no part.
    std::time_t toUnixTime() const;
    // "05 Mar 2024 14:07:09"
    STRING toText() const;

    Date date{1, 1, 1970};
    Time time;
    std::int32_t utcOffset = 0;  // seconds east of UTC
};

// The record moved by offset seconds (whole minutes) and its zone:
// "02 Mar 2024 00:30:00 +0100".
STRING formatRFC822Date(const DateTime& dateTime, long offset);

}  // namespace vok
