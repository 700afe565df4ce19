#include "vok/timezone.h"

#include <ctime>
#include <mutex>
#include <time.h>

namespace vok {

namespace {

struct ZoneState {
    long west = 0;
};

std::once_flag zoneOnce;
ZoneState zone;

// The local broken-down time at noon of the date, with the zone's offset and
// daylight flag filled in. Noon keeps clear of the night-time switch-over.
std::tm localNoon(const Date& date) {
    initTimeZone();
    std::tm local{};
    local.tm_year = date.year - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    if (mktime(&local) == std::time_t(-1)) {
        local.tm_isdst = 0;
        local.tm_gmtoff = -zone.west;
    }
    return local;
}

}  // namespace

void initTimeZone() {
    std::call_once(zoneOnce, [] {
        tzset();
        zone.west = ::timezone;
    });
}

bool isDaylightSaving(const Date& date) { return localNoon(date).tm_isdst > 0; }

std::int32_t getUtcOffset(const Date& date) { return std::int32_t(localNoon(date).tm_gmtoff); }

}  // namespace vok
