#pragma once
// One table's definition in the engine's descriptor records: fields, indexes, validity checks
// and referential-integrity links, read from the engine or from the schema file.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/db/Bde.h"
#include "vok/Array.h"
#include "vok/ArrayOfStrings.h"
#include "vok/STRING.h"

class TDatabase;

namespace vok::xml {
class Any;
class Element;
}  // namespace vok::xml

namespace vok::vcl {

class DatabaseSchema;

// The bare table name of an engine table reference: without directory (up to the last '\')
// and without extension (from the last '.'): C:\DATA\USER_TAB.DB gives USER_TAB.
STRING getTableName(const STRING& text);

// A name held in a descriptor record (UTF-8 bytes) as a library string, and back; a name too
// long for its record is cut to fit.
STRING recordName(const char* name);
template <std::size_t N>
void setRecordName(char (&target)[N], const STRING& name);

class TableSchema {
public:
    TableSchema() = default;
    explicit TableSchema(const STRING& tableName) : name(tableName) {}

    bool visiting = false;  // a dependency-ordered walk is inside this table
    bool done = false;      // such a walk has finished it
    STRING name;            // as the engine lists it or the schema file gives it
    STRING driverType;      // the engine's table type ("DBASE", ...); empty from the schema file
    Array<Bde::FLDDesc> fields;
    Array<Bde::IDXDesc> indexes;
    Array<Bde::VCHKDesc> validities;
    Array<Bde::RINTDesc> references;
    // Where the schema file defined the table and each of its fields ("schema file F, line L"),
    // for refusals that come later; empty for a table read from the engine or built in code.
    STRING origin;
    std::vector<STRING> fieldOrigins;

    // The name the table is opened and named by in SQL: with ".DBF" for a dBASE table.
    STRING getPhysicalName() const;
    // Replaces the definition by what the engine reports for the table of that name.
    void readDefinition(TDatabase& database, const STRING& tableName, const STRING& tableDriverType);

    // Lookups by name without regard to case; null when there is none.
    Bde::FLDDesc* findField(const STRING& fieldName);
    const Bde::FLDDesc* findField(const STRING& fieldName) const;
    const Bde::IDXDesc* findPrimaryIndex() const;
    const Bde::IDXDesc* findIndex(const STRING& indexName) const;
    // The check on the field of that name; a check whose field number lies outside the field
    // list matches nothing.
    const Bde::VCHKDesc* findValidity(const STRING& fieldName) const;
    const Bde::RINTDesc* findReference(const STRING& linkName) const;
    // Name of field number k (from 1); empty for a number outside the field list.
    STRING fieldName(unsigned number) const;

    // The other tables of the links of this type, in order, duplicates kept: eType 1 gives
    // the masters this table depends on, eType 0 the tables that depend on it.
    void getReferencedTables(ArrayOfStrings& result, int eType) const;

    // The differences of this (actual) table from the reference, one line each. Adjusts this
    // table where the comparison is lenient: a 32-bit integer the reference calls 16-bit
    // becomes 16-bit; floating-point and large-object fields take the reference's size and scale.
    STRING compare(const TableSchema& reference);

    // The index of this (actual) table that answers by name to the reference's index (its
    // definition may still differ); null when none does.
    const Bde::IDXDesc* indexAnswering(const TableSchema& reference, const Bde::IDXDesc& wanted) const;
    // Whether an index of this table has the reference index's definition: uniqueness, key
    // fields by name, and regard to case where the reference asks for none.
    bool hasDefinitionOf(const TableSchema& reference, const Bde::IDXDesc& wanted, const Bde::IDXDesc& index) const;

    // Appends the CREATE TABLE statement and one CREATE INDEX per secondary index (on
    // PostgreSQL an automatic key's function comes first). The schema names the fields of the
    // tables that links refer to. Exception "unkown type" for a field type that has no column
    // type.
    void getCreateStatements(std::uint8_t databaseType, const DatabaseSchema& schema, ArrayOfStrings& statements) const;
    // The CREATE INDEX statement of one secondary index of this table.
    STRING getIndexStatement(const Bde::IDXDesc& index, std::uint8_t databaseType) const;

    // The TABLE element of the schema file; the caller owns it.
    std::unique_ptr<xml::Any> toXml() const;
    // Fills the arrays from a TABLE element. BadNumericFormatError for a missing or
    // malformed number; what was read until then stays.
    void readFromXml(const xml::Element& table);
};

template <std::size_t N>
void setRecordName(char (&target)[N], const STRING& name) {
    const std::string bytes = name.toStdString();
    std::size_t n = bytes.size() < N - 1 ? bytes.size() : N - 1;
    for (std::size_t i = 0; i < n; ++i) target[i] = bytes[i];
    for (std::size_t i = n; i < N; ++i) target[i] = '\0';
}

}  // namespace vok::vcl
