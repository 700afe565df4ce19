// A database an older planner made (its tables as it wrote them, none of the indexes added
// since, no version row) is brought up to the schema file when the planner opens it: it gets
// the indexes and the version row, keeps every row, and the administration program manages it.
#include "AdminTestEnvironment.h"
#include "planner/core/PlannerDatabase.h"
#include "common/PlannerSchema.h"

namespace {

// The statements an older planner created its tables with; the backends differ only in how
// an appointment's ID gets its value and how project names are unique without regard to case.
const std::vector<std::string> olderTables = {
    "create table RECURRING (ID integer not null primary key, USERID integer, TITLE varchar(64), "
    "LOCATION varchar(64), DESCRIPTION varchar(255), COMMAND varchar(255), ALARMUNIT varchar(8), "
    "ALARMBEFORE integer, WIEDERHOLUNG integer, ZAEHLER integer, WOCHENTAG integer, MONATSTAG integer, "
    "MONAT integer, UHRZEITANFANG timestamp(3), DAUERTAGE integer, DAUERSTUNDEN timestamp(3), "
    "LETZTEREINTRAG timestamp(3))",
    "create table activities (ID integer not null primary key, TASK integer, STARTTIME timestamp(3), "
    "ENDTIME timestamp(3), TRANSFERED varchar(1))",
    "create table project (ID integer not null primary key, NAME varchar(64) not null)",
    "create table user_tab (ID integer not null primary key, TYPE integer, USERNAME varchar(64) not null, "
    "MD5_PASSWD varchar(32), LASTNAME varchar(255), FIRSTNAME varchar(255), DEPARTMENT integer, "
    "PERMISSIONS integer, LASTEXPORT integer, LASTTASK integer)",
    "create index USERNAME_IDX on user_tab (USERNAME)",
    "create table u_member (GROUP_ID integer, MEMBER_ID integer)",
    "create index U_MEMBER_GROUP_ID_IDX on u_member (GROUP_ID)",
    "create table u_rights (USER_ID integer, GROUP_ID integer)",
    "create unique index U_RIGHTS_IDX on u_rights (USER_ID, GROUP_ID)",
    "create table acls (ORVELLAR_ID integer not null, USER_ID integer not null, PERMISSIONS integer not null)",
    "create unique index ACLS_IDX on acls (ORVELLAR_ID, USER_ID)",
    "create table config (ENTRY_NAME varchar(64) not null primary key, STRING_VALUE varchar(255), "
    "INT_VALUE integer)",
};
// These are the columns after ID only; each backend's create statement supplies "(ID ..." with its
// own ID clause, and the closing parenthesis ends this string.
const char* const olderOrvellaColumns =
    "USERID integer not null, STARTDATE timestamp(3) not null, ENDDATE timestamp(3) not null, "
    "ALARMDATE timestamp(3), PROJECT integer, ESTEFFORT float, ACTEFFORT float, EFFORTUNIT varchar(1), "
    "PERCENTCOMPLETED integer, REQUIREDTASK integer, TITLE varchar(64) not null, DESCRIPTION varchar(255), "
    "LOCATION varchar(64), COMMAND varchar(255), ALARMBEFORE integer, ALARMUNIT varchar(8), RECURRINGID integer)";

// What the user already keeps in it, and the queries that read it back.
const std::vector<std::string> userRows = {
    "insert into user_tab (id, type, username, permissions) values (1, 0, 'anna', 3)",
    "insert into project (id, name) values (1, 'Alpha')",
    "insert into orvella (id, userid, startdate, enddate, alarmdate, project, title) values "
    "(7, 1, '2024-05-01 10:00:00.000', '2024-05-01 11:00:00.000', '2024-05-01 09:45:00.000', 1, 'kept')",
    "insert into activities (id, task, starttime, endtime, transfered) values "
    "(3, 7, '2024-05-01 10:00:00.000', '2024-05-01 10:30:00.000', 'N')",
    "insert into config (entry_name, string_value) values ('colour', 'blue')",
};
// The config query leaves out the dbVersion row, so reading a database before and after it gets
// its version row yields the same rows.
const std::vector<std::string> readBack = {
    "select id, type, username, permissions from user_tab order by id",
    "select id, name from project order by id",
    "select id, userid, startdate, enddate, alarmdate, project, title from orvella order by id",
    "select id, task, starttime, endtime, transfered from activities order by id",
    "select entry_name, string_value, int_value from config where entry_name <> 'dbVersion' order by entry_name",
};

}  // namespace

