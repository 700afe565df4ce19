#pragma once
// What a backend offers the layer: statements with positional parameters, transactions and
// the catalogue. One implementation over libsqlite3, one over libpq.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Bde.h"
#include "platform/db/FieldValue.h"
#include "platform/db/TFieldType.h"

struct ColumnInfo {
    std::string name;
    TFieldType type = ftUnknown;  // ftUnknown: an expression; the values tell
    int size = 0;                 // characters of a string column
};

class Statement {
public:
    virtual ~Statement() = default;
    // Runs the statement with these values for its parameters 1..n.
    virtual void execute(const std::vector<FieldValue>& params) = 0;
    // Moves to the next row of the result; false at its end.
    virtual bool fetch() = 0;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    virtual FieldValue value(std::size_t column) const = 0;
    virtual long rowsAffected() const = 0;
};

class Connection {
public:
    virtual ~Connection() = default;
    // The statement's parameters are written "?1".."?n" (SQLite) or "$1".."$n" (PostgreSQL).
    virtual char placeholder() const = 0;
    virtual std::unique_ptr<Statement> prepare(const std::string& sql) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // The key a row got from the database when it was inserted without one (SQLite's rowid).
    virtual std::int64_t lastInsertKey() = 0;
    // PostgreSQL answers an insert with the key it gave through " returning <key>".
    virtual bool supportsReturning() const = 0;

    virtual std::vector<Bde::TBLBaseDesc> listTables() = 0;
    virtual std::vector<Bde::FLDDesc> listFields(const std::string& table) = 0;
    virtual std::vector<Bde::IDXDesc> listIndexes(const std::string& table) = 0;
    virtual std::vector<Bde::VCHKDesc> listValidityChecks(const std::string& table) = 0;
    virtual std::vector<Bde::RINTDesc> listReferences(const std::string& table) = 0;
};
