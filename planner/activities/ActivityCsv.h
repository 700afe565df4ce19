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

// The time of a start or end field; a text without all six numbers or naming no existing
// moment raises the conversion error (an Exception with the offending text).
Timestamp activityCsvTimestamp(const vok::STRING& text);

class ActivityCsvImport {
public:
    ActivityCsvImport(ActivityData& data, TtheDataModule& dataModule, int userId);

    // Reads lines until one lacks a field or the file ends; a last line without its line end
    // is read like any other. A time that is not readable stops the import with the conversion
    // error; lines imported before stay.
    void run(std::istream& in);

    int imported = 0, rejected = 0, created = 0;
    // Windows-1252; one line per rejected line.
    std::string duplicates, ambiguities;
    // "n Zeile(n) importiert,\n..." in Windows-1252.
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
