#include "platform/db/Catalogue.h"

#include <cstring>

#include "platform/db/Exception.h"
#include "platform/db/SqlText.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "platform/db/TypeNames.h"

namespace {

template <std::size_t N>
void copyName(char (&to)[N], const std::string& from) {
    std::size_t n = std::min(from.size(), N - 1);  // longer names are cut to fit the record
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Field numbers (from 1) of column names of a table; 0 for a name it lacks.
std::uint16_t fieldNumber(const std::vector<TableColumn>& columns, const std::string& name) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (sameName(columns[i].name, name)) return static_cast<std::uint16_t>(i + 1);
    return 0;
}

template <std::size_t N>
std::uint16_t fillNumbers(std::uint16_t (&to)[N], const std::vector<TableColumn>& columns,
                          const std::vector<std::string>& names) {
    std::size_t n = std::min(names.size(), N);
    for (std::size_t i = 0; i < n; ++i) to[i] = fieldNumber(columns, names[i]);
    return static_cast<std::uint16_t>(n);
}

// A keyword's value may itself be a connection string ("host=x password=y") or a URI
// ("postgresql://user:secret@host/db"): the password goes in either case.
std::string withoutPassword(std::string value) {
    if (std::size_t scheme = value.find("://"); scheme != std::string::npos) {
        std::size_t at = value.find('@', scheme);
        std::size_t colon = value.find(':', scheme + 3);
        if (at != std::string::npos && colon < at) value.erase(colon, at - colon);
        for (std::size_t p = value.find("password="); p != std::string::npos; p = value.find("password=")) {
            std::size_t end = value.find('&', p);
            value.erase(p, end == std::string::npos ? std::string::npos : end + 1 - p);
        }
        return value;
    }
    std::string out;
    std::size_t start = 0;
    while (start < value.size()) {
        std::size_t end = value.find(' ', start);
        if (end == std::string::npos) end = value.size();
        std::string word = value.substr(start, end - start);
        if (!(word.size() >= 9 && sameName(word.substr(0, 9), "password="))) out += (out.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return out;
}

}  // namespace

std::vector<Bde::TBLBaseDesc> ListTables(TDatabase& db) {
    std::string type = upper(db.DriverName());
    std::vector<Bde::TBLBaseDesc> out;
    for (const auto& name : db.connection().listTables()) {
        Bde::TBLBaseDesc d;
        copyName(d.szName, name);
        copyName(d.szTblType, type);
        out.push_back(d);
    }
    return out;
}

std::vector<Bde::FLDDesc> ListFields(TDatabase& db, const std::string& table) {
    std::vector<Bde::FLDDesc> out;
    for (const auto& column : db.connection().listColumns(table)) {
        Bde::FLDDesc d;
        d.iFldNum = static_cast<std::uint16_t>(out.size() + 1);
        copyName(d.szName, column.name);
        DeclaredType t = fieldTypeOf(column.declaredType);
        d.iFldType = engineTypeCode(t.type);
        d.iUnits1 = static_cast<std::int16_t>(t.size);
        d.bAutoKey = column.autoKey;
        out.push_back(d);
    }
    return out;
}

std::vector<Bde::IDXDesc> ListIndexes(TDatabase& db, const std::string& table) {
    auto columns = db.connection().listColumns(table);
    std::vector<Bde::IDXDesc> out;
    for (const auto& index : db.connection().listIndexes(table)) {
        Bde::IDXDesc d;
        copyName(d.szName, index.name);
        d.bPrimary = index.primary;
        d.bUnique = index.unique || index.primary;
        d.bDescending = index.descending;
        d.bMaintained = 1;
        d.bCaseInsensitive = index.caseInsensitive;
        d.iFldsInKey = fillNumbers(d.aiKeyFld, columns, index.columns);
        if (!index.notNullColumn.empty()) d.iNotNullFld = fieldNumber(columns, index.notNullColumn);
        out.push_back(d);
    }
    return out;
}

std::vector<Bde::VCHKDesc> ListValidityChecks(TDatabase& db, const std::string& table) {
    std::vector<Bde::VCHKDesc> out;
    auto columns = db.connection().listColumns(table);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].notNull) out.push_back(Bde::VCHKDesc{static_cast<std::uint16_t>(i + 1), 1});
    return out;
}

std::vector<Bde::RINTDesc> ListReferences(TDatabase& db, const std::string& table) {
    Connection& c = db.connection();
    auto own = c.listColumns(table);
    std::vector<Bde::RINTDesc> out;
    for (const auto& key : c.listForeignKeys(table)) {
        // A table referring to itself sees the link from both sides.
        for (bool dependent : {true, false}) {
            if (!sameName(dependent ? key.table : key.referencedTable, table)) continue;
            const std::string& other = dependent ? key.referencedTable : key.table;
            Bde::RINTDesc d;
            copyName(d.szRintName, key.name);
            d.eType = dependent ? Bde::rintDEPENDENT : Bde::rintMASTER;
            copyName(d.szTblName, other);
            auto otherColumns = c.listColumns(other);
            d.iFldCount = fillNumbers(d.aiThisTabFld, own, dependent ? key.columns : key.referencedColumns);
            fillNumbers(d.aiOthTabFld, otherColumns, dependent ? key.referencedColumns : key.columns);
            out.push_back(d);
        }
    }
    return out;
}

bool DescribeAlias(const std::string& alias, Bde::DBDesc& description) {
    if (!Session().IsAlias(alias)) return false;
    const AliasDefinition& a = Session().alias(alias);
    description = Bde::DBDesc{};
    copyName(description.szName, a.name);
    copyName(description.szDbType, upper(a.driver));
    std::string physical = a.path;
    if (a.driver != "sqlite") {
        // the connection keywords, but never a password
        for (const auto& [key, value] : a.keywords)
            if (!sameName(key, "password") && !sameName(key, "passfile"))
                physical += (physical.empty() ? "" : " ") + key + "=" + withoutPassword(value);
    }
    copyName(description.szText, a.driver == "sqlite" ? "SQLite database file" : "PostgreSQL database");
    copyName(description.szPhyName, physical);
    return true;
}