class OlderPlannerDatabaseTest : public AdminTest {
protected:
    // The schema file is written only when the test isn't skipped, in binary mode so its text
    // reaches the file with no newline translation.
    void SetUp() override {
        AdminTest::SetUp();
        if (IsSkipped()) return;
        std::ofstream(dir_ + "/ORVELLA.XML", std::ios::binary) << vok::vcl::plannerSchemaText();
    }

    // Order matters here: orvella is created after the shared tables and before userRows, which
    // insert into it and into project's unique name index.
    void olderPlannersDatabase(const std::string& alias) {
        for (const std::string& sql : olderTables) exec(alias, sql);
        if (isPostgres()) {
            // An appointment's ID defaults to the highest ID plus one; on an empty table coalesce
            // turns the null max into 0, so the first row gets 1.
            exec(alias,
                 "create function orvella_next_id() returns integer language plpgsql as "
                 "'begin return (select coalesce(max(ID), 0) + 1 from orvella); end'");
            exec(alias,
                 std::string("create table orvella (ID integer not null primary key default orvella_next_id(), ") +
                     olderOrvellaColumns);
            exec(alias, "create unique index ProjectNameIdx on project (lower(NAME))");
        } else {
            exec(alias, std::string("create table orvella (ID integer not null primary key, ") + olderOrvellaColumns);
            exec(alias, "create unique index ProjectNameIdx on project (NAME collate nocase)");
        }
        for (const std::string& sql : userRows) exec(alias, sql);
    }

    // Each readBack query yields one entry, in readBack's order, so two results compare equal only
    // if every table reads back the same.
    std::vector<std::vector<std::string>> everyRow(const std::string& alias) {
        std::vector<std::vector<std::string>> all;
        for (const std::string& sql : readBack) all.push_back(rows(alias, sql));
        return all;
    }

    // The preparation the planner runs when it opens its database, on a connection of the test's own.
    void prepare(const std::string& alias) {
        // A connection of its own, named "planner_" plus the alias, with the login prompt off, so
        // the preparation runs without the program's forms.
        TDatabase db;
        db.DatabaseName("planner_" + alias);
        db.AliasName(alias);
        db.LoginPrompt(false);
        vok::vcl::preparePlannerDatabase(db);
    }

    // The planner opens its embedded database itself; a server's is made by the administration
    // program, so there the preparation runs on its own.
    void plannerOpens(const std::string& alias) {
        // On Postgres only the preparation runs; on sqlite the planner's own open and close of the
        // database does it.
        if (isPostgres()) return prepare(alias);
        PlannerDatabase planner;
        planner.open(alias, std::nullopt);
        planner.close();
    }
};
// The fixture is instantiated for both backends.
ORV_BOTH_BACKENDS(OlderPlannerDatabaseTest);

TEST_P(OlderPlannerDatabaseTest, OpeningItAddsWhatTheSchemaFileAddedSinceAndTheVersionRow) {
    databases(noTables, aliasAbsent, notThere);
    olderPlannersDatabase("ORVELLA");
    const auto before = everyRow("ORVELLA");
    program().FormShow();
    // Before the planner opens it, the program sees no version, which is -1 in mainVersion.
    ASSERT_EQ(forms_->MainForm->mainVersion, -1) << "the fixture is what an older planner left";

    plannerOpens("ORVELLA");
    EXPECT_EQ(version("ORVELLA"), "1");
    EXPECT_EQ(everyRow("ORVELLA"), before);
    // The count of dbVersion rows staying at one shows the second start did not add a duplicate
    // version row.
    plannerOpens("ORVELLA");  // a second start finds it current and adds nothing
    EXPECT_EQ(rows("ORVELLA", "select count(*) from config where entry_name = 'dbVersion'"),
              (std::vector<std::string>{"1"}));

    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    EXPECT_EQ(form.mainVersion, 1);
    // rfind with position 0 only matches at the start, so this checks that the memo begins with
    // the sentence about the backup.
    EXPECT_EQ(memo().rfind("Click on \"Create\" to create the schema on ORVELLA_BACKUP database.\n\n", 0), 0u)
        << "only the backup, which nobody made, is one to create: " << memo();
    // Each offered button must be enabled, and its text is named in the failure message.
    for (QPushButton* offered : {form.ButtonCheck, form.EmptyButton})
        EXPECT_TRUE(offered->isEnabled()) << offered->text().toStdString();
    form.ButtonCheckClick();
    EXPECT_EQ(memo(), "ORVELLA:\nNo errors");
    EXPECT_EQ(everyRow("ORVELLA"), before);
}

