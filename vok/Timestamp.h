// A naive local date and time to the millisecond: what the databases hold, what the clock
// gives and what the programs' files are written from.
#pragma once

#include <compare>

namespace vok {

struct Timestamp {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;

    friend bool operator==(const Timestamp&, const Timestamp&) = default;
    friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
};

}  // namespace vok
