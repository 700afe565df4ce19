/*
 * Builds the planner tables from schema text compiled into the program, read as if it came from
 * ORVELLA.XML, either always or only when the database has no tables yet.
 */
#include "vok/vcl/PlannerSchema.h"

#include "platform/db/TDatabase.h"
#include "vok/vcl/PlannerSchemaText.h"

namespace vok::vcl {

const char* plannerSchemaText() { return builtInPlannerSchema; }

void readPlannerSchema(DatabaseSchema& schema) { schema.readFromXmlText(plannerSchemaText(), "ORVELLA.XML"); }

void createPlannerTables(TDatabase& database) {
    DatabaseSchema schema;
    readPlannerSchema(schema);
    schema.createTables(database);
}

void createPlannerTablesIfEmpty(TDatabase& database) {
    if (database.connection().listTables().empty()) createPlannerTables(database);
}

}  // namespace vok::vcl
