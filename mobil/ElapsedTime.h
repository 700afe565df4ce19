#pragma once
// The recorder's clock text for the time since the last start.
#include <cstdint>
#include <string>

// "hh:mm:ss" of the whole seconds in milliseconds; the hours take more digits beyond 99, a
// negative span (a clock that went back) shows 00:00:00.
std::string elapsedText(std::int64_t milliseconds);
