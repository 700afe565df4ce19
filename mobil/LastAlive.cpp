/*
 * Writes the last-alive moment as text and reads it back strictly: only text of the pattern's
 * exact shape that names a real date and time yields a moment.
 */
#include "mobil/LastAlive.h"

#include <charconv>
#include <chrono>

#include "vok/formatDateTime.h"

namespace {

constexpr const char* pattern = "yyyy-mm-dd hh:nn:ss";

}  // namespace

std::string lastAliveText(const vok::Timestamp& at) { return vok::formatDateTime(pattern, at); }

std::optional<vok::Timestamp> lastAliveTime(const std::string& text) {
    // Exactly the pattern's shape: digits where it has letters, its separators elsewhere.
    const std::string_view shape(pattern);
    if (text.size() != shape.size()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        const bool wanted = shape[i] >= 'a' && shape[i] <= 'z';
        // Each pattern letter needs a digit and any other character must match itself, so
        // "2001/07/03 08:05:09" fails at index 4.
        if (digit != wanted || (!wanted && text[i] != shape[i])) return std::nullopt;
    }
    auto number = [&text](std::size_t at, std::size_t length) {
        int value = 0;
        std::from_chars(text.data() + at, text.data() + at + length, value);
        return value;
    };
    vok::Timestamp t{number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), number(17, 2), 0};
    // Every field is digits here, so from_chars always parses; ok() rejects a day like 2001-02-30,
    // and the time limits are checked by hand.
    const std::chrono::year_month_day day{std::chrono::year{t.year}, std::chrono::month{static_cast<unsigned>(t.month)},
                                          std::chrono::day{static_cast<unsigned>(t.day)}};
    if (!day.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return t;
}
