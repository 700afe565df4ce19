// The administration program's actions on both backends: Create, Check, Empty, Backup,
// Restore, Upgrade and Unlock, with what each leaves in the databases, the text area and on
// its button.
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <unistd.h>

#include "AdminTestEnvironment.h"
#include "tests/platform/Screenshots.h"
#include "dbadmin/OrvellarSchema.h"

namespace {

// The folder of the program's own in the temporary folder, where it keeps its scripts.
std::string scriptFolder() { return std::string(std::getenv("TEMP")) + "/OrvellarDB-" + std::to_string(::geteuid()); }
// Scripts lie in this folder under the alias and a suffix, for example ORVELLA_BACKUP_drop.sql;
// the test's TearDown removes the whole folder after each test.
std::string temporaryFile(const std::string& name) { return scriptFolder() + "/" + name; }

// A copy opens a top-level widget named StatusForm while it runs; finding one afterwards means the
// copy, whether it succeeded or failed, did not close it.
bool statusWindowLeft() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "StatusForm") return true;
    return false;
}

}  // namespace

class ActionsTest : public AdminTest {
protected:
    // Create, offered at the start of the form, is refused: the message it is refused with.
    static std::string refusedCreate(TOrvellarDbManagementForm& form) {
        // FormShow probes the databases first, so the button's state reflects them. Any of three
        // outcomes comes back as one string the caller can compare: the exception's text, or a
        // marker when Create is not offered or nothing was thrown.
        form.FormShow();
        if (!form.ButtonCreate->isEnabled()) return "Create is not offered";
        try {
            // Calling the handler itself lets the exception reach the test; a click, as in
            // ButtonsRunTheirActionsAndShowErrors, shows the error in a message box instead.
            form.ButtonCreateClick();
        } catch (const Exception& e) {
            return e.what();
        }
        return "not refused";
    }

    // The engine's spelling of a table name created unquoted.
    std::string engineName(std::string name) const {
        // PostgreSQL folds unquoted identifiers to lower case, so PROJECT appears as project;
        // SQLite keeps the spelling. Expected log lines and Check reports are built with this.
        if (isPostgres())
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
    }

    // Four records: anna has no type and no permissions, which Backup turns into 0 and -1. With
    // the version row a copy of this database moves 5 records, the total the copy tests expect.
    void someData(const std::string& alias) {
        exec(alias, "insert into project (id, name) values (1, 'Alpha')");
        exec(alias, "insert into project (id, name) values (2, 'Beta')");
        exec(alias, "insert into user_tab (id, username) values (1, 'anna')");
        exec(alias, "insert into user_tab (id, username, type, permissions) values (2, 'bert', 1, 5)");
    }

    // A PROJECT table whose NAME is shorter than the schema file says.
    void deviate(const std::string& alias) {
        // The table is made again with NAME VARCHAR(32) against the 64 in the schema file. The row
        // 9|Old lets a test see whether a failed action emptied the table.
        exec(alias, "drop table project");
        exec(alias, "CREATE TABLE PROJECT (ID INTEGER NOT NULL PRIMARY KEY,NAME VARCHAR(32) NOT NULL)");
        exec(alias, "insert into project (id, name) values (9, 'Old')");
    }

    // The line Check writes for the table deviate() makes, with the engine's spelling of the table
    // name.
    std::string deviation() const {
        return "Bad field size: " + engineName("PROJECT") + ".NAME expected 64 found 32\n";
    }

    // Removing the script folder keeps one test's scripts, modes or links from reaching the next
    // test.
    void TearDown() override {
        std::filesystem::remove_all(scriptFolder());
        AdminTest::TearDown();
    }
};
ORV_BOTH_BACKENDS(ActionsTest);

