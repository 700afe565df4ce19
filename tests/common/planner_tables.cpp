// Writes the statements that make the planner's tables and its version row, as the schema file
// built into the programs defines them, for each backend: sqlite.sql and postgresql.sql in the
// folder given, each statement followed by a line "/". The database layer's tests make their
// planner database from these (tests/platform/db/DbTestEnvironment.h) without linking the kit.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "common/PlannerSchema.h"
#include "platform/schema/DatabaseSchema.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: planner_tables <folder>\n";
        return 2;
    }
    vok::vcl::DatabaseSchema schema;
    vok::vcl::readPlannerSchema(schema);
    const struct {
        const char* file;
        std::uint8_t type;
    } backends[] = {{"sqlite.sql", vok::vcl::DATABASE_SQLITE}, {"postgresql.sql", vok::vcl::DATABASE_POSTGRESQL}};
    for (const auto& backend : backends) {
        std::ofstream out(std::string(argv[1]) + "/" + backend.file, std::ios::binary);
        for (const vok::STRING& statement : schema.getCreateStatements(backend.type))
            out << statement.toStdString() << "\n/\n";
        if (schema.dbVersion > 0)
            out << "INSERT INTO CONFIG ( ENTRY_NAME, INT_VALUE ) VALUES ('dbVersion', " << schema.dbVersion << ")\n/\n";
        if (!out.flush()) {
            std::cerr << "planner_tables: cannot write " << backend.file << "\n";
            return 1;
        }
    }
    return 0;
}
