/*
 * Turns a millisecond span into clock text: 3723999 ms drops to 3723 s, shown as 01:02:03.
 */
#include "mobil/ElapsedTime.h"

#include <cstdio>

std::string elapsedText(std::int64_t milliseconds) {
    const long long seconds = milliseconds > 0 ? milliseconds / 1000 : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}
