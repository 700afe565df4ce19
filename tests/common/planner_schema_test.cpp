// The planner's tables made from the schema file built into the programs, on both backends.
#include <gtest/gtest.h>

#include "common/PlannerSchema.h"
#include "platform/db/Exception.h"
#include "platform/schema/DatabaseSchema.h"
#include "tests/platform/db/DbTestEnvironment.h"

class PlannerSchemaTest : public DbTest {};

TEST_P(PlannerSchemaTest, TablesAreCreatedOnlyInAnEmptyDatabase) {
    exec("insert into user_tab ( id, type, username, permissions ) values ( 1, 0, 'anna', -1 )");
    vok::vcl::preparePlannerDatabase(*db_);  // the tables are there: nothing happens
    EXPECT_EQ(scalar("select count(*) from user_tab"), "1");
    EXPECT_THROW(vok::vcl::createPlannerTables(*db_), EDatabaseError);
    EXPECT_EQ(scalar("select count(*) from user_tab"), "1");  // the failed creation left nothing behind
}

// The tests' planner database (made from the statements the build wrote) is the one the planner
// makes: the schema kit finds no difference from the built-in schema, and the version row is there.
TEST_P(PlannerSchemaTest, TheTestsDatabaseIsThePlannersOwn) {
    vok::vcl::DatabaseSchema reference, actual;
    vok::vcl::readPlannerSchema(reference);
    actual.readFromDatabase(db_.get());
    EXPECT_EQ(actual.compare(reference).toStdString(), "");
    EXPECT_EQ(scalar("select int_value from config where entry_name = 'dbVersion'"),
              std::to_string(reference.dbVersion));
}

ORV_BOTH_BACKENDS(PlannerSchemaTest);
