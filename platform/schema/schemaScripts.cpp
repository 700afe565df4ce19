// SQL scripts of a schema and the creation of its tables in an empty database.
#include <cerrno>
#include <cstdint>

#include "platform/db/Exception.h"
#include "platform/db/TQuery.h"
#include "vok/basic_ofstream.h"
#include "vok/exceptions.h"
#include "vok/formatNumber.h"
#include "platform/schema/DatabaseSchema.h"
#include "platform/schema/schemaFile.h"
#include "platform/schema/schemaTransaction.h"
#include "platform/schema/schemaWalk.h"

namespace vok::vcl {

namespace {

// The column type of a field for a database type; origin tells where the schema file defined
// the field.
STRING columnType(const Bde::FLDDesc& field, std::uint8_t databaseType, const STRING& origin) {
    const bool oracle = databaseType == DATABASE_ORACLE;
    switch (field.iFldType) {
        case Bde::fldZSTRING:
            return "VARCHAR(" + formatNumber(int{field.iUnits1}) + ")";
        case Bde::fldBLOB:
            if (oracle) return "CLOB";
            // PostgreSQL knows no BLOB type; the large objects of the schema are text
            if (databaseType == DATABASE_POSTGRESQL) return "TEXT";
            return "BLOB(" + formatNumber(int{field.iUnits1}) + ",1)";
        case Bde::fldINT16:
        case Bde::fldINT32:
            return oracle ? "NUMBER(10,0)" : "INTEGER";
        case Bde::fldFLOAT:
            return oracle ? "NUMBER" : "FLOAT";
        case Bde::fldTIMESTAMP:
            if (oracle) return "DATE";
            // the milliseconds the programs keep, as SQLite's text form holds them
            return databaseType == DATABASE_POSTGRESQL ? "TIMESTAMP(3)" : "TIMESTAMP";
        default:
            if (origin.isEmpty()) throw Exception("unkown type");
            throw Exception(("The " + origin + ": unkown type " + formatNumber(unsigned{field.iFldType}) +
                             " of field " + recordName(field.szName))
                                .toStdString());
    }
}

// The names of the numbered fields of a table joined by ','; a number outside the field list
// (or a table the schema lacks) gives an empty name.
STRING fieldNames(const TableSchema* table, const std::uint16_t* numbers, unsigned count) {
    STRING names;
    for (unsigned i = 0; i < count && i < 16; ++i) {
        if (i > 0) names += ',';
        if (table) names += table->fieldName(numbers[i]);
    }
    return names;
}

// The key of an index: its fields by name, each compared without regard to case where the
// index asks for it and the database can say so.
STRING indexKey(const TableSchema& table, const Bde::IDXDesc& index, std::uint8_t databaseType) {
    if (!index.bCaseInsensitive) return fieldNames(&table, index.aiKeyFld, index.iFldsInKey);
    STRING key;
    for (unsigned i = 0; i < index.iFldsInKey && i < 16; ++i) {
        if (i > 0) key += ',';
        const STRING name = table.fieldName(index.aiKeyFld[i]);
        if (databaseType == DATABASE_POSTGRESQL)
            key += "LOWER(" + name + ")";
        else if (databaseType == DATABASE_SQLITE)
            key += name + " COLLATE NOCASE";
        else
            key += name;
    }
    return key;
}

// The function that gives an automatic key its next value on PostgreSQL: the highest + 1, as
// the programs compute their ids themselves (a sequence would fall out of step with them).
STRING autoKeyFunction(const STRING& physical, const Bde::FLDDesc& field) {
    return physical + "_" + recordName(field.szName) + "_NEXT()";
}

// Creates (or replaces) that function.
STRING autoKeyFunctionStatement(const STRING& physical, const Bde::FLDDesc& field) {
    return "CREATE OR REPLACE FUNCTION " + autoKeyFunction(physical, field) +
           " RETURNS INTEGER LANGUAGE plpgsql AS 'BEGIN RETURN (SELECT COALESCE(MAX(" + recordName(field.szName) +
           "), 0) + 1 FROM " + physical + "); END'";
}

// Each statement followed by "\n/\n", into the program's temporary folder. A file that cannot
// be opened (or something other than a file that stands at its name) raises OpenWriteError, one
// that cannot be written whole WriteError, each naming the file.
void writeScript(const STRING& fileName, const ArrayOfStrings& statements) {
    const STRING path = temporaryFilePath(fileName);
    basic_ofstream<char> out(path);
    if (!out.is_open()) raiseFileError<OpenWriteError>(path, errno);
    for (const STRING& statement : statements) out << statement.c_str() << "\n/\n";
    out.close();
    if (out.fail()) raiseFileError<WriteError>(path, errno);
}

}  // namespace

void TableSchema::getCreateStatements(std::uint8_t databaseType, const DatabaseSchema& schema,
                                      ArrayOfStrings& statements) const {
    const STRING physical = getPhysicalName();
    const Bde::IDXDesc* primary = findPrimaryIndex();
    const bool postgres = databaseType == DATABASE_POSTGRESQL;
    STRING sql = "CREATE TABLE " + physical + " (";
    for (std::uint32_t i = 0; i < fields.getCount(); ++i) {
        const Bde::FLDDesc& field = fields[i];
        if (i > 0) sql += ',';
        sql += recordName(field.szName) + " " +
               columnType(field, databaseType, i < fieldOrigins.size() ? fieldOrigins[i] : STRING());
        if (field.bAutoKey && postgres) {
            statements.push(autoKeyFunctionStatement(physical, field));
            sql += " DEFAULT " + autoKeyFunction(physical, field);
        }
        for (const Bde::VCHKDesc& check : validities)
            if (check.bRequired && check.iFldNum == i + 1) sql += " NOT NULL";
        if (primary && primary->iFldsInKey == 1 && primary->aiKeyFld[0] == i + 1) sql += " PRIMARY KEY";
    }
    if (primary && primary->iFldsInKey > 1) {
        const STRING name = recordName(primary->szName);
        sql += ", CONSTRAINT " + (name.isEmpty() ? physical + "pk" : name) + " PRIMARY KEY (" +
               fieldNames(this, primary->aiKeyFld, primary->iFldsInKey) + ")";
    }
    for (const Bde::RINTDesc& link : references) {
        if (link.eType != Bde::rintDEPENDENT) continue;
        const STRING master = getTableName(recordName(link.szTblName));
        const int at = schema.findTable(master);
        const TableSchema* other = at < 0 ? nullptr : &schema.tables[static_cast<std::uint32_t>(at)];
        sql += ", CONSTRAINT " + recordName(link.szRintName) + " FOREIGN KEY (" +
               fieldNames(this, link.aiThisTabFld, link.iFldCount) + ") REFERENCES " + master + "(" +
               fieldNames(other, link.aiOthTabFld, link.iFldCount) + ")";
    }
    sql += ')';
    statements.push(sql);

    for (const Bde::IDXDesc& index : indexes)
        if (!index.bPrimary) statements.push(getIndexStatement(index, databaseType));
}

STRING TableSchema::getIndexStatement(const Bde::IDXDesc& index, std::uint8_t databaseType) const {
    const STRING physical = getPhysicalName();
    STRING name = recordName(index.szName);
    if (findField(name)) name = physical + "_" + name + "_IDX";  // an index may not be named like a field
    STRING sql = STRING("CREATE ") + (index.bUnique ? "UNIQUE " : "") + "INDEX " + name + " ON " + physical + " (" +
                 indexKey(*this, index, databaseType) + ")";
    if (index.iNotNullFld) sql += " WHERE " + fieldName(index.iNotNullFld) + " IS NOT NULL";
    return sql;
}

void DatabaseSchema::collectCreateStatements(const STRING& tableName, std::uint8_t databaseType,
                                             ArrayOfStrings& statements) {
    auto append = [&](const TableSchema& table) {
        table.getCreateStatements(databaseType, *this, statements);
        return 0;
    };
    walkTable(*this, tableName, 1, append);
}

void DatabaseSchema::collectDropStatements(const STRING& tableName, std::uint8_t, ArrayOfStrings& statements) {
    auto append = [&](const TableSchema& table) {
        statements.push("DROP TABLE " + table.getPhysicalName());
        return 0;
    };
    walkTable(*this, tableName, 0, append);
}

ArrayOfStrings DatabaseSchema::getCreateStatements(std::uint8_t databaseType) {
    if (tables.isEmpty()) throw Exception("The schema holds no table");
    ArrayOfStrings statements;
    walkAllTables(*this, [&](const STRING& name) {
        collectCreateStatements(name, databaseType, statements);
        return 0;
    });
    return statements;
}

void DatabaseSchema::createDatabase(const DBconnector& connector, std::uint8_t databaseType) {
    const ArrayOfStrings statements = getCreateStatements(databaseType);
    ArrayOfStrings script(statements);
    if (dbVersion > 0)
        script.push("INSERT INTO CONFIG ( ENTRY_NAME, INT_VALUE ) VALUES ('dbVersion', " + formatNumber(dbVersion) +
                    ")");
    writeScript(connector.alias + ".sql", script);

    adoptConnection(nullptr);
    auto database = std::make_unique<TDatabase>();
    connector.setUp(*database, false);
    // a database that was not there before is not left behind empty by a creation that fails
    const bool existed = database->DatabaseExists();
    database->Open();
    TDatabase& created = *database;
    adoptConnection(std::move(database));
    try {
        runCreateStatements(created, statements);
    } catch (...) {
        if (!existed) created.CloseRemovingEmptyFile();
        throw;
    }
}

void DatabaseSchema::createTables(TDatabase& database) {
    const std::uint8_t type = getDatabaseType(STRING::fromUtf8(database.DriverName()));
    runCreateStatements(database, getCreateStatements(type));
}

void DatabaseSchema::runCreateStatements(TDatabase& database, const ArrayOfStrings& statements) const {
    TQuery query;
    query.DatabaseName(database.DatabaseName());
    // nothing of a failed creation stays, not even the version row, and the caller hears of it
    inOwnTransaction(database, [&] {
        for (const STRING& statement : statements) {
            query.SQL().Clear();
            query.SQL().Add(statement.toStdString());
            query.ExecSQL();
        }
        writeVersionRow(database);
        return 0;
    });
}

void DatabaseSchema::writeVersionRow(TDatabase& database) const {
    if (dbVersion <= 0) return;
    TQuery query;
    query.DatabaseName(database.DatabaseName());
    query.SQL().Add("INSERT INTO CONFIG ( ENTRY_NAME, INT_VALUE ) VALUES ('dbVersion', :dbVersion)");
    query.ParamByName("dbVersion").AsInteger(dbVersion);
    query.ExecSQL();
}

STRING DatabaseSchema::mendSchema(const DatabaseSchema& reference) {
    const std::uint8_t type = getDatabaseType(STRING::fromUtf8(connection_->DriverName()));
    STRING mended;
    TQuery query;
    query.DatabaseName(connection_->DatabaseName());
    const auto execute = [&](const STRING& statement) {
        query.SQL().Clear();
        query.SQL().Add(statement.toStdString());
        query.ExecSQL();
    };
    inOwnTransaction(*connection_, [&] {
        for (const TableSchema& wanted : reference.tables) {
            const int at = findTable(wanted.name);
            if (at < 0) continue;
            const TableSchema& actual = tables[static_cast<std::uint32_t>(at)];
            const STRING physical = actual.getPhysicalName();
            for (const Bde::IDXDesc& index : wanted.indexes) {
                if (index.bPrimary) continue;
                const Bde::IDXDesc* found = actual.indexAnswering(wanted, index);
                if (found && actual.hasDefinitionOf(wanted, index, *found)) continue;
                if (found) execute("DROP INDEX " + recordName(found->szName));
                execute(wanted.getIndexStatement(index, type));
                mended +=
                    (found ? "Index rebuilt: " : "Index created: ") + physical + "." + recordName(index.szName) + "\n";
            }
            if (type != DATABASE_POSTGRESQL) continue;  // elsewhere the key's kind is its column's, made with the table
            for (const Bde::FLDDesc& field : wanted.fields) {
                const Bde::FLDDesc* found = actual.findField(recordName(field.szName));
                if (!field.bAutoKey || !found || found->bAutoKey) continue;
                execute(autoKeyFunctionStatement(physical, field));
                execute("ALTER TABLE " + physical + " ALTER COLUMN " + recordName(field.szName) + " SET DEFAULT " +
                        autoKeyFunction(physical, field));
                mended += "Automatic key created: " + physical + "." + recordName(field.szName) + "\n";
            }
        }
        return 0;
    });
    if (!mended.isEmpty()) readFromDatabase(connection_);
    return mended;
}

void DatabaseSchema::writeDropScript(const DBconnector& connector, std::uint8_t databaseType) {
    ArrayOfStrings statements;
    walkAllTables(*this, [&](const STRING& name) {
        collectDropStatements(name, databaseType, statements);
        return 0;
    });
    writeScript(connector.alias + "_drop.sql", statements);
}

void DatabaseSchema::writeSynonymScript(const DBconnector& connector, std::uint8_t) {
    ArrayOfStrings statements;
    for (const TableSchema& table : tables) {
        const STRING qualified = connector.user + "." + table.getPhysicalName();
        statements.push("CREATE OR REPLACE PUBLIC SYNONYM " + table.getPhysicalName() + " FOR " + qualified);
        for (const char* right : {"SELECT", "INSERT", "UPDATE", "DELETE"})
            statements.push(STRING("GRANT ") + right + " ON " + qualified + " TO PUBLIC");
    }
    writeScript(connector.alias + "_synonym.sql", statements);
}

}  // namespace vok::vcl
