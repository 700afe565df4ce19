#pragma once
// Reading the planner's task file into the recorder's task list.
#include <iosfwd>

#include "mobil/TASK_ENTRY.h"

// Orders the display texts byte by byte as unsigned characters: case-sensitive, "B" before "a",
// a text before every longer text it begins. Negative, zero or positive.
int CompareTasks(const TASK_ENTRY& a, const TASK_ENTRY& b);

// The lines of a task file that were skipped because of their ID.
struct SkippedTaskLines {
    int withoutId = 0;  // an empty ID
    int badId = 0;      // an ID that is no whole number above 0
    int hugeId = 0;     // an ID beyond the numbers a task can have
    int total() const { return withoutId + badId + hugeId; }
};

// Reads a task file: the header line, then one task per record, fields found by name without
// regard to case. Rows whose project or title is empty are not offered; a last line without a
// line end is read like any other. A row whose ID cannot name a task is skipped and counted.
// The list is emptied first and sorted by CompareTasks at the end.
SkippedTaskLines readTaskList(std::istream& in, TaskEntries& entries);
