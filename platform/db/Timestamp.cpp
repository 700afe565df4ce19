/*
 * Writes and reads the text form of a timestamp. formatTimestamp pads every part with zeros.
 * parseTimestamp moves a position forward through readNumber and expect, which advance it only on
 * success. It checks the date against the month's length and reads time parts only when text
 * follows the date.
 */
#include "platform/db/Timestamp.h"

#include <cstdio>

#include "vok/Date.h"

namespace {

// Reads exactly `digits` decimal digits at `pos`.
bool readNumber(std::string_view text, std::size_t& pos, std::size_t digits, int& out) {
    // Requires the full digit count, so a one-digit month fails instead of being read short.
    if (pos + digits > text.size()) return false;
    int v = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pos += digits;
    out = v;
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::string formatTimestamp(const Timestamp& t) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.millisecond);
    return buf;
}

std::optional<Timestamp> parseTimestamp(std::string_view text) {
    Timestamp t;
    std::size_t pos = 0;
    if (!readNumber(text, pos, 4, t.year) || !expect(text, pos, '-') || !readNumber(text, pos, 2, t.month) ||
        !expect(text, pos, '-') || !readNumber(text, pos, 2, t.day))
        return std::nullopt;
    // The day is checked against the length of that month in that year, so day 30 of month 2 is
    // refused.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > vok::daysInMonth(t.month, t.year)) return std::nullopt;
    if (pos < text.size()) {
        if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
        ++pos;
        // Hours and minutes come together; seconds are optional, and a fraction may follow only
        // after seconds.
        if (!readNumber(text, pos, 2, t.hour) || !expect(text, pos, ':') || !readNumber(text, pos, 2, t.minute))
            return std::nullopt;
        if (pos < text.size() && (!expect(text, pos, ':') || !readNumber(text, pos, 2, t.second))) return std::nullopt;
        if (pos < text.size()) {
            if (!expect(text, pos, '.')) return std::nullopt;
            std::size_t digits = 0;
            int scale = 100;
            for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
                // Fraction digits weigh 100, 10, 1 and then 0: ".5" gives 500 ms and ".123456"
                // gives 123, since digits past the third add nothing.
                t.millisecond += (text[pos] - '0') * scale;
                scale /= 10;
            }
            // No fraction digits, more than six, or anything after them refuses the text.
            if (digits == 0 || digits > 6 || pos != text.size()) return std::nullopt;
        }
        // The time is range-checked after parsing; a date alone never reaches this check.
        if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    }
    return t;
}
