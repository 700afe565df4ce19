// The database the planner makes on its first start is the one Create makes from the shipped
// schema file, on both backends: Check finds nothing to report, Backup and Restore are
// offered, and Check gives an older database the indexes the schema file added since.
#include "AdminTestEnvironment.h"
#include "common/PlannerSchema.h"

class PlannerDatabaseTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        if (IsSkipped()) return;
        std::ofstream(dir_ + "/ORVELLA.XML", std::ios::binary) << vok::vcl::plannerSchemaText();
    }

    // What the planner does on its first start with the alias.
    void plannersFirstStart(const std::string& alias) {
        TDatabase db;
        db.DatabaseName("planner_" + alias);
        db.AliasName(alias);
        db.LoginPrompt(false);
        vok::vcl::preparePlannerDatabase(db);
    }

    // The differences of one database's schema from another's.
    std::string differences(const std::string& actualAlias, const std::string& referenceAlias) {
        TDatabase actualDb, referenceDb;
        for (auto [db, alias] : {std::pair{&actualDb, actualAlias}, {&referenceDb, referenceAlias}}) {
            db->DatabaseName("compared_" + alias);
            db->AliasName(alias);
            db->LoginPrompt(false);
        }
        vok::vcl::DatabaseSchema actual, reference;
        actual.readFromDatabase(&actualDb);
        reference.readFromDatabase(&referenceDb);
        return actual.compare(reference).toStdString();
    }

    std::string engineName(std::string name) const {
        if (isPostgres())
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
    }
};
ORV_BOTH_BACKENDS(PlannerDatabaseTest);

TEST_P(PlannerDatabaseTest, PlannersFreshDatabaseIsManagedLikeACreatedOne) {
    databases(noTables, aliasAbsent, noTables);
    plannersFirstStart("ORVELLA");
    program().FormShow();
    EXPECT_EQ(forms_->MainForm->mainVersion, 1) << "the planner writes the version row";
    ASSERT_TRUE(forms_->MainForm->ButtonCreate->isEnabled()) << "for the backup";
    forms_->MainForm->ButtonCreateClick();

    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    EXPECT_FALSE(form.ButtonCreate->isEnabled());
    for (QPushButton* offered : {form.ButtonCheck, form.EmptyButton, form.BackupButton, form.RestoreButton})
        EXPECT_TRUE(offered->isEnabled()) << offered->text().toStdString();
    form.ButtonCheckClick();
    EXPECT_EQ(memo(), "ORVELLA:\nNo errors\n\nORVELLA_BACKUP:\nNo errors");
    EXPECT_EQ(differences("ORVELLA", "ORVELLA_BACKUP"), "");
    EXPECT_EQ(differences("ORVELLA_BACKUP", "ORVELLA"), "");

    for (const char* alias : {"ORVELLA", "ORVELLA_BACKUP"}) {
        SCOPED_TRACE(alias);
        // the imports insert appointments without an ID; project names are unique without regard to case
        for (int i = 0; i < 2; ++i)
            exec(alias,
                 "insert into orvella (userid, startdate, enddate, title) values (1, "
                 "'2024-05-01 10:00:00.000', '2024-05-01 11:00:00.000', 'imported')");
        EXPECT_EQ(rows(alias, "select id from orvella order by id"), (std::vector<std::string>{"1", "2"}));
        exec(alias, "insert into project (id, name) values (1, 'Alpha')");
        EXPECT_THROW(exec(alias, "insert into project (id, name) values (2, 'alpha')"), EDatabaseError);
    }
    form.BackupButtonClick();
    EXPECT_EQ(version("ORVELLA_BACKUP"), "1");
}

TEST_P(PlannerDatabaseTest, CheckGivesAnOlderDatabaseWhatTheSchemaFileAddedSince) {
    databases(noTables, aliasAbsent, notThere);
    plannersFirstStart("ORVELLA");
    // as an older schema file made it: without the new indexes, project names unique with
    // regard to case, and no default for the appointments' ID
    exec("ORVELLA", "drop index ACT_TASK_IDX");
    exec("ORVELLA", "drop index ORV_USER_ALARM_IDX");
    exec("ORVELLA", "drop index ProjectNameIdx");
    exec("ORVELLA", "create unique index ProjectNameIdx on project (name)");
    if (isPostgres()) exec("ORVELLA", "alter table orvella alter column id drop default");
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    form.ButtonCheckClick();
    EXPECT_EQ(memo(), "ORVELLA:\nIndex created: " + engineName("ACTIVITIES") +
                          ".ACT_TASK_IDX\nIndex created: " + engineName("ORVELLA") + ".ORV_USER_ALARM_IDX\n" +
                          (isPostgres() ? "Automatic key created: orvella.ID\n" : "") +
                          "Index rebuilt: " + engineName("PROJECT") + ".ProjectNameIdx");
    form.ButtonCheckClick();
    EXPECT_EQ(memo(), "ORVELLA:\nNo errors");
    exec("ORVELLA", "insert into project (id, name) values (1, 'Alpha')");
    EXPECT_THROW(exec("ORVELLA", "insert into project (id, name) values (2, 'ALPHA')"), EDatabaseError);
    exec("ORVELLA",
         "insert into orvella (userid, startdate, enddate, title) values (1, '2024-05-01 10:00:00.000', "
         "'2024-05-01 11:00:00.000', 'imported')");
    EXPECT_EQ(rows("ORVELLA", "select id from orvella"), (std::vector<std::string>{"1"}));
}
