/*
 * Reads one table's definition from the engine into four descriptor arrays and answers lookups on
 * them. readDefinition resets every member before filling the arrays, and each lookup goes through
 * firstWhere, which returns a pointer into the array for the first match, or null. Names are
 * compared through sameName: the record's UTF-8 bytes become a string and are compared without
 * regard to case. Field numbers in checks count from 1, so they are range-checked before one is
 * subtracted.
 */
#include "platform/schema/TableSchema.h"

#include "platform/db/Catalogue.h"

namespace vok::vcl {

STRING getTableName(const STRING& text) {
    STRING name = text;
    // Only the last backslash and then the last dot count: C:\DATA\USER.TAB.DB becomes
    // USER.TAB.DB, then USER.TAB; a name with neither is returned unchanged.
    const int slash = name.searchCharBackward('\\');
    if (slash >= 0) name.cutLeft(slash + 1);
    const int dot = name.searchCharBackward('.');
    if (dot >= 0) name = name.leftString(dot);
    return name;
}

STRING recordName(const char* name) { return STRING::fromUtf8(name); }

STRING TableSchema::getPhysicalName() const {
    // The driver type is compared without regard to case, so "dbase" also gets ".DBF".
    if (CI_STRING(driverType) == "DBASE") return name + ".DBF";
    return name;
}

namespace {

template <class Record>
void append(Array<Record>& target, const std::vector<Record>& records) {
    for (const Record& record : records) target.push(record);
}

// The first record that matches, null when none; const for a const array.
template <class Records, class Matches>
auto firstWhere(Records& records, Matches matches) -> decltype(records.begin()) {
    for (auto& record : records)
        if (matches(record)) return &record;
    return nullptr;
}

bool sameName(const char* recorded, const STRING& name) { return CI_STRING(recordName(recorded)) == name; }

}  // namespace

// Everything is cleared first, the origins included, so nothing of an earlier definition or of the
// schema file remains.
void TableSchema::readDefinition(TDatabase& database, const STRING& tableName, const STRING& tableDriverType) {
    name = tableName;
    driverType = tableDriverType;
    fields.clear();
    indexes.clear();
    validities.clear();
    references.clear();
    origin = STRING();
    fieldOrigins.clear();
    const std::string table = tableName.toStdString();
    append(fields, ListFields(database, table));
    append(indexes, ListIndexes(database, table));
    append(validities, ListValidityChecks(database, table));
    append(references, ListReferences(database, table));
}

Bde::FLDDesc* TableSchema::findField(const STRING& fieldName) {
    return firstWhere(fields, [&](const Bde::FLDDesc& f) { return sameName(f.szName, fieldName); });
}

const Bde::FLDDesc* TableSchema::findField(const STRING& fieldName) const {
    return firstWhere(fields, [&](const Bde::FLDDesc& f) { return sameName(f.szName, fieldName); });
}

const Bde::IDXDesc* TableSchema::findPrimaryIndex() const {
    return firstWhere(indexes, [](const Bde::IDXDesc& x) { return x.bPrimary != 0; });
}

const Bde::IDXDesc* TableSchema::findIndex(const STRING& indexName) const {
    return firstWhere(indexes, [&](const Bde::IDXDesc& x) { return sameName(x.szName, indexName); });
}

const Bde::VCHKDesc* TableSchema::findValidity(const STRING& fieldName) const {
    return firstWhere(validities, [&](const Bde::VCHKDesc& v) {
        // A check numbered 0, or 3 in a table of two fields, matches no name instead of reading
        // outside the array.
        return v.iFldNum >= 1 && v.iFldNum <= fields.getCount() && sameName(fields[v.iFldNum - 1u].szName, fieldName);
    });
}

const Bde::RINTDesc* TableSchema::findReference(const STRING& linkName) const {
    return firstWhere(references, [&](const Bde::RINTDesc& r) { return sameName(r.szRintName, linkName); });
}

STRING TableSchema::fieldName(unsigned number) const {
    // Field 0 and any number past the count give an empty name.
    if (number < 1 || number > fields.getCount()) return STRING();
    return recordName(fields[number - 1].szName);
}

void TableSchema::getReferencedTables(ArrayOfStrings& result, int eType) const {
    // The result is cleared first; each link's table is stripped to its bare name, so
    // C:\DATA\MASTER.DB gives MASTER.
    result.clear();
    for (const Bde::RINTDesc& link : references)
        if (link.eType == eType) result.push(getTableName(recordName(link.szTblName)));
}

}  // namespace vok::vcl
