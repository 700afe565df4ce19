#pragma once
// All tables of one database with the connection they were read from or go to, the schema
// version, and the operations on the whole: reading from the engine or the schema file,
// comparing, SQL scripts and creation, emptying and copying in dependency order. The copy
// runs through the virtual hooks, which a program may override.
#include <cstdint>
#include <memory>
#include <string>

#include "vok/ArrayOfStrings.h"
#include "vok/SortedArray.h"
#include "platform/schema/CopiedRecord.h"
#include "platform/schema/DBconnector.h"
#include "platform/schema/TableSchema.h"

class BulkInsert;
class TDatabase;

namespace vok::vcl {

class ProgressLoger;

// Database type codes derived from an alias's driver name; the Oracle, PostgreSQL and SQLite
// codes change the SQL text.
enum DatabaseType : std::uint8_t {
    DATABASE_STANDARD = 0,
    DATABASE_ORACLE = 1,
    DATABASE_INTERBASE = 2,
    DATABASE_OTHER = 3,
    DATABASE_POSTGRESQL = 4,
    DATABASE_SQLITE = 5,
};

// "ORACLE" 1, "INTERBASE" 2, "STANDARD" 0, "POSTGRESQL" 4, "SQLITE" 5, anything else 3 (any
// case).
std::uint8_t getDatabaseType(const STRING& driverName);

// The tables ordered by name without regard to case, no two names equal.
using TableMap = Map<TableSchema>;

class DatabaseSchema {
public:
    DatabaseSchema();
    DatabaseSchema(const DatabaseSchema&) = delete;
    DatabaseSchema& operator=(const DatabaseSchema&) = delete;
    // Virtual: the program creates its own subclass and releases it through this type.
    // Closes an owned connection.
    virtual ~DatabaseSchema();

    // Hooks of the table copy.
    // Adds one record to the destination table: beforePost, then the values.
    virtual void copyRecord(CopiedRecord& record, BulkInsert& destination, const STRING& physicalName);
    // Copies every accepted record of the source schema's table into this schema's, streaming
    // the rows (one statement prepared once, or COPY), in a transaction unless one is open;
    // the number of records. Values pass unchanged: integers in full width, nulls as null
    // (a null text only becomes '' where the destination column requires a value).
    virtual int copyTable(DatabaseSchema& source, const STRING& physicalName, ProgressLoger* logger);
    // Asked of the source schema for every record; false skips it.
    virtual bool acceptRecord(const CopiedRecord& source, const STRING& physicalName);
    // Called on the destination schema after the values are set, before they are written.
    virtual void beforePost(CopiedRecord& destination, const STRING& physicalName);

    // The database read from or written to; null in a new schema.
    TDatabase* connection() const { return connection_; }
    bool ownsConnection() const { return owned_ != nullptr; }
    // Uses a database the caller keeps; an owned one is closed and freed first.
    void useConnection(TDatabase* database);
    // Takes a database over; it is closed and freed with the schema or when replaced.
    void adoptConnection(std::unique_ptr<TDatabase> database);

    TableMap tables;
    std::int32_t dbVersion = -1;  // -1: none known

    // Replaces the tables by what the engine reports for the database (tables whose name
    // holds a '.' are skipped) and uses it as the connection. The version is not touched.
    void readFromDatabase(TDatabase* database);
    // The table of that name, inserted empty when missing; inserting moves later tables, so
    // references taken before are no longer valid.
    TableSchema& getTable(const STRING& name);
    int findTable(const STRING& name) const;
    void clearFlags();
    // Leaves out every table the reference lacks, so that emptying and copying never touch
    // a table the schema does not know; the names of those tables, in this schema's spelling.
    ArrayOfStrings keepOnly(const DatabaseSchema& reference);
    // The rows of the table of that name in the connection's database.
    std::int64_t countRecords(const STRING& tableName);

