#pragma once
// The comma-separated file a German Outlook 2000 exports and imports: every field quoted,
// lines ended by LF, texts in Windows-1252. Rows the planner wrote carry the category
// "Orvellar" and are left out when such a file is read back.
#include <iosfwd>

#include "planner/ExchangedAppointment.h"

class TDataSet;

// Writes the header and one line per row of source, from its first; gives the highest of
// lastId and the rows' ids. Texts are written as they are, quotes and line breaks included.
int writeOutlookCsv(std::ostream& out, TDataSet& source, int lastId);

// Reads the rows to import: all but the planner's own; a last line without its line break
// is not read.
ImportedRows readOutlookCsv(std::istream& in);
