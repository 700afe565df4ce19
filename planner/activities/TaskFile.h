#pragma once
// The task file that the recorder offers its choice of tasks from: a header line, then one line
// per open task of the user, all fields quoted, texts in Windows-1252 with '"' and '\' doubled as
// the recorder's reader expects them.
#include <iosfwd>

// Files end their lines with CR LF; the mobile service's answer with LF alone.
void writeTaskList(std::ostream& out, int userId, const char* lineEnd = "\r\n");
