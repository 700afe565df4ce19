#pragma once
// The activity CSV: one line per activity, start, end, task title and project name, no header,
// CR LF. Written in Windows-1252, each text in quotes with a quote inside doubled; read in
// Windows-1252 or UTF-8, as the file's bytes show. Rows are matched to tasks by title and
// project name; the import creates missing tasks and rejects lines already present or naming
// more than one task.
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "planner/activities/ActivityData.h"
#include "planner/core/ImportTransaction.h"
#include "planner/core/RefusedLines.h"

// 03.07.2001 08:00:00; the date alone when the time is 0:00:00; empty for no value.
std::string activityCsvTime(const std::optional<Timestamp>& t);
// start,end,"title","project" and CR LF; texts in Windows-1252 (a character it lacks as '?'),
// a quote inside doubled.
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

    // Reads every line and stores what it takes in one transaction, telling progress (in bytes
    // of the file) after each line; false, with nothing stored, when the user cancelled. The
    // file may be Windows-1252, UTF-8 (with or without its mark) or UTF-16 (with its mark).
    // Blank lines are skipped; a line that lacks a field, whose start or end cannot be read or
    // lies outside the planner's dates, or which ends before it starts, is refused and counted,
    // and the lines after it are read. A last line without its line end is read like any other.
    bool run(std::istream& in, const ImportProgress& progress);

    int imported = 0, rejected = 0, created = 0;
    // Of the rejected lines: those lacking a field, with a time that cannot be read, with one
    // outside the planner's dates, and those that end before they start.
    int incomplete = 0, unreadable = 0, outOfRange = 0, endBeforeStart = 0;
    // Windows-1252; one line per rejected line.
    std::string duplicates, ambiguities;
    // The lines refused for what they hold, by line number and title.
    RefusedLines refusedLines;
    // "n Zeile(n) importiert,\n...", a line per kind of refused line, then the first refused
    // lines by number and title; UTF-8.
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
    using TaskKey = std::pair<std::string, std::string>;  // title and project name, UTF-8
    void readTasks();
    std::vector<int> findTasks(const vok::STRING& title, const vok::STRING& project);
    void createTask(const vok::STRING& title, const vok::STRING& project);
    // Counts and names a refused line.
    void refuse(int& reason, int line, const vok::STRING& title, const char* why);

    ActivityData& data_;
    TtheDataModule& dataModule_;
    int userId_;
    std::map<TaskKey, std::vector<int>> tasks_;  // the user's tasks with a project
};
