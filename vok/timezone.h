// The process's time-zone state and daylight saving by date, from the system's
// zone rules (TZ and the zone database).
#pragma once

#include <cstdint>

#include "vok/Date.h"

namespace vok {

// Reads the zone setting once per process; safe to call first from several threads.
void initTimeZone();

// Whether daylight saving time is in force at noon of the local date.
bool isDaylightSaving(const Date& date);
// Seconds east of UTC at noon of the local date.
std::int32_t getUtcOffset(const Date& date);

}  // namespace vok
