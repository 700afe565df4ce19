#pragma once
// Appending to the activity file, which the planner may be importing at the same moment.
#include <string>

// Appends the record in one write on a descriptor opened for appending (the file is created
// with read and write permission for all). With withHeader, a file that is empty once opened
// gets the header line in the same write. False when the file could not be opened or written.
bool appendActivityRecord(const std::string& path, const std::string& record, bool withHeader);
