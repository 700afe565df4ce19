#pragma once
// The engine's catalogue of an open database: tables, and per table its fields, indexes,
// validity checks and referential-integrity links; and the description of an alias.
#include <string>
#include <vector>

#include "platform/db/Bde.h"

class TDatabase;

std::vector<Bde::TBLBaseDesc> ListTables(TDatabase& db);
std::vector<Bde::FLDDesc> ListFields(TDatabase& db, const std::string& table);
// Every index, the primary one flagged; SQLite's INTEGER PRIMARY KEY counts as a primary
// unique index.
std::vector<Bde::IDXDesc> ListIndexes(TDatabase& db, const std::string& table);
// One record per column that must not be null.
std::vector<Bde::VCHKDesc> ListValidityChecks(TDatabase& db, const std::string& table);
// Links where this table is the dependent (eType 1) and where it is the master (eType 0).
std::vector<Bde::RINTDesc> ListReferences(TDatabase& db, const std::string& table);
// Name, description, physical name and type of an alias; false for an unknown alias.
bool DescribeAlias(const std::string& alias, Bde::DBDesc& description);
