// The database the planner makes on its first start is the one Create makes from the shipped
// schema file, on both backends: Check finds nothing to report, Backup and Restore are
// offered, and Check reports what the schema file added since to an older database without
// changing it.
#include "AdminTestEnvironment.h"
#include "common/PlannerSchema.h"

#include <QTest>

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

TEST_P(PlannerDatabaseTest, CheckReportsWhatTheSchemaFileAddedSinceAndChangesNothing) {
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
    const std::string report =
        "ORVELLA:\nIndex count differ: " + engineName("ACTIVITIES") + "\nIndex missing: " + engineName("ACTIVITIES") +
        ".ACT_TASK_IDX\n" + (isPostgres() ? "Automatic key missing: orvella.ID\n" : "") +
        "Index count differ: " + engineName("ORVELLA") + "\nIndex missing: " + engineName("ORVELLA") +
        ".ORV_USER_ALARM_IDX\nIndex definition is wrong: " + engineName("PROJECT") + ".ProjectNameIdx";
    QTest::mouseClick(form.ButtonCheck, Qt::LeftButton);
    EXPECT_EQ(memo(), report);
    QTest::mouseClick(form.ButtonCheck, Qt::LeftButton);
    EXPECT_EQ(memo(), report) << "the first Check made nothing";
    // the old index still takes names that differ only in case, and an insert without ID needs one
    exec("ORVELLA", "insert into project (id, name) values (1, 'Alpha')");
    EXPECT_NO_THROW(exec("ORVELLA", "insert into project (id, name) values (2, 'ALPHA')"));
    if (isPostgres()) {
        EXPECT_THROW(exec("ORVELLA",
                          "insert into orvella (userid, startdate, enddate, title) values (1, '2024-05-01 "
                          "10:00:00.000', '2024-05-01 11:00:00.000', 'imported')"),
                     EDatabaseError);
    }
}

// A login that may read the team's tables but does not own them (the tables belong to whoever
// pressed Create) checks them all the same.
TEST_P(PlannerDatabaseTest, CheckWorksForALoginThatDoesNotOwnTheTables) {
    if (!isPostgres()) GTEST_SKIP() << "an embedded database has no logins";
    databases(noTables, aliasAbsent, notThere);
    plannersFirstStart("ORVELLA");
    exec("ORVELLA", "drop index ACT_TASK_IDX");
    const std::string section = sections_["ORVELLA"];
    const std::size_t at = section.find("search_path=") + 12;
    const std::string schema = section.substr(at, section.find('\n', at) - at);
    const std::string reader = TestServer::uniqueSchemaName("orvreader");
    const auto admin = [&](const std::string& sql) { server_->connection().prepare(sql)->execute({}); };
    admin("create role " + reader + " login password 'readerpw'");
    admin("grant usage on schema " + schema + " to " + reader);
    admin("grant select on all tables in schema " + schema + " to " + reader);
    useAliases("[ORVELLA]\ndriver=postgresql\noptions=-csearch_path=" + schema + "\nuser=" + reader +
               "\npassword=readerpw\n" + sections_["ORVELLA_BACKUP"]);
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    QTest::mouseClick(form.ButtonCheck, Qt::LeftButton);
    EXPECT_EQ(memo(), "ORVELLA:\nIndex count differ: activities\nIndex missing: activities.ACT_TASK_IDX");
    forms_.reset();
    Session().Close();
    admin("drop owned by " + reader);
    admin("drop role " + reader);
}
