#pragma once
// Creates the planner's tables with the keys the programs rely on, on either backend.
#include <string>
#include <vector>

class TDatabase;

// The statements for "sqlite" or "postgresql", in order.
std::vector<std::string> plannerTableStatements(const std::string& driver);
// Runs them in one transaction.
void CreatePlannerTables(TDatabase& db);
// The same for a database that holds no tables yet (a new embedded database); a database
// with tables is left as it is.
void CreatePlannerTablesIfEmpty(TDatabase& db);
