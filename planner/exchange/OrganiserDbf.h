#pragma once
// The dBASE table the organiser's PC software exchanges appointments in: one record per
// appointment with its day, start, end and alarm times as hour × 100 + minute, and its text.
// Records the planner wrote carry their text between "->" and "<-" and are left out when the
// table is read back.
#include <iosfwd>
#include <string>
#include <vector>

#include "planner/exchange/DbfTable.h"
#include "planner/exchange/ExchangedAppointment.h"

class TDataSet;

// DATUM, ANFANG, ENDE, ALARM, TEXT.
const std::vector<DbfField>& organiserFields();

struct OrganiserExport {
    std::string file;  // the whole table
    int lastId = 0;    // the highest of the given mark and the rows' ids
};

// One record per row of source, from its first; today goes into the file's header.
OrganiserExport writeOrganiserDbf(TDataSet& source, int lastId, const Timestamp& today);

// Reads the records to import: all but the planner's own. A table without the five fields of
// their types raises the damaged-file Exception naming the field. A record is refused and
// counted when its day cannot be read or lies outside the planner's dates, when a time is not
// a whole hour × 100 + minute of a day (hours 0-23, minutes 0-59), or when a time field holds
// text. An alarm after the start is dropped and counted.
ImportedRows readOrganiserDbf(const DbfReader& table);
