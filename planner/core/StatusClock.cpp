/*
 * Computes the status clock's text and the wait until the next full minute.
 */
#include "planner/core/StatusClock.h"

#include "vok/formatDateTime.h"

int clockInterval(const Timestamp& now) { return 60000 - now.second * 1000 - now.millisecond; }

std::string clockText(const Timestamp& now) { return vok::formatDateTime("hh:nn", now); }
