/*
 * Reads the built-in schema text into a DatabaseSchema and uses the tables the connection lists to
 * decide whether the planner's database needs creating, mending or nothing. preparePlannerDatabase
 * checks first for a database with no tables at all, then for a full set of planner tables without
 * a version row. Only in that second case does it read the actual schema, mend it and write the
 * version row, all inside one transaction.
 */
#include "common/PlannerSchema.h"

#include <algorithm>
#include <cctype>

#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "common/PlannerSchemaText.h"
#include "platform/schema/schemaTransaction.h"

namespace vok::vcl {

namespace {

// Whether the database holds a table of every name the schema defines (names without regard to case).
bool holdsEveryTable(const std::vector<std::string>& present, const DatabaseSchema& schema) {
    for (const TableSchema& table : schema.tables) {
        const std::string wanted = table.getPhysicalName().toStdString();
        const bool found = std::any_of(present.begin(), present.end(), [&](const std::string& name) {
            // The two-range std::equal also compares lengths, so "config" matches "CONFIG" but
            // "CONFIGS" does not.
            return std::equal(name.begin(), name.end(), wanted.begin(), wanted.end(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
            });
        });
        if (!found) return false;
    }
    return true;
}

bool hasVersionRow(TDatabase& database) {
    TQuery query;
    query.DatabaseName(database.DatabaseName());
    query.SQL().Add("SELECT ENTRY_NAME FROM CONFIG WHERE ENTRY_NAME = 'dbVersion'");
    query.Open();
    return !query.Eof();
}

}  // namespace

const char* plannerSchemaText() { return builtInPlannerSchema; }

void readPlannerSchema(DatabaseSchema& schema) { schema.readFromXmlText(plannerSchemaText(), "ORVELLA.XML"); }

void createPlannerTables(TDatabase& database) {
    DatabaseSchema schema;
    readPlannerSchema(schema);
    schema.createTables(database);
}

void preparePlannerDatabase(TDatabase& database) {
    const std::vector<std::string> present = database.connection().listTables();
    if (present.empty()) return createPlannerTables(database);
    DatabaseSchema reference;
    readPlannerSchema(reference);
    // A database that lacks any planner table is left alone, and so is one that already has a
    // version row.
    if (!holdsEveryTable(present, reference) || hasVersionRow(database)) return;
    inOwnTransaction(database, [&] {
        DatabaseSchema actual;
        actual.readFromDatabase(&database);
        actual.mendSchema(reference);
        reference.writeVersionRow(database);
        return 0;
    });
}

}  // namespace vok::vcl
