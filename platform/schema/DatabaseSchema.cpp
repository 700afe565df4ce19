/*
 * Holds the schema's connection, either borrowed or owned through owned_, with connection_ naming
 * the one in use, and fills the table map from the engine's table list. keepOnly trims the tables
 * to those of a reference. The copy hooks accept every record and change nothing unless a subclass
 * overrides them.
 */
#include "platform/schema/DatabaseSchema.h"

#include "platform/db/Catalogue.h"
#include "platform/db/TDatabase.h"

namespace vok::vcl {

std::uint8_t getDatabaseType(const STRING& driverName) {
    const CI_STRING driver(driverName);
    if (driver == "ORACLE") return DATABASE_ORACLE;
    if (driver == "INTERBASE") return DATABASE_INTERBASE;
    if (driver == "STANDARD") return DATABASE_STANDARD;
    if (driver == "POSTGRESQL") return DATABASE_POSTGRESQL;
    if (driver == "SQLITE") return DATABASE_SQLITE;
    return DATABASE_OTHER;
}

DatabaseSchema::DatabaseSchema() = default;

DatabaseSchema::~DatabaseSchema() = default;

void DatabaseSchema::useConnection(TDatabase* database) {
    // Passing the current connection again returns early, so an owned connection is not freed
    // while it is still in use.
    if (database == connection_) return;
    owned_.reset();
    connection_ = database;
}

void DatabaseSchema::adoptConnection(std::unique_ptr<TDatabase> database) {
    owned_ = std::move(database);
    connection_ = owned_.get();
}

void DatabaseSchema::readFromDatabase(TDatabase* database) {
    useConnection(database);
    // The map is emptied first, so tables the engine no longer lists disappear.
    tables.clear();
    for (const Bde::TBLBaseDesc& entry : ListTables(*database)) {
        const STRING name = recordName(entry.szName);
        if (name.searchChar('.') >= 0) continue;  // owner-qualified; the plain name is listed too
        TableSchema read;
        // The definition is read into a local first, because getTable's insert can move other
        // tables; the reference is taken only just before the assignment.
        read.readDefinition(*database, name, recordName(entry.szTblType));
        TableSchema& table = getTable(name);
        table = std::move(read);
    }
}

TableSchema& DatabaseSchema::getTable(const STRING& name) { return tables.findOrInsert(name); }

int DatabaseSchema::findTable(const STRING& name) const { return tables.find(name); }

void DatabaseSchema::clearFlags() {
    for (TableSchema& table : tables) {
        table.visiting = false;
        table.done = false;
    }
}

ArrayOfStrings DatabaseSchema::keepOnly(const DatabaseSchema& reference) {
    ArrayOfStrings left;
    // The index advances only when a table is kept, because a removal shifts the next table into
    // position i.
    for (std::uint32_t i = 0; i < tables.getCount();) {
        if (reference.findTable(tables[i].name) >= 0) {
            ++i;
            continue;
        }
        left.push(tables[i].name);
        tables.removeElementAt(i);
    }
    return left;
}

bool DatabaseSchema::acceptRecord(const CopiedRecord&, const STRING&) { return true; }

void DatabaseSchema::beforePost(CopiedRecord&, const STRING&) {}

}  // namespace vok::vcl
