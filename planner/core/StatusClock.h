#pragma once
// The status bar's clock: it shows hours and minutes and ticks again at the next full minute.
#include <string>

#include "platform/db/Timestamp.h"

// Milliseconds to the next full minute: 60000 - seconds * 1000 - milliseconds (1..60000).
int clockInterval(const Timestamp& now);
// "HH:MM".
std::string clockText(const Timestamp& now);