    // The schema file: replaces tables and version by the file's content. OpenReadError when
    // the file cannot be read. Exception, the schema unchanged, when the file is larger than a
    // schema file can be, when the parser had problems (the first 20 of its messages, with
    // line and column, and how many more), when the file defines no table, or when a name
    // that reaches SQL is no plain name (letters, digits, underscores, not starting with a
    // digit), longer than its record, or defined twice (tables; fields and links in their
    // table; indexes, under the name they are created by, in the schema): every such refusal
    // names the file and the line. BadNumericFormatError for a malformed number, its message
    // naming file, line and attribute.
    void readFromXmlFile(const STRING& path);
    // The same from a schema file's text; the source name goes into the messages.
    void readFromXmlText(const std::string& text, const STRING& sourceName);
    // The DATABASE element holding the whole schema; the caller owns it.
    std::unique_ptr<xml::Any> toXml() const;

    // The differences of this (actual) schema from the reference, one line each, empty when
    // it matches. Adjusts this schema where the comparison is lenient.
    STRING compare(const DatabaseSchema& reference);

    // The statements of a table after those of its masters.
    void collectCreateStatements(const STRING& tableName, std::uint8_t databaseType, ArrayOfStrings& statements);
    // Every table's statements, masters first. Exception for a schema without tables or a
    // field type that has no column type.
    ArrayOfStrings getCreateStatements(std::uint8_t databaseType);
    // Every table's statements and the version row; writes alias + ".sql" to the program's
    // temporary folder (privateTemporaryFolder), connects (owned connection) and runs them in
    // one transaction: a failing statement rolls everything back, the version row too, and
    // raises. An unknown field type, a schema without tables or a script that cannot be
    // written raises before anything is run.
    void createDatabase(const DBconnector& connector, std::uint8_t databaseType);
    // The same on a database the caller keeps open, in the SQL of its backend; no script.
    void createTables(TDatabase& database);
    // Gives the tables of this (actual) schema's connection what the reference has added since
    // they were made, in one transaction, and reads the schema again: every secondary index
    // they lack ("Index created: P.name") or whose definition differs ("Index rebuilt: P.name"),
    // and on PostgreSQL the default of an automatic key ("Automatic key created: P.field").
    STRING mendSchema(const DatabaseSchema& reference);
    // Writes this schema's version into the CONFIG table of the database (nothing when none is
    // known).
    void writeVersionRow(TDatabase& database) const;
    // The DROP statements of a table after those of the tables depending on it.
    void collectDropStatements(const STRING& tableName, std::uint8_t databaseType, ArrayOfStrings& statements);
    // alias + "_drop.sql" and alias + "_synonym.sql" in the program's temporary folder; nothing
    // is run. A script that cannot be written raises the library's file error naming it.
    void writeDropScript(const DBconnector& connector, std::uint8_t databaseType);
    void writeSynonymScript(const DBconnector& connector, std::uint8_t databaseType);

    // Removes every record of a table after those of the tables depending on it, each table
    // in a transaction of its own. A table the schema does not hold (named only by a link of
    // another) is left as it is.
    void emptyTable(const STRING& tableName);
    void emptyDatabase();
    // Copies the source's table of that name into this schema's after the tables it depends
    // on; the number of records.
    int copyTableRecursive(DatabaseSchema& source, const STRING& tableName, ProgressLoger* logger);
    // Empties this (destination) database, then copies every table of it that the source
    // has, masters first; the number of records. A column the source lacks stays null, or
    // takes its default where the destination makes one (an automatic key). All or nothing: emptying and copying run in
    // one transaction of the destination (unless the caller holds one), and the source is
    // read in one snapshot (unless the caller holds a transaction on it).
    int copyDatabase(DatabaseSchema& source, ProgressLoger* logger);

private:
    void runCreateStatements(TDatabase& database, const ArrayOfStrings& statements) const;

    TDatabase* connection_ = nullptr;
    std::unique_ptr<TDatabase> owned_;
};

}  // namespace vok::vcl
