// The engine's catalogue of the planner's tables, on both backends.
#include <gtest/gtest.h>

#include <algorithm>

#include "DbTestEnvironment.h"
#include "platform/db/Catalogue.h"
#include "platform/db/SqlText.h"

// ORV_BOTH_BACKENDS runs every TEST_P of this fixture twice, with "sqlite" and with "postgresql"
// as its parameter, and the parameter names each instance; the fixture itself only takes over
// DbTest.
class CatalogueTest : public DbTest {};
ORV_BOTH_BACKENDS(CatalogueTest);

namespace {
// Copies the first iFldsInKey entries of aiKeyFld, which are field numbers counted from 1: a key
// over the first two columns gives {1, 2}.
std::vector<int> keyOf(const Bde::IDXDesc& d) { return std::vector<int>(d.aiKeyFld, d.aiKeyFld + d.iFldsInKey); }

// Returns a pointer into the list it was given, so the result lives only as long as that vector;
// nullptr when no entry matches, and the first match if several do.
const Bde::IDXDesc* findIndex(const std::vector<Bde::IDXDesc>& list, const char* name) {
    for (const auto& d : list)
        if (sameName(d.szName, name)) return &d;
    return nullptr;
}
}  // namespace

TEST_P(CatalogueTest, TablesOfTheDatabase) {
    std::vector<std::string> names;
    // Table names are lower-cased before the comparison, so the expected list does not depend on
    // the case in which a backend reports them.
    for (const auto& t : ListTables(*db_)) {
        std::string name = t.szName;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names.push_back(name);
        // Each catalogue entry carries the backend's own type string, upper case.
        EXPECT_STREQ(t.szTblType, isPostgres() ? "POSTGRESQL" : "SQLITE");
    }
    // Only the set of names is checked, not the order ListTables returns them in.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"acls", "activities", "config", "orvella", "project", "recurring",
                                               "u_member", "u_rights", "user_tab"}));
}

TEST_P(CatalogueTest, FieldsWithTheirTypeCodes) {
    // number is the field's place counted from 1, type and units the codes the catalogue is
    // expected to give it.
    struct Case {
        const char* table;
        const char* field;
        int number, type, units;
    } cases[] = {
        {"project", "ID", 1, 6, 0},           {"project", "NAME", 2, 1, 64},
        {"orvella", "STARTDATE", 3, 11, 0},   {"orvella", "ESTEFFORT", 7, 7, 0},
        {"orvella", "EFFORTUNIT", 9, 1, 1},   {"orvella", "RECURRINGID", 18, 6, 0},
        {"user_tab", "MD5_PASSWD", 4, 1, 32}, {"activities", "TRANSFERED", 5, 1, 1},
    };
    for (const auto& c : cases) {
        auto fields = ListFields(*db_, c.table);
        // Stops this backend's run before the index below could pass the end of the list.
        ASSERT_GE(static_cast<int>(fields.size()), c.number) << c.table;
        const Bde::FLDDesc& f = fields[static_cast<std::size_t>(c.number - 1)];
        EXPECT_TRUE(sameName(f.szName, c.field)) << f.szName;
        EXPECT_EQ(f.iFldNum, c.number) << c.field;
        EXPECT_EQ(f.iFldType, c.type) << c.field;
        EXPECT_EQ(f.iUnits1, c.units) << c.field;
    }
    // The table name in upper case must reach the same table; 18 fields, which makes RECURRINGID
    // at place 18 the last.
    EXPECT_EQ(ListFields(*db_, "ORVELLA").size(), 18u);
}

