#pragma once
// The dBASE table the organiser's PC software exchanges appointments in: one record per
// appointment with its day, start, end and alarm times as hour × 100 + minute, and its text.
// Records the planner wrote carry their text between "->" and "<-" and are left out when the
// table is read back.
#include <iosfwd>
#include <string>
#include <vector>

#include "planner/DbfTable.h"
#include "planner/ExchangedAppointment.h"

class TDataSet;

// DATUM, ANFANG, ENDE, ALARM, TEXT.
const std::vector<DbfField>& organiserFields();

struct OrganiserExport {
    std::string file;  // the whole table
    int lastId = 0;    // the highest of the given mark and the rows' ids
};

// One record per row of source, from its first; today goes into the file's header.
OrganiserExport writeOrganiserDbf(TDataSet& source, int lastId, const Timestamp& today);

ImportedRows readOrganiserDbf(const DbfReader& table);