// Main and backup exist without tables and ORVELLA_OLD has no alias, so only Create can be
// offered.
TEST_P(ActionsTest, CreateBuildsTheMissingSchemasOnce) {
    databases(noTables, aliasAbsent, noTables);
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    for (QPushButton* waiting : {form.ButtonCheck, form.EmptyButton, form.BackupButton, form.RestoreButton})
        EXPECT_FALSE(waiting->isEnabled()) << waiting->text().toStdString();
    // A mouse click goes through the button's signal, as a user's would. A finished Create reads
    // "Finish" and cannot be run again.
    QTest::mouseClick(form.ButtonCreate, Qt::LeftButton);
    EXPECT_EQ(form.ButtonCreate->text().toStdString(), "Finish");
    EXPECT_FALSE(form.ButtonCreate->isEnabled());
    for (const char* alias : {"ORVELLA", "ORVELLA_BACKUP"}) {
        EXPECT_EQ(version(alias), "12") << alias;
        EXPECT_TRUE(rows(alias, "select id from project").empty()) << alias;
        // Create leaves three scripts per database in the program's own folder: the build, the
        // drop and the synonym script.
        for (const std::string suffix : {".sql", "_drop.sql", "_synonym.sql"})
            EXPECT_TRUE(std::filesystem::exists(temporaryFile(alias + suffix))) << alias << suffix;
    }
    // The window probes again and offers what the new tables allow, as the next start does.
    for (QPushButton* ready : {form.ButtonCheck, form.EmptyButton, form.BackupButton, form.RestoreButton})
        EXPECT_TRUE(ready->isEnabled()) << ready->text().toStdString();
    // rfind with position 0 tests whether the text starts with the hint about Check.
    const std::string hints = memo();
    EXPECT_EQ(hints.rfind("Click on \"Check\"", 0), 0u) << hints;
    if (!isPostgres()) {
        form.show();
        keptScreenshot(form, "dbadmin/after_create.png");
    }
    // A second program start must show the same hints and offer the same buttons, so the probe
    // made after Create matches the probe made at a real start.
    QTest::mouseClick(form.BackupButton, Qt::LeftButton);
    EXPECT_EQ(form.BackupButton->text().toStdString(), "Finish");
    program().FormShow();
    EXPECT_FALSE(forms_->MainForm->ButtonCreate->isEnabled());
    EXPECT_TRUE(forms_->MainForm->BackupButton->isEnabled());
    EXPECT_EQ(memo(), hints);
}

// Create keeps its scripts in a folder no other user may enter: links someone put under the
// scripts' names into the shared temporary folder lead nowhere.
TEST_P(ActionsTest, CreateKeepsItsScriptsInAFolderOfItsOwn) {
    // Links are planted in the shared temporary folder under every script name, all pointing at
    // one file. If Create wrote there, the file's content would change.
    databases(noTables, aliasAbsent, noTables);
    const std::string shared = std::getenv("TEMP");
    const std::string victim = shared + "/victim";
    std::ofstream(victim) << "victim";
    for (const char* alias : {"ORVELLA", "ORVELLA_BACKUP"})
        for (const std::string suffix : {".sql", "_drop.sql", "_synonym.sql"})
            ASSERT_EQ(::symlink(victim.c_str(), (shared + "/" + alias + suffix).c_str()), 0);
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    QTest::mouseClick(form.ButtonCreate, Qt::LeftButton);
    EXPECT_EQ(form.ButtonCreate->text().toStdString(), "Finish");
    std::ifstream kept(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "victim");
    // lstat does not follow a link, so a link in the folder's place would fail S_ISDIR; the mode
    // must be exactly 0700.
    struct stat folder {};
    ASSERT_EQ(::lstat(scriptFolder().c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // The scripts were still written, in the program's folder; the drop script holds each
    // statement followed by a line with a single slash.
    std::ifstream script(temporaryFile("ORVELLA_BACKUP_drop.sql"));
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(script), {}).find("DROP TABLE PROJECT\n/\n"),
              std::string::npos);
}

