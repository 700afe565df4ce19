#pragma once
// The planner's tables as the shipped schema file (data/ORVELLA.XML) defines them, built into
// the programs, so that the planner creates its own database exactly as the administration
// program does.
#include "platform/schema/DatabaseSchema.h"

namespace vok::vcl {

// The schema file's text as it was built in.
const char* plannerSchemaText();
// Fills the schema from it: tables and version.
void readPlannerSchema(DatabaseSchema& schema);
// Creates the planner's tables and the version row in one transaction, in the SQL of the
// database's backend.
void createPlannerTables(TDatabase& database);
// What the planner does with its database when it opens it: an empty one gets the tables as
// above; one that holds every planner table but no version row (made by an older planner) is
// given what the schema file added since, as Check gives it (indexes, an automatic key), and
// the version row, in one transaction, its rows untouched. Anything else is left as it is.
void preparePlannerDatabase(TDatabase& database);

}  // namespace vok::vcl
