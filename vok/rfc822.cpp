#include <cstdio>
#include <cstdlib>

#include "vok/DateTime.h"

namespace vok {

namespace {

// Division rounding toward minus infinity, so that carries work for negative values.
long floorDivide(long value, long divisor) {
    const long quotient = value / divisor;
    return value % divisor < 0 ? quotient - 1 : quotient;
}

}  // namespace

STRING formatRFC822Date(const DateTime& dateTime, long offset) {
    DateTime moved = dateTime;
    if (offset != 0) {
        // The offset's odd seconds are dropped; minutes and hours carry into the date.
        const long minutes = moved.time.minute + offset % 3600 / 60;
        const long hours = moved.time.hour + offset / 3600 + floorDivide(minutes, 60);
        moved.time.minute = std::uint8_t(minutes - floorDivide(minutes, 60) * 60);
        moved.time.hour = std::uint8_t(hours - floorDivide(hours, 24) * 24);
        moved.date.addDays(std::int32_t(floorDivide(hours, 24)));
    }
    const long zone = offset / 3600 * 100 + offset % 3600 / 60;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, " %c%04ld", zone < 0 ? '-' : '+', std::labs(zone));
    STRING text = moved.toText();
    text += suffix;
    return text;
}

}  // namespace vok