// Here only a config table and an unrelated table exist; the preparation must add no version row
// and must leave the other table's rows as they are.
TEST_P(OlderPlannerDatabaseTest, ADatabaseWithoutThePlannersTablesIsLeftAsItIs) {
    databases(noTables, aliasAbsent, notThere);
    exec("ORVELLA",
         "create table config (ENTRY_NAME varchar(64) not null primary key, STRING_VALUE varchar(255), "
         "INT_VALUE integer)");
    exec("ORVELLA", "create table other (ID integer)");
    prepare("ORVELLA");
    EXPECT_EQ(version("ORVELLA"), "none");
    EXPECT_EQ(rows("ORVELLA", "select count(*) from other"), (std::vector<std::string>{"0"}));
}

// The main database gets its tables from Create, and ORVELLA_OLD gets the older planner's tables
// without RECURRING and without the LASTTASK column.
TEST_P(OlderPlannerDatabaseTest, UpgradeFromAnOlderDatabaseWithoutRecurringRulesKeepsEveryRow) {
    // the main database as Create makes it, the old one as a planner before the recurring rules
    // left it: no RECURRING table, no version row
    databases(noTables, noTables, noTables);
    program().FormShow();
    forms_->MainForm->ButtonCreateClick();
    olderPlannersDatabase("ORVELLA_OLD");
    exec("ORVELLA_OLD", "drop table RECURRING");
    exec("ORVELLA_OLD", "alter table user_tab drop column LASTTASK");
    // more appointments than a statement batch holds, each with its activity
    exec("ORVELLA_OLD",
         "insert into orvella (id, userid, startdate, enddate, project, title) select 100 + i, 1, "
         "'2024-06-01 08:00:00.000', '2024-06-01 09:00:00.000', 1, 'task ' || i from (with recursive n(i) as "
         "(select 1 union all select i + 1 from n where i < 3000) select i from n) numbers");
    exec("ORVELLA_OLD",
         "insert into activities (id, task, starttime, endtime, transfered) select 100 + i, 100 + i, "
         "'2024-06-01 08:00:00.000', '2024-06-01 08:30:00.000', 'J' from (with recursive n(i) as "
         "(select 1 union all select i + 1 from n where i < 3000) select i from n) numbers");
    const auto before = everyRow("ORVELLA_OLD");

    TOrvellarDbManagementForm& form = program("OrvellarDB UPGRADE");
    form.FormShow();
    ASSERT_TRUE(form.UpgradeButton->isEnabled());
    // Postgres reports the names in lower case, so the expected question text takes the backend's
    // spelling.
    const std::string recurring = isPostgres() ? "recurring" : "RECURRING";
    const std::string lastTask = isPostgres() ? "user_tab.lasttask" : "USER_TAB.LASTTASK";
    expectCopyQuestion("Upgrade replaces 1 record in ORVELLA with 6,005 records from ORVELLA_OLD", "ORVELLA_OLD", -1,
                       IDYES,
                       "ORVELLA_OLD lacks the table " + recurring + ": it will be empty in ORVELLA.\nORVELLA_OLD lacks "
                       "the column " + lastTask + ": it will be empty in ORVELLA.");
    form.UpgradeButton->click();
    EXPECT_EQ(everyRow("ORVELLA"), before);
    // The column exists in ORVELLA but got no value from ORVELLA_OLD, which rows() reads back as
    // "-", and the RECURRING table is there but empty.
    EXPECT_EQ(rows("ORVELLA", "select lasttask from user_tab"), (std::vector<std::string>{"-"}));
    EXPECT_EQ(rows("ORVELLA", "select count(*) from recurring"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(version("ORVELLA"), "1");
    // After a successful upgrade the same button reads "Finish", and the log names the missing
    // table found on comparing ORVELLA_OLD with the schema file.
    EXPECT_EQ(form.UpgradeButton->text().toStdString(), "Finish");
    const std::string log = memo();
    EXPECT_NE(log.find("\nORVELLA_OLD differs from the schema file:\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nMissing table RECURRING\n"), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with("\n6005 records copied")) << log;
}
