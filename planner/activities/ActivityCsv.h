#pragma once
// The activity CSV: one line per activity, start, end, task title and project name, no header,
// CR LF, Windows-1252. Rows are matched to tasks by title and project name; the import creates
// missing tasks and rejects lines already present or naming more than one task.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "planner/activities/ActivityData.h"

// 03.07.2001 08:00:00; the date alone when the time is 0:00:00; empty for no value.
std::string activityCsvTime(const std::optional<Timestamp>& t);
// start,end,"title","project" and CR LF; the texts as they are, quotes inside not doubled.
std::string activityCsvLine(const ActivityRow& row);
// Writes one line per row of the activity list, from its first row.
void writeActivityCsv(std::ostream& out, ActivityData& data);

// The time of a start or end field: six numbers, or the date alone for midnight as the export
// writes it; a year of one or two digits is read in the planner's window. Read only when it
// names an existing moment within the planner's dates.
enum class CsvTime { read, unreadable, outOfRange };
CsvTime readActivityCsvTime(const vok::STRING& text, Timestamp& out);

class ActivityCsvImport {
public:
    ActivityCsvImport(ActivityData& data, TtheDataModule& dataModule, int userId);

    // Reads lines until one lacks a field or the file ends; a last line without its line end
    // is read like any other. A line whose start or end cannot be read or lies outside the
    // planner's dates is refused and counted.
    void run(std::istream& in);

    int imported = 0, rejected = 0, created = 0;
    // Of the rejected lines: those with a time that cannot be read, and with one outside the
    // planner's dates.
    int unreadable = 0, outOfRange = 0;
    // Windows-1252; one line per rejected line.
    std::string duplicates, ambiguities;
    // "n Zeile(n) importiert,\n...", then a line per kind of refused time, in Windows-1252.
    std::string summary() const;

private:
    struct KnownActivity {
        int task;
        long long start, end;  // to the second
        bool operator==(const KnownActivity&) const = default;
        struct Hash {
            std::size_t operator()(const KnownActivity& k) const noexcept;
        };
    };
    std::vector<int> findTasks(const vok::STRING& title, const vok::STRING& project);
    void createTask(const vok::STRING& title, const vok::STRING& project);

    ActivityData& data_;
    TtheDataModule& dataModule_;
    int userId_;
};
