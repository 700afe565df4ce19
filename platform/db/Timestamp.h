#pragma once
// A naive local date and time to the millisecond, as the databases hold it.
#include <optional>
#include <string>
#include <string_view>

struct Timestamp {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;

    friend bool operator==(const Timestamp&, const Timestamp&) = default;
    friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
};

// "YYYY-MM-DD HH:MM:SS.mmm": the one form SQLite stores, so that values order and compare as text.
std::string formatTimestamp(const Timestamp& t);
// Accepts a date alone, minutes, seconds and up to six fraction digits (cut to milliseconds),
// with ' ' or 'T' between date and time. Nothing else: a malformed text gives no value.
std::optional<Timestamp> parseTimestamp(std::string_view text);
