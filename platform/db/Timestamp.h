#pragma once
// The databases' text form of a date and time.
#include <optional>
#include <string>
#include <string_view>

#include "vok/Timestamp.h"

using vok::Timestamp;

// "YYYY-MM-DD HH:MM:SS.mmm": the one form SQLite stores, so that values order and compare as text.
std::string formatTimestamp(const Timestamp& t);
// Accepts a date alone, minutes, seconds and up to six fraction digits (cut to milliseconds),
// with ' ' or 'T' between date and time. Nothing else: a malformed text gives no value.
std::optional<Timestamp> parseTimestamp(std::string_view text);
