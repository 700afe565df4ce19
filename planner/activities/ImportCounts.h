#pragma once
// What an import of recorded activities did, for its closing report: the rows it created,
// the intervals it found stored already, and the records it refused, by reason. Every import
// of recorded time counts with it, so that all of them report alike.
#include <array>
#include <string>

class ImportCounts {
public:
    enum class Refusal {
        unreadableId,    // the ID is no decimal number
        unreadableTime,  // the time cannot be read or lies outside the planner's dates
        foreignTask,     // the task is not one of the user's own
        endBeforeStart,  // the interval ends before it starts (a clock set back)
        stopAlone,       // a stop record that ends no run: its start is not in the input
    };

    void refuse(Refusal reason) { ++refusals_[static_cast<std::size_t>(reason)]; }
    int refused(Refusal reason) const { return refusals_[static_cast<std::size_t>(reason)]; }
    int refused() const;
    // Adds the other's counts to these.
    ImportCounts& operator+=(const ImportCounts& other);

    // Windows-1252: the created, present and refused counts, one line each, then one line per
    // reason that occurred; first a note when the last activity was still running.
    std::string report(bool lastUnfinished = false) const;

    int created = 0, present = 0;

private:
    std::array<int, 5> refusals_{};
};
