/*
 * Both functions go through milliseconds since 1970, so they cross day and month ends without
 * special cases.
 */
#include "planner/core/OrvellaTime.h"

double daysBetween(const Timestamp& a, const Timestamp& b) {
    return static_cast<double>(millisecondsOf(b) - millisecondsOf(a)) / (24.0 * 60 * 60 * 1000);
}

Timestamp addMinutes(const Timestamp& t, std::int64_t minutes) {
    return timestampOfMilliseconds(millisecondsOf(t) + minutes * 60000);
}