// A script that cannot be written stops Create before any database is touched, and the box
// names the file and the reason; Create is offered again.
TEST_P(ActionsTest, CreateSaysWhichScriptItCouldNotWrite) {
    // Each case's expected message names this file, so it is where Create stops, before it writes
    // any other script.
    const std::string firstScript = temporaryFile("ORVELLA_BACKUP_drop.sql");
    const std::string elsewhere = std::string(std::getenv("TEMP")) + "/elsewhere";
    const struct {
        const char* what;
        std::function<void()> prepare;
        std::string message;
    } cases[] = {
        {"a FIFO at the script's name",
         [&] {
             // Opening a FIFO for writing fails with "Invalid argument", the cause the message
             // must pass on.
             ASSERT_EQ(::mkdir(scriptFolder().c_str(), 0700), 0);
             ASSERT_EQ(::mkfifo(firstScript.c_str(), 0600), 0);
         },
         "File Open For Write Failed: " + firstScript + ": Caused by: Invalid argument"},
        {"a folder at the script's name",
         [&] {
             ASSERT_EQ(::mkdir(scriptFolder().c_str(), 0700), 0);
             ASSERT_EQ(::mkdir(firstScript.c_str(), 0700), 0);
         },
         "File Open For Write Failed: " + firstScript + ": Caused by: Is a directory"},
        {"the program's folder open to others",
         [&] {
             // mkdir's mode is reduced by the umask, so chmod sets 0777 exactly; a folder open to
             // others is refused with "Permission denied".
             ASSERT_EQ(::mkdir(scriptFolder().c_str(), 0700), 0);
             ASSERT_EQ(::chmod(scriptFolder().c_str(), 0777), 0);
         },
         "File Open For Write Failed: " + scriptFolder() + ": Caused by: Permission denied"},
        {"a link in the place of the program's folder",
         [&] {
             ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
             ASSERT_EQ(::symlink(elsewhere.c_str(), scriptFolder().c_str()), 0);
         },
         "File Open For Write Failed: " + scriptFolder() + ": Caused by: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from new databases and with neither folder present, so one case's
        // leftovers cannot decide the next.
        databases(noTables, aliasAbsent, noTables);
        std::filesystem::remove_all(scriptFolder());
        std::filesystem::remove_all(elsewhere);
        c.prepare();
        TOrvellarDbManagementForm& form = program();
        form.FormShow();
        // The seam answers the box when it appears during the click, so the expectation must be in
        // place before the click.
        seam_.expectMessage(c.message, "Orvellar DB Management", MB_OK | MB_ICONERROR);
        QTest::mouseClick(form.ButtonCreate, Qt::LeftButton);
        // rows throws when PROJECT is missing, so a throw shows that Create touched neither
        // database.
        for (const char* alias : {"ORVELLA_BACKUP", "ORVELLA"})
            EXPECT_ANY_THROW(rows(alias, "select id from project")) << alias << " was created";
        EXPECT_EQ(form.ButtonCreate->text().toStdString(), "Create");
        EXPECT_TRUE(form.ButtonCreate->isEnabled());
        // The linked folder may have been removed by the next case's cleanup or still exist, but
        // it must hold nothing.
        EXPECT_TRUE(!std::filesystem::exists(elsewhere) || std::filesystem::is_empty(elsewhere));
    }
}

TEST_P(ActionsTest, CreateThatFailsSaysSo) {
    // Tables without a version row: the schema cannot be created over them.
    databases(noTables, aliasAbsent, noVersion);
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    ASSERT_TRUE(form.ButtonCreate->isEnabled());
    // After a failure Create is offered again, with its own label, where a successful Create
    // leaves "Finish" disabled.
    EXPECT_THROW(form.ButtonCreateClick(), Exception);
    EXPECT_EQ(version("ORVELLA_BACKUP"), "none");
    EXPECT_ANY_THROW(rows("ORVELLA", "select id from project")) << "the main database comes after the backup";
    EXPECT_EQ(form.ButtonCreate->text().toStdString(), "Create");
    EXPECT_TRUE(form.ButtonCreate->isEnabled());
}

TEST_P(ActionsTest, CheckReportsEachDatabase) {
    // actualSchemaWritten: whether Check leaves ORVELLA_BACKUP.xml, the schema it found, in the
    // script folder. In these cases this happens only when it reports a deviation in the backup.
    struct Case {
        const char* what;
        int backupVersion;
        bool backupDeviates;
        std::string memo;
        bool actualSchemaWritten;
    } cases[] = {
        {"both match", 12, false, "ORVELLA:\nNo errors\n\nORVELLA_BACKUP:\nNo errors", false},
        {"backup deviates", 12, true, "ORVELLA:\nNo errors\n\nORVELLA_BACKUP:\n" + deviation(), true},
        // Check looks at the backup only while Backup is offered.
        {"backup of another version", 11, true, "ORVELLA:\nNo errors", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With a backup of version 11, Backup is not offered, so Check reports only the main
        // database although the backup deviates.
        databases(12, aliasAbsent, c.backupVersion);
        if (c.backupDeviates) deviate("ORVELLA_BACKUP");
        TOrvellarDbManagementForm& form = program();
        form.FormShow();
        form.ButtonCheckClick();
        std::string expected = c.memo;
        if (expected.back() == '\n') expected.pop_back();  // a final line feed gives no empty line
        EXPECT_EQ(memo(), expected);
        EXPECT_EQ(form.ButtonCheck->text().toStdString(), "Check");
        EXPECT_TRUE(form.ButtonCheck->isEnabled());
        EXPECT_EQ(std::filesystem::exists(temporaryFile("ORVELLA_BACKUP.xml")), c.actualSchemaWritten);
        EXPECT_FALSE(std::filesystem::exists(temporaryFile("ORVELLA.xml")));
        std::filesystem::remove(temporaryFile("ORVELLA_BACKUP.xml"));
        // Closing the session releases the SQLite files so they can be removed and the next case
        // makes them anew. On PostgreSQL each case gets new schemas from aliasSection anyway.
        Session().Close();
        for (const char* file : {"ORVELLA.db", "ORVELLA_BACKUP.db"}) std::filesystem::remove(dir_ + "/" + file);
    }
}

TEST_P(ActionsTest, EmptyAsksFirstAndKeepsTheVersion) {
    // The backup is not there; Empty needs only the main database.
    databases(12, aliasAbsent, notThere);
    someData("ORVELLA");
    // A configuration row other than the version, which Empty must also remove: only dbVersion|12
    // is left afterwards.
    exec("ORVELLA", "insert into config (entry_name, string_value) values ('colour', 'blue')");
    TOrvellarDbManagementForm& form = program();
    form.FormShow();

    // Answering No leaves both projects and the button's label as they were.
    seam_.expectMessage("Do you really want to empty your main database?", "Orvellar DB Management",
                        MB_YESNO | MB_ICONQUESTION, IDNO);
    form.EmptyButtonClick();
    EXPECT_EQ(rows("ORVELLA", "select id from project order by id"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(form.EmptyButton->text().toStdString(), "Empty");

    // Yes empties every table but keeps the version row; the button reads "Finish" yet stays
    // enabled, so Empty can run again.
    seam_.expectMessage("Do you really want to empty your main database?", "Orvellar DB Management",
                        MB_YESNO | MB_ICONQUESTION, IDYES);
    form.EmptyButtonClick();
    EXPECT_TRUE(rows("ORVELLA", "select id from project").empty());
    EXPECT_TRUE(rows("ORVELLA", "select id from user_tab").empty());
    EXPECT_EQ(rows("ORVELLA", "select entry_name, int_value from config"), (std::vector<std::string>{"dbVersion|12"}));
    EXPECT_EQ(form.EmptyButton->text().toStdString(), "Finish");
    EXPECT_TRUE(form.EmptyButton->isEnabled());
}

TEST_P(ActionsTest, BackupAndRestoreCopyEveryRecord) {
    databases(12, aliasAbsent, 12);
    someData("ORVELLA");
    // A stale backup row: Backup replaces the destination's records, so afterwards only ids 1 and
    // 2 remain.
    exec("ORVELLA_BACKUP", "insert into project (id, name) values (9, 'Stale')");
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    const std::string password = serverPassword();
    form.mainConnector.password = password.c_str();  // as a login leaves it

    form.BackupButtonClick();
    EXPECT_EQ(rows("ORVELLA_BACKUP", "select id, name from project order by id"),
              (std::vector<std::string>{"1|Alpha", "2|Beta"}));
    // A copied user without type or permissions becomes a user with every right.
    EXPECT_EQ(rows("ORVELLA_BACKUP", "select id, username, type, permissions from user_tab order by id"),
              (std::vector<std::string>{"1|anna|0|-1", "2|bert|1|5"}));
    EXPECT_EQ(version("ORVELLA_BACKUP"), "12");
    EXPECT_EQ(form.BackupButton->text().toStdString(), "Finish");
    EXPECT_TRUE(form.BackupButton->isEnabled());
    const std::string log = memo();
    for (const std::string& line : std::vector<std::string>{
             "Copying tables\nSource\n", "\nDestination\n", "\nName: ORVELLA\n", "\nName: ORVELLA_BACKUP\n",
             "\nCopy table " + engineName("PROJECT") + " 2 record(s)\n",
             "\nCopy table " + engineName("USER_TAB") + " 2 record(s)\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
    // 5 = 2 projects + 2 users + the version row.
    EXPECT_TRUE(log.ends_with("\n5 records copied")) << log;
    EXPECT_EQ(log.find(password), std::string::npos) << "a password never reaches the log";
    EXPECT_FALSE(statusWindowLeft());
    if (!isPostgres()) keptScreenshot(form, "dbadmin/after_backup.png");

    // The main database now holds 1 project, 2 users and the version row, 4 records in all,
    // against the backup's 5; both numbers appear in the question.
    exec("ORVELLA", "delete from project");
    exec("ORVELLA", "insert into project (id, name) values (3, 'Gamma')");
    expectCopyQuestion("Restore replaces 4 records in ORVELLA with 5 records from ORVELLA_BACKUP", "ORVELLA_BACKUP",
                       12, IDYES);
    // Restore puts back projects 1 and 2 and drops Gamma.
    form.RestoreButtonClick();
    EXPECT_EQ(rows("ORVELLA", "select id, name from project order by id"),
              (std::vector<std::string>{"1|Alpha", "2|Beta"}));
    EXPECT_EQ(form.RestoreButton->text().toStdString(), "Finish");
    EXPECT_TRUE(form.RestoreButton->isEnabled());
}

TEST_P(ActionsTest, CopyRefusesADestinationThatDoesNotMatchTheSchemaFile) {
    // The destination is checked against the schema file before anything is copied.
    databases(12, aliasAbsent, 12);
    someData("ORVELLA");
    deviate("ORVELLA_BACKUP");
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    // The hints are kept to show that a refused copy leaves the text area unchanged.
    const std::string hints = memo();
    // try/catch rather than EXPECT_THROW so the exception's exact text can be compared.
    try {
        form.BackupButtonClick();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Database check failed for ORVELLA_BACKUP:\n" + deviation());
    }
    EXPECT_EQ(rows("ORVELLA_BACKUP", "select id, name from project"), (std::vector<std::string>{"9|Old"}))
        << "nothing is emptied";
    EXPECT_EQ(version("ORVELLA_BACKUP"), "12");
    EXPECT_EQ(memo(), hints);
    // A refused Backup keeps its label and can be tried again, unlike a failed Upgrade, which ends
    // as "Finish".
    EXPECT_EQ(form.BackupButton->text().toStdString(), "Backup");
    EXPECT_FALSE(statusWindowLeft());
    EXPECT_TRUE(form.isEnabled()) << "input comes back after a failed copy";
}

// Upgrade copies from ORVELLA_OLD at version 11 into a main database at version 12; there is no
// backup.
TEST_P(ActionsTest, UpgradeCopiesTheOldDataAndKeepsTheMainVersion) {
    databases(12, 11, notThere);
    someData("ORVELLA_OLD");
    exec("ORVELLA", "insert into project (id, name) values (5, 'Main')");
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    ASSERT_TRUE(form.UpgradeButton->isEnabled());
    // No changes nothing, not even the button
    expectCopyQuestion("Upgrade replaces 2 records in ORVELLA with 5 records from ORVELLA_OLD", "ORVELLA_OLD", 11,
                       IDNO);
    // The main database holds project 5 and the version row (2 records); the old one holds 4
    // records and its version row (5).
    form.UpgradeButtonClick();
    EXPECT_EQ(rows("ORVELLA", "select id, name from project order by id"), (std::vector<std::string>{"5|Main"}));
    EXPECT_EQ(form.UpgradeButton->text().toStdString(), "Upgrade");
    EXPECT_TRUE(form.UpgradeButton->isEnabled());
    expectCopyQuestion("Upgrade replaces 2 records in ORVELLA with 5 records from ORVELLA_OLD", "ORVELLA_OLD", 11,
                       IDYES);
    form.UpgradeButtonClick();
    EXPECT_EQ(rows("ORVELLA", "select id, name from project order by id"),
              (std::vector<std::string>{"1|Alpha", "2|Beta"}));
    // Main keeps its own version 12 although the old database's version row says 11.
    EXPECT_EQ(version("ORVELLA"), "12");
    EXPECT_EQ(version("ORVELLA_OLD"), "11");
    EXPECT_EQ(form.UpgradeButton->text().toStdString(), "Finish");
    // "Finish" and disabled: Upgrade runs only once per start.
    EXPECT_FALSE(form.UpgradeButton->isEnabled());
}

// The main database deviates, so the copy is refused. The old data never arrives and 9|Old stays,
// but the action still counts as ended.
TEST_P(ActionsTest, FailedUpgradeStillEndsTheAction) {
    databases(12, 11, notThere);
    someData("ORVELLA_OLD");
    deviate("ORVELLA");
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    EXPECT_THROW(form.UpgradeButtonClick(), Exception);
    EXPECT_EQ(version("ORVELLA"), "12");
    EXPECT_EQ(rows("ORVELLA", "select id, name from project"), (std::vector<std::string>{"9|Old"}));
    EXPECT_EQ(form.UpgradeButton->text().toStdString(), "Finish");
    EXPECT_FALSE(form.UpgradeButton->isEnabled());
}

// Entries starting with session or lock go; "my session", which only contains the word, and
// "colour" stay.
TEST_P(ActionsTest, UnlockRemovesSessionAndLockEntries) {
    databases(12, aliasAbsent, notThere);
    for (const char* name : {"session1", "sessionX", "lock7", "locker", "colour", "my session"})
        exec("ORVELLA", std::string("insert into config (entry_name, int_value) values ('") + name + "', 1)");
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    form.SessionButtonClick();
    EXPECT_EQ(rows("ORVELLA", "select entry_name from config order by entry_name"),
              (std::vector<std::string>{"colour", "dbVersion", "my session"}));
    EXPECT_EQ(form.SessionButton->text().toStdString(), "Finish");
    EXPECT_FALSE(form.SessionButton->isEnabled());
}

// The click shows the failed check in an error box instead of throwing, and the next button still
// works afterwards.
TEST_P(ActionsTest, ButtonsRunTheirActionsAndShowErrors) {
    databases(12, aliasAbsent, 12);
    deviate("ORVELLA_BACKUP");
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    seam_.expectMessage("Database check failed for ORVELLA_BACKUP:\n" + deviation(), "Orvellar DB Management",
                        MB_OK | MB_ICONERROR);
    form.BackupButton->click();
    form.SessionButton->click();
    EXPECT_EQ(form.SessionButton->text().toStdString(), "Finish");
    if (!isPostgres()) keptScreenshot(form, "dbadmin/main_window.png");
}

TEST_P(ActionsTest, TheShippedSchemaFileCreatesADatabaseThatChecksClean) {
    // The test's own schema file is replaced by the one the program ships with, found from
    // ORV_TEST_DATA_DIR.
    std::filesystem::copy_file(ORV_TEST_DATA_DIR "/../../data/ORVELLA.XML", dir_ + "/ORVELLA.XML",
                               std::filesystem::copy_options::overwrite_existing);
    databases(noTables, aliasAbsent, noTables);
    // The first start creates both databases; the second start probes them afresh, as a user's
    // next start would.
    program().FormShow();
    forms_->MainForm->ButtonCreateClick();
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    // Versions read from the new databases: main has one above zero and the backup the same.
    EXPECT_GT(form.mainVersion, 0);
    EXPECT_EQ(form.backupVersion, form.mainVersion);
    form.ButtonCheckClick();
    EXPECT_EQ(memo(), "ORVELLA:\nNo errors\n\nORVELLA_BACKUP:\nNo errors");
}

namespace {

// A schema that notes, for every record it posts, whether the window took input meanwhile.
class WatchingSchema : public vok::vcl::OrvellarSchema {
public:
    // Holds references only: the window and the vector belong to the form that makes this schema,
    // which outlives every copy.
    explicit WatchingSchema(const QWidget& window, std::vector<bool>& windowEnabled)
        : window_(window), windowEnabled_(windowEnabled) {}
    // The window's state is taken once per record, before the normal handling of the record.
    void beforePost(vok::vcl::CopiedRecord& destination, const vok::STRING& physicalName) override {
        windowEnabled_.push_back(window_.isEnabled());
        OrvellarSchema::beforePost(destination, physicalName);
    }

private:
    const QWidget& window_;
    std::vector<bool>& windowEnabled_;
};

class WatchedForm : public TOrvellarDbManagementForm {
public:
    using TOrvellarDbManagementForm::TOrvellarDbManagementForm;
    // Each copy this form runs uses the schema returned here, so every record it copies is
    // watched; createSchema is const, so the vector is mutable.
    std::unique_ptr<vok::vcl::DatabaseSchema> createSchema() const override {
        return std::make_unique<WatchingSchema>(*this, windowEnabled);
    }
    mutable std::vector<bool> windowEnabled;
};

}  // namespace

// The form is built directly rather than through program(), so it needs its configuration module
// and login form, and the program path that tells it where to find the schema file.
TEST_P(ActionsTest, TheWindowTakesNoInputWhileACopyRuns) {
    databases(12, aliasAbsent, 12);
    someData("ORVELLA");
    TConfigDataModule config;
    TLoginForm login;
    WatchedForm form(config, login);
    form.programPath = dir_ + "/OrvellarDB";
    form.FormShow();
    form.BackupButtonClick();
    // 5 records (2 projects, 2 users, the version row), and the window refused input for each of
    // them; afterwards it takes input again.
    EXPECT_EQ(form.windowEnabled, std::vector<bool>(5, false)) << "one entry per copied record";
    EXPECT_TRUE(form.isEnabled());
}

TEST_P(ActionsTest, TheCopyLogShowsItsLastLine) {
    databases(12, aliasAbsent, 12);
    someData("ORVELLA");
    TOrvellarDbManagementForm& form = program();
    form.show();
    form.resize(682, 150);  // a text area shorter than the log
    form.FormShow();
    form.BackupButtonClick();
    // Pending events let the layout update the scroll bar's range before it is read.
    QApplication::processEvents();
    QScrollBar* bar = form.Memo->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the log is longer than the text area";
    EXPECT_EQ(bar->value(), bar->maximum()) << "the totals are in view";
    EXPECT_TRUE(memo().ends_with("records copied"));
}

TEST_P(ActionsTest, ADamagedSchemaFileIsRefusedWithTheParsersMessages) {
    databases(noTables, aliasAbsent, noTables);
    // cut inside its second table
    const std::string cut =
        std::string(testSchemaFile).substr(0, std::string(testSchemaFile).find("<TABLE name=\"USER_TAB\">") + 40);
    std::ofstream(dir_ + "/ORVELLA.XML", std::ios::binary | std::ios::trunc) << cut;
    TOrvellarDbManagementForm& form = program();
    const std::string message = refusedCreate(form);
    EXPECT_EQ(message.rfind("The schema file " + dir_ + "/ORVELLA.XML is damaged:\n", 0), 0u) << message;
    EXPECT_NE(message.find("\n18.16: "), std::string::npos) << "line and column of the parser's message: " << message;
    // Neither database may have any table from the schema file.
    for (const char* alias : {"ORVELLA", "ORVELLA_BACKUP"})
        for (const char* table : {"config", "project"})
            EXPECT_ANY_THROW(rows(alias, std::string("select count(*) from ") + table))
                << alias << ": no table was created";
    EXPECT_EQ(form.ButtonCreate->text().toStdString(), "Create");
}

TEST_P(ActionsTest, ARefusedSchemaFileLeavesNoDatabaseBehind) {
    const std::string file = dir_ + "/ORVELLA.XML";
    struct Case {
        const char* what;
        std::string table;    // a further table of the schema file, on line 25
        std::string refusal;  // the beginning of the message
    } cases[] = {
        {"a type no column has",
         "<TABLE name=\"FLAGS\"><FIELD fldNum=\"1\" name=\"FLAG\" type=\"4\" subType=\"0\" unit1=\"0\" "
         "unit2=\"0\"/></TABLE>",
         "The schema file " + file + ", line 25: unkown type 4 of field FLAG"},
        {"a field name that would end the statement",
         "<TABLE name=\"FLAGS\"><FIELD fldNum=\"1\" name=\"ON INTEGER); DROP TABLE PROJECT; --\" type=\"6\" "
         "subType=\"0\" "
         "unit1=\"0\" unit2=\"0\"/></TABLE>",
         "The schema file " + file + ", line 25: the field name "},
        {"a table named by a reserved word", "<TABLE name=\"ORDER\"/>",
         "The schema file " + file + ", line 25: the table name ORDER is a reserved word of SQL"},
        {"a field named by a reserved word",
         "<TABLE name=\"FLAGS\"><FIELD fldNum=\"1\" name=\"GROUP\" type=\"6\" subType=\"0\" unit1=\"0\" "
         "unit2=\"0\"/></TABLE>",
         "The schema file " + file + ", line 25: the field name GROUP is a reserved word of SQL"},
        {"a link to fields its master lacks, which the database refuses",
         "<TABLE name=\"FLAGS\"><FIELD fldNum=\"1\" name=\"ID\" type=\"6\" subType=\"0\" unit1=\"0\" unit2=\"0\"/>"
         "<REFERENCES name=\"FLAGS_FK\" type=\"DEPENDENT\" refTable=\"PROJECT\"><FIELD thisFldNum=\"1\" "
         "otherFldNum=\"9\"/>"
         "</REFERENCES></TABLE>",
         isPostgres() ? "ORVELLA_BACKUP: " : "ORVELLA_BACKUP: near \")\": syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither database exists yet, so on SQLite any file found afterwards was made by the
        // refused Create.
        databases(notThere, aliasAbsent, notThere);
        std::string schema = testSchemaFile;
        schema.insert(schema.find("</DATABASE>"), c.table + "\n");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << schema;
        TOrvellarDbManagementForm& form = program();
        // For the dangling link only the database refuses the table; the message then begins with
        // the alias. On SQLite the engine's syntax error follows, while on PostgreSQL only the
        // alias prefix is compared.
        const std::string message = refusedCreate(form);
        EXPECT_EQ(message.rfind(c.refusal, 0), 0u) << message;
        if (!isPostgres()) {
            for (const char* alias : {"ORVELLA", "ORVELLA_BACKUP"})
                EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + alias + ".db")) << alias;
        }
        for (const char* alias : {"ORVELLA", "ORVELLA_BACKUP"})
            EXPECT_ANY_THROW(rows(alias, "select count(*) from project")) << alias << ": no table was created";
        EXPECT_EQ(form.ButtonCreate->text().toStdString(), "Create");
        // Ending the program and the session before removing the files lets the next case start
        // without them.
        forms_.reset();
        Session().Close();
        for (const char* file : {"/ORVELLA.db", "/ORVELLA_BACKUP.db"})
            std::filesystem::remove(dir_ + file);  // the look made them
    }
}
