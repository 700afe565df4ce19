/*
 * Gives the status clock's HH:MM text and the milliseconds until the next whole minute, e.g. 12.5
 * s past gives 47500.
 */
#include "planner/StatusClock.h"

#include <cstdio>

int clockInterval(const Timestamp& now) { return 60000 - now.second * 1000 - now.millisecond; }

std::string clockText(const Timestamp& now) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u:%02u", static_cast<unsigned>(now.hour) % 100u,
                  static_cast<unsigned>(now.minute) % 100u);
    return text;
}
