#pragma once
// What a copy (Upgrade, Backup, Restore) is about to do, told before it does it: the records it
// replaces and the records it brings, and what of the destination the source lacks.
#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

#include "vok/STRING.h"

namespace vok::vcl {
class DatabaseSchema;
}

struct CopyPreview {
    vok::STRING action;  // "Upgrade", "Backup" or "Restore"
    vok::STRING source, destination;  // the aliases
    std::int64_t sourceRecords = 0, destinationRecords = 0;
    std::int32_t sourceVersion = -1;           // -1: none
    std::optional<std::time_t> sourceWritten;  // an SQLite file's time
    // One line for each table and column of the destination that the source lacks.
    std::vector<vok::STRING> lacking;
};

// "Restore replaces 20,012 records in ORVELLA with 1 record from ORVELLA_BACKUP (version 12,
// written 2026-12-15 21:00:03). Continue?", with the lines of what the source lacks before the
// question.
vok::STRING copyQuestion(const CopyPreview& preview);

// "1 record", "20,012 records".
vok::STRING recordCount(std::int64_t records);

// The tables and columns of the destination schema that the source schema lacks, as the lines
// of the question ("ORVELLA_BACKUP lacks the column activities.TRANSFERED: it will be empty in
// ORVELLA.").
std::vector<vok::STRING> lackingInSource(const vok::vcl::DatabaseSchema& source,
                                         const vok::vcl::DatabaseSchema& destination, const vok::STRING& sourceAlias,
                                         const vok::STRING& destinationAlias);

// Whether the schema holds at least one table of the reference.
bool holdsAnyTableOf(const vok::vcl::DatabaseSchema& schema, const vok::vcl::DatabaseSchema& reference);
