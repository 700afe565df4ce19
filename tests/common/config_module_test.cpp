// The configuration module on both backends: reading and writing integer entries of the
// config table, and emptying a database while keeping its schema version.
#include <gtest/gtest.h>

#include "../platform/db/DbTestEnvironment.h"
#include "common/Config.h"
#include "common/PlannerSchema.h"

// Binds a TConfigDataModule to the fixture's database after the base setup; when the backend is
// skipped, the module stays unbound and no statement runs.
class ConfigModuleTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        module_.setDatabase(db_.get());
        exec("delete from config");  // each test writes the entries it reads, the version too
    }
    TConfigDataModule module_;
};
// Instantiates every TEST_P of this fixture for both backends.
ORV_BOTH_BACKENDS(ConfigModuleTest);

TEST_P(ConfigModuleTest, ReadIntegerFallsBackToTheDefault) {
    // One entry holds an integer and the other only a string, so the cases can tell a stored
    // value, a null one and a missing one apart.
    exec("insert into config (entry_name, int_value) values ('dbVersion', 7)");
    exec("insert into config (entry_name, string_value) values ('noNumber', 'x')");
    struct Case {
        const char* name;
        int defaultValue;
        int expected;
    } cases[] = {
        {"dbVersion", -1, 7}, {"noNumber", -1, 0},                         // a null value reads as 0
        {"missing", -1, -1},  {"missing", 42, 42}, {"DBVERSION", -1, -1},  // entry names are exact
    };
    for (const Case& c : cases) EXPECT_EQ(module_.readInteger(c.name, c.defaultValue), c.expected) << c.name;

    // With the table dropped, the read must still fall back to the default instead of raising.
    exec("drop table config");
    EXPECT_EQ(module_.readInteger("dbVersion", -1), -1) << "no config table";
    // A module that was never given a database also returns the default.
    TConfigDataModule unbound;
    EXPECT_EQ(unbound.readInteger("dbVersion", 5), 5) << "no database at all";
}

TEST_P(ConfigModuleTest, WriteIntegerUpdatesOrInserts) {
    // The row carries a string_value, so the test can check that an update changes only int_value.
    exec("insert into config (entry_name, string_value, int_value) values ('dbVersion', 'kept', 7)");
    module_.writeInteger("dbVersion", 8);
    module_.writeInteger("other", 3);
    // The second write of 'other' must update the row the first write inserted, leaving two rows
    // in all.
    module_.writeInteger("other", 4);
    EXPECT_EQ(scalar("select count(*) from config"), "2");
    EXPECT_EQ(scalar("select int_value from config where entry_name = 'dbVersion'"), "8");
    EXPECT_EQ(scalar("select string_value from config where entry_name = 'dbVersion'"), "kept");
    EXPECT_EQ(scalar("select int_value from config where entry_name = 'other'"), "4");

    exec("drop table config");
    // Unlike reading, writing without a table must raise EDatabaseError.
    EXPECT_THROW(module_.writeInteger("dbVersion", 1), EDatabaseError);
}

TEST_P(ConfigModuleTest, EmptyingKeepsOnlyTheVersion) {
    struct Case {
        const char* what;
        const char* versionRow;
        const char* kept;
    } cases[] = {
        {"with a version", "insert into config (entry_name, int_value) values ('dbVersion', 7)", "7"},
        {"without a version", nullptr, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty config, so a version row exists only in the first case.
        exec("delete from config");
        for (const char* sql :
             {"insert into project (id, name) values (1, 'Alpha')", "insert into activities (id, task) values (1, 1)",
              "insert into user_tab (id, username) values (1, 'anna')",
              "insert into config (entry_name, string_value) values ('colour', 'blue')"})
            exec(sql);
        if (c.versionRow) exec(c.versionRow);
        // a table of the database's own that the schema does not know keeps its rows, also when
        // it depends on a table that is emptied
        exec("create table invoices (id integer primary key, amount integer, project integer references project (id))");
        // The row leaves project null, so emptying project breaks no reference.
        exec("insert into invoices (id, amount) values (1, 500)");
        vok::vcl::DatabaseSchema schema;
        vok::vcl::readPlannerSchema(schema);
        // emptyDatabase returns the tables it left alone; only invoices is expected.
        const vok::ArrayOfStrings left = module_.emptyDatabase(db_.get(), schema);
        ASSERT_EQ(left.getCount(), 1u);
        EXPECT_EQ(vok::CI_STRING(left[0]), vok::CI_STRING("invoices"));
        EXPECT_EQ(scalar("select amount from invoices"), "500");
        exec("drop table invoices");
        for (const char* table : {"project", "activities", "user_tab", "orvella"})
            EXPECT_EQ(scalar((std::string("select count(*) from ") + table).c_str()), "0") << table;
        EXPECT_EQ(scalar("select count(*) from config"), "1");
        // Without a version row the kept value is -1: emptying writes the version back as -1
        // rather than dropping the row.
        EXPECT_EQ(scalar("select entry_name || '=' || int_value from config"), std::string("dbVersion=") + c.kept);
    }
}
