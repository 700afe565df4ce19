#pragma once
// Tables of a schema written in a test: descriptor records from short calls; texts and files
// as standard strings.
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/schema/DatabaseSchema.h"

namespace schema_test {

using vok::vcl::TableSchema;

inline std::string text(const vok::STRING& s) { return s.toStdString(); }

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where the administration program keeps a script or schema dump of that name, given the
// temporary folder: a folder of the user's own in it.
inline std::string keptFile(const std::string& temporaryFolder, const std::string& name) {
    return temporaryFolder + "/OrvellarDB-" + std::to_string(::geteuid()) + "/" + name;
}

inline TableSchema& field(TableSchema& t, const char* name, std::uint16_t type, std::int16_t size = 0,
                          std::int16_t scale = 0) {
    Bde::FLDDesc& f = t.fields.push(Bde::FLDDesc{});
    f.iFldNum = static_cast<std::uint16_t>(t.fields.getCount());
    vok::vcl::setRecordName(f.szName, name);
    f.iFldType = type;
    f.iUnits1 = size;
    f.iUnits2 = scale;
    return t;
}

inline TableSchema& index(TableSchema& t, const char* name, bool primary, bool unique,
                          std::initializer_list<std::uint16_t> keys) {
    Bde::IDXDesc& x = t.indexes.push(Bde::IDXDesc{});
    vok::vcl::setRecordName(x.szName, name);
    x.bPrimary = primary;
    x.bUnique = unique;
    x.bMaintained = 1;
    for (std::uint16_t key : keys) x.aiKeyFld[x.iFldsInKey++] = key;
    return t;
}

inline TableSchema& required(TableSchema& t, std::uint16_t fieldNumber, bool on = true) {
    t.validities.push(Bde::VCHKDesc{fieldNumber, static_cast<std::uint16_t>(on)});
    return t;
}

// eType 1: t depends on other; eType 0: other depends on t.
inline TableSchema& link(TableSchema& t, const char* name, int eType, const char* other,
                         std::initializer_list<std::uint16_t> own, std::initializer_list<std::uint16_t> theirs) {
    Bde::RINTDesc& r = t.references.push(Bde::RINTDesc{});
    vok::vcl::setRecordName(r.szRintName, name);
    r.eType = eType ? Bde::rintDEPENDENT : Bde::rintMASTER;
    vok::vcl::setRecordName(r.szTblName, other);
    for (std::uint16_t k : own) r.aiThisTabFld[r.iFldCount++] = k;
    std::uint16_t i = 0;
    for (std::uint16_t k : theirs) r.aiOthTabFld[i++] = k;
    return t;
}

// PROJECT (ID, NAME) and ACTIVITIES (ID, PROJECT) depending on it through ACT_PROJECT_FK.
inline void projectsAndActivities(vok::vcl::DatabaseSchema& s) {
    using namespace vok::vcl;
    TableSchema& project = s.getTable("PROJECT");
    field(project, "ID", Bde::fldINT32);
    field(project, "NAME", Bde::fldZSTRING, 64);
    index(project, "", true, true, {1});
    required(project, 1);
    link(project, "ACT_PROJECT_FK", 0, "ACTIVITIES", {1}, {2});
    TableSchema& activities = s.getTable("ACTIVITIES");
    field(activities, "ID", Bde::fldINT32);
    field(activities, "PROJECT", Bde::fldINT32);
    index(activities, "", true, true, {1});
    required(activities, 1);
    link(activities, "ACT_PROJECT_FK", 1, "PROJECT", {2}, {1});
}

}  // namespace schema_test
