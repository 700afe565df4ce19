#pragma once
// The comma-separated file a German Outlook 2000 exports and imports: every field quoted (a
// quote inside doubled), lines ended by LF, texts in Windows-1252. Rows the planner wrote carry
// the category "Orvellar" and are left out when such a file is read back.
#include <iosfwd>
#include <string>

#include "planner/exchange/ExchangedAppointment.h"

class TDataSet;

// Writes the header and one line per row of source, from its first; gives the highest of
// lastId and the rows' ids. Line breaks inside a text stay inside its quotes.
int writeOutlookCsv(std::ostream& out, TDataSet& source, int lastId);

// The file's header lacks a column the import needs; what() names it in a German sentence.
struct MissingOutlookColumn {
    std::string message;
};

// Reads the rows to import: all but the planner's own. The file may be Windows-1252, UTF-8 or
// UTF-16 (see utf8OfTextFile); fields are found by their header names, in any order and case,
// and may be separated by ',' or ';' (as the header line is). A last line without its line
// break is read like any other. An alarm after the start is dropped and counted. Raises
// MissingOutlookColumn when the header lacks the title, start or end.
ImportedRows readOutlookCsv(std::istream& in);
