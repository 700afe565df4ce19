// The data module on both backends: finding or creating projects, the project delete guard
// and the next activity id.
#include <gtest/gtest.h>

#include "planner/core/Dataunit.h"
#include "tests/platform/db/DbTestEnvironment.h"

// Runs every test of this fixture once per database backend, as registered by ORV_BOTH_BACKENDS
// below, and relies on DbTest's query, exec and scalar helpers.
class DataModuleTest : public DbTest {
protected:
    // Inserts one orvella row for user 1 that starts and ends at the same moment and belongs to
    // the given project. The tests pass 4.0 for a row with an estimated effort and 0.0 for one
    // without, and either kind must block the project's delete.
    void entryOfProject(int id, int project, double estEffort) {
        auto q =
            query({"insert into orvella (id, userid, startdate, enddate, title, project, esteffort) "
                   "values (:id, 1, :s, :s, 'x', :p, :e)"});
        q->ParamByName("id").AsInteger(id);
        // The single named parameter :s fills both startdate and enddate, so one binding serves
        // both columns.
        q->ParamByName("s").AsTimestamp(Timestamp{2024, 5, 1, 9, 0, 0, 0});
        q->ParamByName("p").AsInteger(project);
        q->ParamByName("e").AsFloat(estEffort);
        q->ExecSQL();
    }
};
ORV_BOTH_BACKENDS(DataModuleTest);

// The steps run in order, so ids 1, 2 and 3 are handed out as new names appear. A later name that
// differs only in case must return the earlier id instead of inserting, which leaves three rows.
TEST_P(DataModuleTest, FindOrCreateProjectMatchesNamesWithoutCase) {
    TtheDataModule module;
    struct Step {
        const char* name;
        int id;
    } steps[] = {
        {"Alpha", 1}, {"Beta", 2},  {"Alpha", 1}, {"alpha", 1},  // the unique index ignores case, so must the search
        {"BETA", 2},  {"Gamma", 3},
    };
    for (const auto& s : steps) EXPECT_EQ(module.findOrCreateProject(s.name), s.id) << s.name;
    EXPECT_EQ(scalar("select count(*) from project"), "3");
    // The stored name keeps the spelling it was first created with, not the spelling of a later
    // lookup such as "alpha".
    EXPECT_EQ(scalar("select name from project where id = 1"), "Alpha");
}

// Case-insensitive matching must also cover non-ASCII letters: "übung" finds the row made as
// "Übung", and the stored text keeps its capital umlaut.
TEST_P(DataModuleTest, FindOrCreateProjectKeepsUmlauts) {
    TtheDataModule module;
    const int id = module.findOrCreateProject(vok::STRING::fromUtf8("Übung"));
    EXPECT_EQ(module.findOrCreateProject(vok::STRING::fromUtf8("übung")), id);
    EXPECT_EQ(scalar("select name from project"), "Übung");
}

// Projects 1 and 2 each have one orvella row and project 3 has none. Deleting 1 or 2 must throw
// the German message and keep the row, while 3 is removed, so two rows remain.
TEST_P(DataModuleTest, ProjectsInUseAreNotDeleted) {
    exec("insert into project (id, name) values (1, 'used by a task')");
    exec("insert into project (id, name) values (2, 'used by an appointment')");
    exec("insert into project (id, name) values (3, 'unused')");
    entryOfProject(10, 1, 4.0);
    entryOfProject(11, 2, 0.0);
    TtheDataModule module;
    module.ProjectTable.Open();
    for (int id : {1, 2}) {
        ASSERT_TRUE(module.ProjectTable.Locate("ID", {FieldValue(id)}));
        try {
            module.ProjectTable.Delete();
            // This line is reached only if Delete returned without throwing.
            ADD_FAILURE() << id << " deleted";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Datensatz kann nicht gelöscht werden.\nEs gibt Aufgaben zu diesem Projekt!");
        }
    }
    ASSERT_TRUE(module.ProjectTable.Locate("ID", {FieldValue(3)}));
    module.ProjectTable.Delete();
    EXPECT_EQ(scalar("select count(*) from project"), "2");
}

// The next id is the highest activity id plus one, or 1 on an empty table. The rows go in as 41
// and then 7, which shows the maximum is used rather than the last insert. Asking twice gives 42
// both times, so a call reserves nothing.
TEST_P(DataModuleTest, NextActivityIdIsTheHighestPlusOne) {
    TtheDataModule module;
    EXPECT_EQ(module.getNextActivityId(), 1);
    exec("insert into activities (id, task) values (41, 1)");
    exec("insert into activities (id, task) values (7, 1)");
    EXPECT_EQ(module.getNextActivityId(), 42);
    EXPECT_EQ(module.getNextActivityId(), 42);
}
