// The schema kit without a database: names, lookups, the table map, comparison, SQL text,
// scripts and the paths and files around the schema file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/vok/TemporaryDirectory.h"
#include "SchemaBuilders.h"
#include "platform/db/Exception.h"
#include "platform/schema/schemaFile.h"

using namespace vok::vcl;
using namespace schema_test;
using vok::STRING;

namespace {

// Appends each string followed by "|", so an empty list gives "", one name gives "X|", and whole
// lists can be compared as one string with empty entries still visible.
std::string joined(const vok::ArrayOfStrings& list) {
    std::string out;
    for (const STRING& s : list) out += text(s) + "|";
    return out;
}

}  // namespace

// getTableName drops everything up to the last backslash and then only the last dot and what
// follows it: "A.B.C" keeps "A.B", "dir\\sub\\x" keeps "x", and an empty reference stays empty.
TEST(SchemaNames, TableNameOfAnEngineReference) {
    struct Case {
        const char* reference;
        const char* name;
    } cases[] = {
        {"C:\\DATA\\USER_TAB.DB", "USER_TAB"},
        {"A.B.C", "A.B"},
        {"PLAIN", "PLAIN"},
        {"dir\\sub\\x", "x"},
        {"", ""},
        {"project.db", "project"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(getTableName(c.reference)), c.name) << c.reference;
}

// ".DBF" is appended only when the driver is DBASE, compared without regard to case; any other
// driver, including an empty one, keeps the bare name.
TEST(SchemaNames, PhysicalNameAddsDbfForDbaseTablesOnly) {
    struct Case {
        const char* driver;
        const char* physical;
    } cases[] = {
        {"dbase", "USER_TAB.DBF"},
        {"DBASE", "USER_TAB.DBF"},
        {"PARADOX", "USER_TAB"},
        {"", "USER_TAB"},
    };
    for (const Case& c : cases) {
        TableSchema t("USER_TAB");
        t.driverType = c.driver;
        EXPECT_EQ(text(t.getPhysicalName()), c.physical) << c.driver;
    }
}

// Driver names are matched without regard to case, and the empty name shares PARADOX's code 3. The
// later tests use these codes as the database type: 0 STANDARD, 1 ORACLE, 4 POSTGRESQL.
TEST(SchemaNames, DatabaseTypeFromDriverName) {
    struct Case {
        const char* driver;
        int code;
    } cases[] = {
        {"ORACLE", 1},     {"oracle", 1}, {"INTERBASE", 2}, {"STANDARD", 0},
        {"POSTGRESQL", 4}, {"sqlite", 5}, {"PARADOX", 3},   {"", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(getDatabaseType(c.driver), c.code) << c.driver;
}

// A 40-character name is cut to 31 characters, the most that szName keeps here, rather than
// overrunning the record field.
TEST(SchemaNames, RecordNamesAreCutToTheirField) {
    Bde::FLDDesc f;
    setRecordName(f.szName, STRING(std::string(40, 'X').c_str()));
    EXPECT_EQ(std::string(f.szName), std::string(31, 'X'));
}

// The helpers take (table, name, primary, unique, key field numbers). Field numbers start at 1, so
// required(t, 2) marks "Name" and link key {1} is "ID".
TEST(TableLookups, FindByNameWithoutRegardToCase) {
    TableSchema t("T");
    field(t, "ID", Bde::fldINT32);
    field(t, "Name", Bde::fldZSTRING, 10);
    index(t, "ByName", false, false, {2});
    index(t, "", true, true, {1});
    required(t, 2);
    link(t, "T_FK", 1, "OTHER", {1}, {1});

    ASSERT_NE(t.findField("name"), nullptr);
    EXPECT_EQ(t.findField("name")->iFldNum, 2);
    EXPECT_EQ(t.findField("missing"), nullptr);
    EXPECT_EQ(t.findPrimaryIndex(), &t.indexes[1]);
    EXPECT_EQ(t.findIndex("BYNAME"), &t.indexes[0]);
    EXPECT_EQ(t.findIndex(""), &t.indexes[1]);  // an unnamed index answers to the empty name
    // A validity is found through the name of the field its number points to. Only field 2 has
    // one, so "ID" finds nothing.
    EXPECT_EQ(t.findValidity("NAME"), &t.validities[0]);
    EXPECT_EQ(t.findValidity("ID"), nullptr);
    // References are matched by their own name, never by the table they point to, so "other" finds
    // nothing.
    EXPECT_EQ(t.findReference("t_fk"), &t.references[0]);
    EXPECT_EQ(t.findReference("other"), nullptr);
}

// fieldName gives "" for number 0 and for any number past the last field. A validity on such a
// number still never matches, not even a lookup by the empty name.
TEST(TableLookups, ValidityWithFieldNumberOutsideTheFieldsMatchesNothing) {
    TableSchema t("T");
    field(t, "ID", Bde::fldINT32);
    required(t, 0);
    required(t, 2);
    EXPECT_EQ(t.findValidity("ID"), nullptr);
    EXPECT_EQ(t.findValidity(""), nullptr);
    EXPECT_EQ(text(t.fieldName(0)), "");
    EXPECT_EQ(text(t.fieldName(2)), "");
}

// Only references whose side argument equals the requested side are listed. Names are stripped as
// getTableName does, keep their case and keep duplicates, so "PROJECT" and "project" both appear.
// Each call replaces the list: the second call yields only "ACTIVITIES".
TEST(TableLookups, ReferencedTablesBySideWithBareNamesAndDuplicates) {
    TableSchema t("T");
    link(t, "A", 1, "C:\\DATA\\PROJECT.DB", {1}, {1});
    link(t, "B", 0, "ACTIVITIES", {1}, {2});
    link(t, "C", 1, "project", {2}, {1});
    vok::ArrayOfStrings list;
    t.getReferencedTables(list, 1);
    EXPECT_EQ(joined(list), "PROJECT|project|");
    t.getReferencedTables(list, 0);
    EXPECT_EQ(joined(list), "ACTIVITIES|");

    TableSchema none("N");
    none.getReferencedTables(list, 1);
    EXPECT_TRUE(list.isEmpty());  // a list that held names is emptied
}

// A new schema has dbVersion -1 and no connection. getTable inserts a missing name and otherwise
// returns the entry already there, matching without regard to case. The first spelling is kept
// ("Config", not "CONFIG"), and the list stays sorted without regard to case.
TEST(TableMap, OrderedWithoutRegardToCaseAndOneEntryPerName) {
    DatabaseSchema s;
    EXPECT_EQ(s.dbVersion, -1);
    EXPECT_EQ(s.connection(), nullptr);
    s.getTable("beta");
    s.getTable("Config");
    s.getTable("alpha");
    field(s.getTable("CONFIG"), "X", Bde::fldINT32);
    ASSERT_EQ(s.tables.getCount(), 3u);
    EXPECT_EQ(text(s.tables[0].name), "alpha");
    EXPECT_EQ(text(s.tables[1].name), "beta");
    EXPECT_EQ(text(s.tables[2].name), "Config");
    EXPECT_EQ(s.tables[2].fields.getCount(), 1u);
    EXPECT_EQ(s.findTable("ALPHA"), 0);
    EXPECT_EQ(s.findTable("gamma"), -1);

    // clearFlags resets both walk flags on every table. The create and drop walks below rely on
    // these flags.
    s.tables[0].visiting = s.tables[1].done = true;
    s.clearFlags();
    for (const TableSchema& t : s.tables) EXPECT_FALSE(t.visiting || t.done);
}

// A reference table USER_TAB and an actual copy of it, changed per case.
class TableCompare : public ::testing::Test {
protected:
    // Reference has four fields, a primary index on ID, a unique index named NAME on field 2, a
    // required NAME and one dependent-side reference to GROUPS.
    void SetUp() override {
        field(reference, "ID", Bde::fldINT32);
        field(reference, "NAME", Bde::fldZSTRING, 40);
        field(reference, "SCORE", Bde::fldFLOAT, 8, 2);
        field(reference, "NOTE", Bde::fldBLOB, 10, 1);
        index(reference, "", true, true, {1});
        index(reference, "NAME", false, true, {2});
        required(reference, 2);
        link(reference, "USER_GROUP_FK", 1, "GROUPS", {1}, {1});
        // The copy makes every case start from two tables that compare equal. The "identical" case
        // shows that the renamed index still counts as a match.
        actual = reference;
        // the engine names the index created for an index named like a field P_name_IDX
        vok::vcl::setRecordName(actual.indexes[1].szName, "USER_TAB_NAME_IDX");
    }
    // Both tables carry the same name because every report line quotes it.
    TableSchema reference{"USER_TAB"};
    TableSchema actual{"USER_TAB"};
};

// Each line of the report ends in "\n". A wider actual integer passes where a narrower one fails,
// and float precision and large-object size differences report nothing. One field wrong in type,
// size and scale gives three lines in that order. A missing primary index is reported under the
// empty name.
TEST_F(TableCompare, DifferencesLineByLine) {
    struct Case {
        const char* what;
        std::function<void(TableSchema& actual, TableSchema& reference)> change;
        const char* lines;
    } cases[] = {
        {"identical", [](TableSchema&, TableSchema&) {}, ""},
        {"32-bit integer for 16-bit", [](TableSchema&, TableSchema& r) { r.fields[0].iFldType = 5; }, ""},
        {"16-bit integer for 32-bit", [](TableSchema& a, TableSchema&) { a.fields[0].iFldType = 5; },
         "Bad field type: USER_TAB.ID expected 6 found 5\n"},
        {"float precision", [](TableSchema& a, TableSchema&) { a.fields[2].iUnits1 = 15, a.fields[2].iUnits2 = 0; },
         ""},
        {"large object size", [](TableSchema& a, TableSchema&) { a.fields[3].iUnits1 = 0; }, ""},
        {"string length", [](TableSchema& a, TableSchema&) { a.fields[1].iUnits1 = 30; },
         "Bad field size: USER_TAB.NAME expected 40 found 30\n"},
        {"type, size and scale",
         [](TableSchema& a, TableSchema&) {
             // The comma operator changes all three members in one statement.
             a.fields[1].iFldType = 11, a.fields[1].iUnits1 = -1, a.fields[1].iUnits2 = 3;
         },
         "Bad field type: USER_TAB.NAME expected 1 found 11\nBad field size: USER_TAB.NAME expected 40 found -1\n"
         "Bad field scale: USER_TAB.NAME expected 0 found 3\n"},
        {"field missing", [](TableSchema& a, TableSchema&) { vok::vcl::setRecordName(a.fields[2].szName, "OTHER"); },
         "Field missing: USER_TAB.SCORE\n"},
        {"field count", [](TableSchema& a, TableSchema&) { field(a, "EXTRA", 1, 1); },
         "Field count differ: USER_TAB\n"},
        {"index missing", [](TableSchema& a, TableSchema&) { vok::vcl::setRecordName(a.indexes[1].szName, "X"); },
         "Index missing: USER_TAB.NAME\n"},
        {"index definition", [](TableSchema& a, TableSchema&) { a.indexes[1].bUnique = 0; },
         "Index definition is wrong: USER_TAB.NAME\n"},
        {"index count and primary missing", [](TableSchema& a, TableSchema&) { a.indexes.removeElementAt(0); },
         "Index count differ: USER_TAB\nIndex missing: USER_TAB.\n"},
        {"index of only the rows with a value", [](TableSchema& a, TableSchema&) { a.indexes[1].iNotNullFld = 2; },
         "Index definition is wrong: USER_TAB.NAME\n"},
        {"index of all rows where some are wanted", [](TableSchema&, TableSchema& r) { r.indexes[1].iNotNullFld = 2; },
         "Index definition is wrong: USER_TAB.NAME\n"},
        {"rows with a value in another field",
         [](TableSchema& a, TableSchema& r) { a.indexes[1].iNotNullFld = 3, r.indexes[1].iNotNullFld = 2; },
         "Index definition is wrong: USER_TAB.NAME\n"},
        {"the same rows",
         [](TableSchema& a, TableSchema& r) { a.indexes[1].iNotNullFld = r.indexes[1].iNotNullFld = 2; }, ""},
        {"descending and maintained do not count",
         [](TableSchema& a, TableSchema&) { a.indexes[1].bDescending = 1, a.indexes[1].bMaintained = 0; }, ""},
        {"validation missing", [](TableSchema& a, TableSchema&) { a.validities.clear(); },
         "Validation missing: USER_TAB.NAME\n"},
        {"validation wrong", [](TableSchema& a, TableSchema&) { a.validities[0].bRequired = 0; },
         "Validation wrong: USER_TAB.NAME\n"},
        {"extra validation", [](TableSchema& a, TableSchema&) { required(a, 1); }, ""},
        {"reference missing",
         [](TableSchema& a, TableSchema&) { vok::vcl::setRecordName(a.references[0].szRintName, "OTHER"); },
         "Reference missing: USER_TAB.USER_GROUP_FK\n"},
        {"reference count", [](TableSchema& a, TableSchema&) { a.references.clear(); },
         "Reference count differ: USER_TAB expected 1 found 0\nReference missing: USER_TAB.USER_GROUP_FK\n"},
        {"reference type", [](TableSchema& a, TableSchema&) { a.references[0].eType = Bde::rintMASTER; },
         "Reference has wrong type: USER_TAB.USER_GROUP_FK\n"},
        {"reference field count", [](TableSchema& a, TableSchema&) { a.references[0].iFldCount = 2; },
         "Reference has wrong field count: USER_TAB.USER_GROUP_FK\n"},
        {"reference table with directory",
         [](TableSchema& a, TableSchema&) {
             // The actual's referenced table is compared after its folder and extension are
             // stripped, so it matches GROUPS. A real mismatch, in the last case, quotes the raw
             // name as stored.
             vok::vcl::setRecordName(a.references[0].szTblName, "C:\\DATA\\GROUPS.DB");
         },
         ""},
        {"reference table in lower case",
         [](TableSchema&, TableSchema& r) { vok::vcl::setRecordName(r.references[0].szTblName, "groups"); }, ""},
        {"reference table",
         [](TableSchema& a, TableSchema&) { vok::vcl::setRecordName(a.references[0].szTblName, "C:\\X\\TEAMS.DB"); },
         "Reference has wrong reference table: USER_TAB.USER_GROUP_FK expected GROUPS found C:\\X\\TEAMS.DB\n"},
    };
    for (const Case& c : cases) {
        // Fresh copies per case keep one case's change, including compare's own adjustments, from
        // leaking into the next.
        TableSchema a = actual, r = reference;
        c.change(a, r);
        EXPECT_EQ(text(a.compare(r)), c.lines) << c.what;
    }
}

// compare is allowed to change the actual table. The integer type, the float size and the
// large-object size and units are all set back to the reference's values (8 and 10/1) once
// accepted as lenient.
TEST_F(TableCompare, LenientDifferencesAdjustTheActualTable) {
    reference.fields[0].iFldType = Bde::fldINT16;
    actual.fields[2].iUnits1 = 15;
    actual.fields[3].iUnits1 = 0;
    EXPECT_EQ(text(actual.compare(reference)), "");
    EXPECT_EQ(actual.fields[0].iFldType, Bde::fldINT16);
    EXPECT_EQ(actual.fields[2].iUnits1, 8);
    EXPECT_EQ(actual.fields[3].iUnits1, 10);
    EXPECT_EQ(actual.fields[3].iUnits2, 1);
}

// The reference SECOND is reported wrong while a reference named FIRST matches. An index with
// these keys is therefore matched against FIRST, the first actual index with them, and not against
// the later one that shares its name.
TEST_F(TableCompare, OfTwoEqualIndexesOnlyTheFirstMatchesByDefinition) {
    index(reference, "SECOND", false, false, {1, 2});
    index(actual, "FIRST", false, false, {1, 2});
    index(actual, "SECOND", false, false, {1, 2});
    EXPECT_EQ(text(actual.compare(reference)),
              "Index count differ: USER_TAB\nIndex definition is wrong: USER_TAB.SECOND\n");
    vok::vcl::setRecordName(reference.indexes[2].szName, "FIRST");
    EXPECT_EQ(text(actual.compare(reference)), "Index count differ: USER_TAB\n");
}

// After the swap, ID is field 2 and NAME is field 1, and every number is renumbered to follow.
// compare resolves each number to its field name, so the tables still match.
TEST_F(TableCompare, KeyFieldsAreComparedByNameNotNumber) {
    // the actual table has its columns in another order
    std::swap(actual.fields[0], actual.fields[1]);
    actual.indexes[0].aiKeyFld[0] = 2;
    actual.indexes[1].aiKeyFld[0] = 1;
    actual.validities[0].iFldNum = 1;
    EXPECT_EQ(text(actual.compare(reference)), "");
    actual.indexes[1].aiKeyFld[0] = 9;  // outside the field list: no name, no failure
    EXPECT_EQ(text(actual.compare(reference)), "Index definition is wrong: USER_TAB.NAME\n");
}

// projectsAndActivities builds PROJECT and ACTIVITIES, ACTIVITIES referring to PROJECT. A table
// present only in the actual schema adds nothing to the report. Each reference table the actual
// schema lacks gives one "Missing table" line.
TEST(SchemaCompare, MissingTableGivesOneLineAndActualOnlyTablesNothing) {
    DatabaseSchema reference, actual;
    projectsAndActivities(reference);
    projectsAndActivities(actual);
    actual.getTable("EXTRA");
    EXPECT_EQ(text(actual.compare(reference)), "");
    actual.tables.removeElementAt(static_cast<std::uint32_t>(actual.findTable("PROJECT")));
    EXPECT_EQ(text(actual.compare(reference)), "Missing table PROJECT\n");
}

// A one-field primary key is written inside its column, and a required field gets NOT NULL. Only
// code 1 changes the integer column, to NUMBER(10,0). Each statement is one list entry.
TEST(CreateStatements, TableIndexAndKeyText) {
    DatabaseSchema s;
    TableSchema& user = s.getTable("USER_TAB");
    field(user, "ID", Bde::fldINT32);
    field(user, "NAME", Bde::fldZSTRING, 40);
    index(user, "", true, true, {1});
    required(user, 2);
    struct Case {
        int code;
        const char* statement;
    } cases[] = {
        {0, "CREATE TABLE USER_TAB (ID INTEGER PRIMARY KEY,NAME VARCHAR(40) NOT NULL)|"},
        {1, "CREATE TABLE USER_TAB (ID NUMBER(10,0) PRIMARY KEY,NAME VARCHAR(40) NOT NULL)|"},
        {3, "CREATE TABLE USER_TAB (ID INTEGER PRIMARY KEY,NAME VARCHAR(40) NOT NULL)|"},
    };
    for (const Case& c : cases) {
        vok::ArrayOfStrings out;
        s.tables[0].getCreateStatements(static_cast<std::uint8_t>(c.code), s, out);
        EXPECT_EQ(joined(out), c.statement) << c.code;
    }
}

// Code 0 writes a large object as BLOB with the field's size and units, code 1 as CLOB and code 4
// as TEXT. Dates become TIMESTAMP, DATE and TIMESTAMP(3).
TEST(CreateStatements, ColumnTypesByDatabaseType) {
    TableSchema t("T");
    field(t, "S", 1, 12);
    field(t, "B", 3, 240);
    field(t, "I", 5);
    field(t, "J", 6);
    field(t, "F", 7);
    field(t, "D", 11);
    DatabaseSchema s;
    struct Case {
        int code;
        const char* statement;
    } cases[] = {
        {0, "CREATE TABLE T (S VARCHAR(12),B BLOB(240,1),I INTEGER,J INTEGER,F FLOAT,D TIMESTAMP)|"},
        {1, "CREATE TABLE T (S VARCHAR(12),B CLOB,I NUMBER(10,0),J NUMBER(10,0),F NUMBER,D DATE)|"},
        {4, "CREATE TABLE T (S VARCHAR(12),B TEXT,I INTEGER,J INTEGER,F FLOAT,D TIMESTAMP(3))|"},
    };
    for (const Case& c : cases) {
        vok::ArrayOfStrings out;
        t.getCreateStatements(static_cast<std::uint8_t>(c.code), s, out);
        EXPECT_EQ(joined(out), c.statement) << c.code;
    }
    // A field of type 4 has no column text in the code-0 mapping. The message is compared exactly
    // as the code raises it.
    field(t, "X", 4);
    vok::ArrayOfStrings out;
    try {
        t.getCreateStatements(0, s, out);
        ADD_FAILURE() << "a boolean field has no column type";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "unkown type");
    }
}

// A primary key of more than one field becomes a table constraint, named after the table plus "pk"
// while the index is unnamed. An index named like a field becomes TABLE_FIELD_IDX. Key order
// follows the index's numbers, so {2, 1} writes (B,A).
TEST(CreateStatements, CompositeKeysForeignKeysAndIndexes) {
    DatabaseSchema s;
    TableSchema& master = s.getTable("P");
    field(master, "A", 6);
    field(master, "B", 6);
    field(master, "NAME", 1, 20);
    index(master, "", true, true, {1, 2});
    index(master, "NAME", false, true, {3});
    index(master, "BY_AB", false, false, {2, 1});
    index(master, "NAMED_A", false, false, {1});
    // iNotNullFld is a field number. 3 is NAME, so the index covers only rows where NAME has a
    // value.
    master.indexes[3].iNotNullFld = 3;
    {
        vok::ArrayOfStrings out;
        s.getTable("P").getCreateStatements(0, s, out);
        EXPECT_EQ(joined(out),
                  "CREATE TABLE P (A INTEGER,B INTEGER,NAME VARCHAR(20), CONSTRAINT Ppk PRIMARY KEY (A,B))|"
                  "CREATE UNIQUE INDEX P_NAME_IDX ON P (NAME)|CREATE INDEX BY_AB ON P (B,A)|"
                  "CREATE INDEX NAMED_A ON P (A) WHERE NAME IS NOT NULL|");
    }
    // Naming the primary index makes the constraint use that name, as the last check shows.
    vok::vcl::setRecordName(s.getTable("P").indexes[0].szName, "P_KEY");
    TableSchema& detail = s.getTable("D");
    field(detail, "ID", 6);
    field(detail, "PA", 6);
    field(detail, "PB", 6);
    // The master's name is stripped to "P", and its key numbers {1, 2} are turned into P's field
    // names A,B through the schema.
    link(detail, "D_P_FK", 1, "C:\\DATA\\P.DB", {2, 3}, {1, 2});
    // A master missing from the schema still gets its constraint, but with an empty list of
    // referenced columns.
    link(detail, "D_LOST_FK", 1, "LOST", {2}, {1});   // a master the schema lacks
    link(detail, "D_MASTER_SIDE", 0, "Q", {1}, {1});  // only the dependent side creates a key
    vok::ArrayOfStrings out;
    s.getTable("D").getCreateStatements(0, s, out);
    EXPECT_EQ(
        joined(out),
        "CREATE TABLE D (ID INTEGER,PA INTEGER,PB INTEGER, CONSTRAINT D_P_FK FOREIGN KEY (PA,PB) REFERENCES P(A,B)"
        ", CONSTRAINT D_LOST_FK FOREIGN KEY (PA) REFERENCES LOST())|");
    EXPECT_EQ(s.findTable("LOST"), -1);  // building the text inserts nothing
    // Emptied so that out[0] is P's table statement alone.
    out.clear();
    s.getTable("P").getCreateStatements(0, s, out);
    EXPECT_EQ(text(out[0]),
              "CREATE TABLE P (A INTEGER,B INTEGER,NAME VARCHAR(20), CONSTRAINT P_KEY PRIMARY KEY (A,B))");
}

// A DBASE table's physical name OLD.DBF stands in for the table name everywhere, including the
// generated index name.
TEST(CreateStatements, DbaseTablesUseTheirPhysicalName) {
    DatabaseSchema s;
    TableSchema& t = s.getTable("OLD");
    t.driverType = "DBASE";
    field(t, "ID", 6);
    index(t, "ID", false, false, {1});
    vok::ArrayOfStrings out;
    t.getCreateStatements(0, s, out);
    EXPECT_EQ(joined(out), "CREATE TABLE OLD.DBF (ID INTEGER)|CREATE INDEX OLD.DBF_ID_IDX ON OLD.DBF (ID)|");
}

// Scripts go to the program's folder in the temporary folder, named after the connector's alias.
class SchemaScripts : public ::testing::Test {
protected:
    // TEMP is pointed at a fresh directory so the scripts land there, and TearDown restores or
    // removes it. The alias names each script file, and the user is the owner in synonym
    // statements.
    void SetUp() override {
        const char* old = std::getenv("TEMP");
        if (old) savedTemp = old;
        hadTemp = old != nullptr;
        ::setenv("TEMP", dir.path("").c_str(), 1);
        connector.alias = "SCRIPTDB";
        connector.user = "scott";
    }
    void TearDown() override {
        if (hadTemp)
            ::setenv("TEMP", savedTemp.c_str(), 1);
        else
            ::unsetenv("TEMP");
    }
    TemporaryDirectory dir;
    std::string savedTemp;
    bool hadTemp = false;
    DBconnector connector;
    DatabaseSchema schema;
};

// Side 0 lists the table on the other end as a dependent, so A and B each depend on the other. The
// expected order drops B ahead of A, each once, and writes every statement followed by "\n/\n".
TEST_F(SchemaScripts, DropScriptRemovesDependentsFirstAndCyclesOnce) {
    projectsAndActivities(schema);
    // A and B refer to each other; each is dropped exactly once
    link(schema.getTable("A"), "A_B", 0, "B", {1}, {1});
    link(schema.getTable("B"), "B_A", 0, "A", {1}, {1});
    schema.getTable("OLD").driverType = "DBASE";
    schema.writeDropScript(connector, 0);
    EXPECT_EQ(
        fileText(keptFile(dir.getRoot(), "SCRIPTDB_drop.sql")),
        "DROP TABLE B\n/\nDROP TABLE A\n/\nDROP TABLE ACTIVITIES\n/\nDROP TABLE OLD.DBF\n/\nDROP TABLE PROJECT\n/\n");
}

TEST_F(SchemaScripts, CreateOrderPutsMastersFirst) {
    projectsAndActivities(schema);
    vok::ArrayOfStrings out;
    // Without clearing, leftover done flags could leave tables out of the walk.
    schema.clearFlags();
    // Asking for ACTIVITIES alone also emits its master PROJECT, first, and marks both done.
    schema.collectCreateStatements("ACTIVITIES", 0, out);
    ASSERT_EQ(out.getCount(), 2u);
    EXPECT_TRUE(out[0].beginsWith("CREATE TABLE PROJECT ")) << text(out[0]);
    EXPECT_TRUE(out[1].beginsWith("CREATE TABLE ACTIVITIES ")) << text(out[1]);
    EXPECT_TRUE(schema.getTable("PROJECT").done && schema.getTable("ACTIVITIES").done);
}

// Each table gets one public synonym and four grants, all naming the connector's user as owner.
TEST_F(SchemaScripts, SynonymScriptHasFiveStatementsPerTable) {
    schema.getTable("PROJECT");
    schema.writeSynonymScript(connector, 1);
    EXPECT_EQ(fileText(keptFile(dir.getRoot(), "SCRIPTDB_synonym.sql")),
              "CREATE OR REPLACE PUBLIC SYNONYM PROJECT FOR scott.PROJECT\n/\n"
              "GRANT SELECT ON scott.PROJECT TO PUBLIC\n/\nGRANT INSERT ON scott.PROJECT TO PUBLIC\n/\n"
              "GRANT UPDATE ON scott.PROJECT TO PUBLIC\n/\nGRANT DELETE ON scott.PROJECT TO PUBLIC\n/\n");
    // An empty user is not refused. It leaves an empty owner in front of the dot.
    connector.user = "";
    schema.writeSynonymScript(connector, 0);
    EXPECT_NE(fileText(keptFile(dir.getRoot(), "SCRIPTDB_synonym.sql")).find(" FOR .PROJECT\n"), std::string::npos);
}

// createDatabase writes NAME.sql from the alias before it connects. The connection then fails with
// EDatabaseError, but the file stays. The CONFIG row for dbVersion is added only when the version
// is above 0. Each call replaces the file, since the -1 and 0 cases each hold the tables exactly
// once.
TEST_F(SchemaScripts, CreateScriptIsWrittenBeforeConnectingWithTheVersionRowOnlyAboveZero) {
    projectsAndActivities(schema);
    connector.alias = "NO_SUCH_ALIAS";  // connecting fails after the script is written
    const std::string tables =
        "CREATE TABLE PROJECT (ID INTEGER NOT NULL PRIMARY KEY,NAME VARCHAR(64))\n/\n"
        "CREATE TABLE ACTIVITIES (ID INTEGER NOT NULL PRIMARY KEY,PROJECT INTEGER, "
        "CONSTRAINT ACT_PROJECT_FK FOREIGN KEY (PROJECT) REFERENCES PROJECT(ID))\n/\n";
    struct Case {
        int version;
        std::string script;
    } cases[] = {
        {-1, tables},
        {0, tables},
        {7, tables + "INSERT INTO CONFIG ( ENTRY_NAME, INT_VALUE ) VALUES ('dbVersion', 7)\n/\n"},
    };
    for (const Case& c : cases) {
        schema.dbVersion = c.version;
        EXPECT_THROW(schema.createDatabase(connector, 0), EDatabaseError);
        EXPECT_EQ(fileText(keptFile(dir.getRoot(), "NO_SUCH_ALIAS.sql")), c.script) << c.version;
    }
}

// Building the statements fails first, so neither the script file nor a connection exists
// afterwards.
TEST_F(SchemaScripts, UnknownTypeRaisesBeforeAnythingIsWrittenOrConnected) {
    field(schema.getTable("T"), "FLAG", 4);
    connector.alias = "NO_SUCH_ALIAS";
    EXPECT_THROW(schema.createDatabase(connector, 0), Exception);
    EXPECT_FALSE(std::filesystem::exists(keptFile(dir.getRoot(), "NO_SUCH_ALIAS.sql")));
    EXPECT_EQ(schema.connection(), nullptr);
}

// The base is a file path, and its folder is the part before the last slash: "/prog/admin" gives
// "/prog". "/a/b/c/prog" plus "../../x/y.xml" climbs from /a/b/c to /a. An absolute relative path
// is kept as given. A base without a slash yields the relative path unchanged.
TEST(SchemaFilePaths, FullPathRelativeToTheFolderOfAFile) {
    struct Case {
        const char* base;
        const char* relative;
        const char* full;
    } cases[] = {
        {"/prog/admin", "ORVELLA.XML", "/prog/ORVELLA.XML"},
        {"/prog/admin", "../ORVELLA.XML", "/ORVELLA.XML"},
        {"/a/b/c/prog", "../../x/y.xml", "/a/x/y.xml"},
        {"/prog/admin", "/data/X.XML", "/data/X.XML"},
        {"", "ORVELLA.XML", "ORVELLA.XML"},
        {"admin", "ORVELLA.XML", "ORVELLA.XML"},
        {"/prog/", "ORVELLA.XML", "/prog/ORVELLA.XML"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(vok::makeFullPath(c.base, c.relative)), c.full) << c.base << " " << c.relative;
}

// Multi-byte UTF-8 sequences in the folder must come through unchanged.
TEST(SchemaFilePaths, ProgramFolderWithLettersBeyondAscii) {
    // The program's path comes from the system as UTF-8; the schema file name is plain text.
    for (const char* folder : {"/opt/\xC3\x9C"
                               "bung \xC3\x84",
                               "/opt/\xD0\x96", "/opt/\xD0\x96/\xC3\x84/../b"}) {
        const std::string base = std::string(folder) + "/OrvellarDB";
        const std::string expected = std::string(folder) + "/ORVELLA.XML";
        EXPECT_EQ(vok::makeFullPath(STRING::fromUtf8(base), "ORVELLA.XML").toStdString(), expected);
        // The expected path drops the last folder name before the file. In the third folder, the
        // relative "../" removes "b", while the ".." already inside the base is kept as written.
        EXPECT_EQ(vok::makeFullPath(STRING::fromUtf8(base), "../ORVELLA.XML").toStdString(),
                  expected.substr(0, expected.rfind('/', expected.rfind('/') - 1)) + "/ORVELLA.XML");
    }
}

// writeToFile returns false on success and true when the file cannot be made, as in a missing
// folder. The length-6 STRING keeps the byte above 0x7F and the "\r\n" unchanged. An empty STRING
// leaves an empty file in place of the old content.
TEST(SchemaFilePaths, WriteToFileKeepsBytesAndReportsFailure) {
    TemporaryDirectory dir;
    STRING bytes("caf\xE9\r\n", 6);
    EXPECT_FALSE(vok::writeToFile(bytes, dir.string("a.txt")));
    EXPECT_EQ(fileText(dir.path("a.txt")), "caf\xE9\r\n");
    EXPECT_FALSE(vok::writeToFile(STRING(), dir.string("a.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.path("a.txt")));
    EXPECT_EQ(fileText(dir.path("a.txt")), "");
    EXPECT_TRUE(vok::writeToFile("x", dir.string("missing/a.txt")));
    EXPECT_EQ(text(vok::formatBool(true)) + text(vok::formatBool(false)), "truefalse");
}
