#pragma once
// The day plan's half-hour rows: their time labels, which rows are working time, which rows an
// appointment covers, and the order in which a day's appointments are written into the plan.
#include <array>
#include <string>
#include <vector>

#include "platform/db/Timestamp.h"

inline constexpr int dayRows = 48;
// Rows 16 to 32 (08:00 to 16:30) are working time.
inline constexpr int firstWorkRow = 16, lastWorkRow = 32;

// "08:30" for row 17.
std::string timeRowText(int row);
// The start of the row's half hour on the day given (whose time of day is not used).
Timestamp rowStart(Timestamp day, int row);
bool isWorkTimeRow(int row);

// How a cell of the day plan is filled.
enum class SlotBackground { timeRow, appointment, workTime, freeTime };
SlotBackground slotBackground(int column, int row, bool hasText);

// The rows an appointment covers, by the time of day of its start and end only; last may be
// below first (an end at midnight or earlier in the day), and the first row is written anyway.
struct SlotRange {
    int first, last;
    friend bool operator==(const SlotRange&, const SlotRange&) = default;
};
SlotRange slotRange(const Timestamp& start, const Timestamp& end);

// One appointment of the chosen day as the calendar reads it.
struct DayEntry {
    Timestamp start, end;
    std::string title;  // UTF-8
};

// Where one appointment goes: its title in row first, "|" in the rows after it up to last.
struct Placement {
    SlotRange rows;
    int entry;  // index into the entries laid out
};

// The appointments in the order they are written into the plan: by start, then end, then
// title, so that one that starts later is never hidden by one that started before it; the
// database returns them in no fixed order.
std::vector<Placement> layoutDay(const std::vector<DayEntry>& entries);

// For each row, the entry whose text the row shows after the placements were written in
// order, or -1 for an empty row.
std::array<int, dayRows> rowOwners(const std::vector<Placement>& placements);
