#pragma once
// Which days of the shown month the month calendar marks: days on which one of the user's
// appointments starts, and holidays of the holiday table. An appointment day that is also a
// holiday shows as an appointment day.
#include <array>
#include <cstdint>

class DayMarks {
public:
    // Days outside 1..31 are ignored.
    void set(int day, bool flag);
    bool isSet(int day) const;
    void clear() { flags_.fill(0); }

private:
    // Indexed by day of the month; 0 stays clear.
    std::array<std::uint8_t, 32> flags_{};
};

enum class DayStyle { normal, appointment, holiday };

// The style of a day cell of the shown month; day 0 (a header or empty cell) is always normal.
DayStyle dayStyle(int day, const DayMarks& marks, int month, int year);