TEST_P(CatalogueTest, IndexesPrimaryUniqueAndKeys) {
    auto project = ListIndexes(*db_, "project");
    // The primary index is found by its flag, not by name.
    auto primary = std::find_if(project.begin(), project.end(), [](auto& d) { return d.bPrimary != 0; });
    ASSERT_NE(primary, project.end());
    EXPECT_TRUE(primary->bUnique);
    EXPECT_EQ(keyOf(*primary), std::vector<int>{1});
    const Bde::IDXDesc* byName = findIndex(project, "ProjectNameIdx");
    ASSERT_NE(byName, nullptr);
    EXPECT_TRUE(byName->bUnique);
    EXPECT_FALSE(byName->bPrimary);
    EXPECT_EQ(keyOf(*byName), std::vector<int>{2});

    auto orvella = ListIndexes(*db_, "orvella");  // SQLite: the rowid itself
    ASSERT_FALSE(orvella.empty());
    // The first index of orvella must be the primary one, on field 1.
    EXPECT_TRUE(orvella[0].bPrimary && orvella[0].bUnique);
    EXPECT_EQ(keyOf(orvella[0]), std::vector<int>{1});

    struct Case {
        const char* table;
        const char* index;
        bool unique;
        std::vector<int> key;
    } cases[] = {
        {"u_rights", "U_RIGHTS_IDX", true, {1, 2}},
        {"acls", "ACLS_IDX", true, {1, 2}},
        {"u_member", "U_MEMBER_GROUP_ID_IDX", false, {1}},
        {"user_tab", "USERNAME_IDX", false, {3}},
    };
    for (const auto& c : cases) {
        auto list = ListIndexes(*db_, c.table);
        const Bde::IDXDesc* d = findIndex(list, c.index);
        ASSERT_NE(d, nullptr) << c.index;
        EXPECT_EQ(d->bUnique != 0, c.unique) << c.index;
        EXPECT_FALSE(d->bPrimary) << c.index;
        EXPECT_EQ(keyOf(*d), c.key) << c.index;
    }
    // u_member has only a non-unique index and no primary one at all.
    auto members = ListIndexes(*db_, "u_member");
    EXPECT_TRUE(std::none_of(members.begin(), members.end(), [](auto& d) { return d.bPrimary != 0; }));

    // An index of only the rows with a command: the field it needs a value in (15, COMMAND).
    const Bde::IDXDesc* commands = findIndex(orvella, "ORV_USER_COMMAND_IDX");
    ASSERT_NE(commands, nullptr);
    EXPECT_EQ(keyOf(*commands), (std::vector<int>{2, 3}));
    EXPECT_EQ(commands->iNotNullFld, 15);
    // 0 stands for an index over every row, with no field that must hold a value.
    EXPECT_EQ(findIndex(orvella, "ORV_USER_START_IDX")->iNotNullFld, 0);
}

// Each table has one check per required field, in field-number order; a table without required
// fields gives an empty list.
TEST_P(CatalogueTest, OneValidityCheckPerRequiredColumn) {
    struct Case {
        const char* table;
        std::vector<int> required;
    } cases[] = {
        {"acls", {1, 2, 3}},
        {"project", {1, 2}},
        {"u_member", {}},
        {"orvella", {1, 2, 3, 4, 12}},
    };
    for (const auto& c : cases) {
        std::vector<int> numbers;
        for (const auto& v : ListValidityChecks(*db_, c.table)) {
            EXPECT_TRUE(v.bRequired);
            numbers.push_back(v.iFldNum);
        }
        EXPECT_EQ(numbers, c.required) << c.table;
    }
}

TEST_P(CatalogueTest, ReferencesSeenFromBothSides) {
    // Two tables made for this test alone, so the catalogue's view of a foreign key can be seen
    // without touching the planner's tables.
    exec("create table ref_master (ID integer not null primary key, CODE integer)");
    exec(
        "create table ref_detail (ID integer not null primary key, MASTER_ID integer, "
        "constraint REF_DETAIL_MASTER foreign key (MASTER_ID) references ref_master (ID))");
    auto detail = ListReferences(*db_, "ref_detail");
    ASSERT_EQ(detail.size(), 1u);
    EXPECT_TRUE(sameName(detail[0].szRintName, "REF_DETAIL_MASTER")) << detail[0].szRintName;
    EXPECT_EQ(detail[0].eType, Bde::rintDEPENDENT);
    EXPECT_TRUE(sameName(detail[0].szTblName, "ref_master"));
    ASSERT_EQ(detail[0].iFldCount, 1);
    // Field 2 of ref_detail (MASTER_ID) points at field 1 of ref_master (ID).
    EXPECT_EQ(detail[0].aiThisTabFld[0], 2);
    EXPECT_EQ(detail[0].aiOthTabFld[0], 1);

    // Seen from the master side the same constraint swaps both the table named and the two field
    // lists.
    auto master = ListReferences(*db_, "REF_MASTER");
    ASSERT_EQ(master.size(), 1u);
    EXPECT_TRUE(sameName(master[0].szRintName, "REF_DETAIL_MASTER"));
    EXPECT_EQ(master[0].eType, Bde::rintMASTER);
    EXPECT_TRUE(sameName(master[0].szTblName, "ref_detail"));
    EXPECT_EQ(master[0].aiThisTabFld[0], 1);
    EXPECT_EQ(master[0].aiOthTabFld[0], 2);

    // A table that neither refers to another nor is referred to lists nothing.
    EXPECT_TRUE(ListReferences(*db_, "project").empty());
    // the link is enforced
    EXPECT_THROW(exec("insert into ref_detail (id, master_id) values (1, 99)"), EDatabaseError);
}
