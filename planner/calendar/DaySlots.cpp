#include "planner/calendar/DaySlots.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <tuple>

namespace {

constexpr long long msPerRow = 30LL * 60 * 1000;
// A 600th of a row (three seconds) of tolerance, so that a time a hair before a row's start
// still counts as that row.
constexpr long long toleranceMs = msPerRow / 600;

long long msOfDay(const Timestamp& t) { return ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond; }

}  // namespace

std::string timeRowText(int row) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", row / 2, row % 2 ? 30 : 0);
    return text;
}

Timestamp rowStart(Timestamp day, int row) {
    day.hour = row / 2;
    day.minute = row % 2 ? 30 : 0;
    day.second = day.millisecond = 0;
    return day;
}

bool isWorkTimeRow(int row) { return row >= firstWorkRow && row <= lastWorkRow; }

SlotBackground slotBackground(int column, int row, bool hasText) {
    if (column == 0) return SlotBackground::timeRow;
    if (hasText) return SlotBackground::appointment;
    return isWorkTimeRow(row) ? SlotBackground::workTime : SlotBackground::freeTime;
}

SlotRange slotRange(const Timestamp& start, const Timestamp& end) {
    // The tolerance would carry a start in the day's last three seconds past the last row.
    const int first = std::min(static_cast<int>((msOfDay(start) + toleranceMs) / msPerRow), dayRows - 1);
    // The end's row counts only once the end has passed its start: cut toward zero, so an
    // end in the day's first half hour gives row 0.
    const long long endRows = msOfDay(end) + toleranceMs - msPerRow;
    const int last = endRows > 0 ? std::min(static_cast<int>(endRows / msPerRow), dayRows - 1) : 0;
    return {first, last};
}

std::vector<Placement> layoutDay(const std::vector<DayEntry>& entries) {
    std::vector<int> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const DayEntry& x = entries[static_cast<std::size_t>(a)];
        const DayEntry& y = entries[static_cast<std::size_t>(b)];
        return std::tie(x.start, x.end, x.title) < std::tie(y.start, y.end, y.title);
    });
    std::vector<Placement> placements;
    for (int i : order) {
        const DayEntry& e = entries[static_cast<std::size_t>(i)];
        placements.push_back({slotRange(e.start, e.end), i});
    }
    return placements;
}

std::array<int, dayRows> rowOwners(const std::vector<Placement>& placements) {
    std::array<int, dayRows> owners;
    owners.fill(-1);
    for (const Placement& p : placements) {
        const int last = std::min(std::max(p.rows.first, p.rows.last), dayRows - 1);
        for (int row = p.rows.first; row <= last; ++row) owners[static_cast<std::size_t>(row)] = p.entry;
    }
    return owners;
}
