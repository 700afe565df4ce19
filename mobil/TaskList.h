#pragma once
// Reading the planner's task file into the recorder's task list.
#include <iosfwd>

#include "mobil/TASK_ENTRY.h"

// Orders the display texts byte by byte as unsigned characters: case-sensitive, "B" before "a",
// a text before every longer text it begins. Negative, zero or positive.
int CompareTasks(const TASK_ENTRY& a, const TASK_ENTRY& b);

// Reads a task file: the header line, then one task per record, fields found by name without
// regard to case. Rows whose ID, project or title is empty are skipped; a last line without a
// line end is read like any other. The list is emptied first and sorted by CompareTasks at the end.
// An ID that is empty or no decimal integer raises the library's numeric-format error; the
// tasks read before it stay in the list, unsorted.
void readTaskList(std::istream& in, TaskEntries& entries);
