// Upgrade, Backup and Restore never lose data: a copy into the database it reads from is
// refused before anything is touched, a copy killed half-way leaves the destination as it was,
// a destination locked by another program is reported by alias within seconds and left alone,
// and the source is read in one snapshot.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "AdminTestEnvironment.h"
#include "tests/platform/ChildProcess.h"
#include "dbadmin/OrvellarSchema.h"

namespace {

// A schema that runs a step of its own before the given record of the copy is written.
class InterruptedSchema : public vok::vcl::OrvellarSchema {
public:
    InterruptedSchema(int atRecord, std::function<void()> step) : atRecord_(atRecord), step_(std::move(step)) {}
    void beforePost(vok::vcl::CopiedRecord& destination, const vok::STRING& physicalName) override {
        if (++posted_ == atRecord_) step_();
        OrvellarSchema::beforePost(destination, physicalName);
    }

private:
    int atRecord_, posted_ = 0;
    std::function<void()> step_;
};

class InterruptedForm : public TOrvellarDbManagementForm {
public:
    InterruptedForm(TConfigDataModule& config, TLoginForm& login, int atRecord, std::function<void()> step)
        : TOrvellarDbManagementForm(config, login), atRecord_(atRecord), step_(std::move(step)) {}
    std::unique_ptr<vok::vcl::DatabaseSchema> createSchema() const override {
        return std::make_unique<InterruptedSchema>(atRecord_, step_);
    }

private:
    int atRecord_;
    std::function<void()> step_;
};

}  // namespace

// A user who wants the copy: Yes to every question.
class AgreeingSeam : public ScriptedSeam {
public:
    int messageBox(const std::string&, const std::string&, unsigned flags) override {
        return (flags & 0x0f) == MB_YESNO ? IDYES : IDOK;
    }
};

// What a child program has around its window: the application, a user who says Yes, the
// session, the configuration module and the login dialog.
struct ChildProgram {
    TApplication application;
    AgreeingSeam agreeing;
    SeamOverride answered{agreeing};
    TConfigDataModule config;
    TLoginForm login;
    ChildProgram() { Session().Open(); }
};

// The program restoring the backup, stopped at its 3000th record: it leaves a mark and waits
// to be killed.
ORV_TEST_CHILD(restoreUntilKilled) {
    const std::string dir = args.at(0).toStdString();
    ChildProgram program;
    InterruptedForm form(program.config, program.login, 3000, [dir] {
        std::ofstream(dir + "/halfway") << "copying";
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    form.programPath = dir + "/OrvellarDB";
    form.FormShow();
    form.RestoreButtonClick();
    return 1;  // never reached: the copy waits at its mark
}

// The program running one copy, Backup or Restore, each time the test says go: run n begins
// when the file "go-n" appears in the test's folder and ends with the file "done-n-" + the
// action, which holds "copied" or the message the copy was refused with. "ready-" + the action
// says the program is started.
ORV_TEST_CHILD(copyWhenTold) {
    const std::string dir = args.at(0).toStdString(), action = args.at(1).toStdString();
    const int runs = args.at(2).toInt();
    ChildProgram program;
    TOrvellarDbManagementForm form(program.config, program.login);
    form.programPath = dir + "/OrvellarDB";
    form.FormShow();
    std::ofstream(dir + "/ready-" + action) << "ready";
    for (int run = 0; run < runs; ++run) {
        const std::string n = std::to_string(run);
        QElapsedTimer waiting;
        waiting.start();
        while (!std::filesystem::exists(dir + "/go-" + n))
            if (waiting.elapsed() > 120000) return 3;
        std::string outcome = "copied";
        try {
            if (action == "Backup")
                form.BackupButtonClick();
            else
                form.RestoreButtonClick();
        } catch (const std::exception& e) {
            outcome = e.what();
        }
        std::ofstream(dir + "/done-" + n + "-" + action + ".tmp") << outcome;
        std::filesystem::rename(dir + "/done-" + n + "-" + action + ".tmp", dir + "/done-" + n + "-" + action);
    }
    return 0;
}

class CopySafetyTest : public AdminTest {
protected:
    void TearDown() override {
        forms_.reset();
        Session().Close();
        if (isPostgres() && server_ && server_->reachable()) {
            for (const std::string& role : rolesToDrop_)
                for (const std::string& sql : {"drop owned by " + role, "drop role " + role})
                    server_->connection().prepare(sql)->execute({});
            if (!databaseToDrop_.empty())
                server_->connection().prepare("drop database " + databaseToDrop_ + " with (force)")->execute({});
        }
        AdminTest::TearDown();
    }

    // Another way to reach the main database: the alias section that takes it.
    struct Spelling {
        std::string what;
        std::function<std::string()> other;
    };
    std::vector<Spelling> spellings() {
        if (!isPostgres()) {
            // the main database is the file ORVELLA.db in the test folder
            const auto path = [this](const std::string& p) {
                return [this, p] {
                    std::filesystem::remove(dir_ + "/link.db");
                    std::filesystem::create_symlink(dir_ + "/ORVELLA.db", dir_ + "/link.db");
                    return "driver=sqlite\npath=" + p + "\n";
                };
            };
            return {{"a link and a folder step", path(dir_ + "/./link.db")},
                    {"a file URI", path("file:" + dir_ + "/ORVELLA.db?mode=rw")},
                    {"a file URI with an authority and an escape", path("file://localhost" + dir_ + "/ORVELL%41.db")},
                    {"a file URI of the link", path("file:" + dir_ + "/link.db")}};
        }
        // the main alias reaches the server through its socket folder, as the environment says
        const std::string port = std::getenv("PGPORT") ? std::getenv("PGPORT") : "5432";
        const auto tcp = [this, port](const std::string& host) {
            return [this, port, host] {
                const std::string main = sections_["ORVELLA"];
                return main.substr(main.find('\n') + 1) + "host=" + host + "\nport=" + port + "\n";
            };
        };
        std::vector<Spelling> ways = {{"TCP to 127.0.0.1", tcp("127.0.0.1")}, {"TCP to localhost", tcp("localhost")}};
        if (listensOnIpv6Loopback(std::atoi(port.c_str()))) ways.push_back({"TCP to ::1", tcp("::1")});
        ways.push_back(
            {"TCP as another login", [this, port] {
                 const std::string role =
                     "orvlogin_" + std::to_string(::getpid()) + "_" + std::to_string(rolesToDrop_.size());
                 for (const std::string& sql :
                      {"create role " + role + " login password '" + role + "'",
                       "grant usage on schema " + mainSchema() + " to " + role,
                       "grant select, insert, update, delete on all tables in schema " + mainSchema() + " to " + role})
                     server_->connection().prepare(sql)->execute({});
                 rolesToDrop_.push_back(role);
                 return "driver=postgresql\nhost=127.0.0.1\nport=" + port + "\nuser=" + role + "\npassword=" + role +
                        "\noptions=-csearch_path=" + mainSchema() + "\n";
             }});
        return ways;
    }

    // Whether the server answers on ::1 (a machine may have no IPv6 loopback).
    static bool listensOnIpv6Loopback(int port) {
        const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = htons(static_cast<std::uint16_t>(port));
        const bool answered = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);
        return answered;
    }

    // The server schema of the main database.
    std::string mainSchema() {
        const std::string main = sections_["ORVELLA"];
        const std::size_t at = main.find("search_path=") + 12;
        return main.substr(at, main.find('\n', at) - at);
    }

    std::vector<std::string> rolesToDrop_;
    std::string databaseToDrop_;

    // A connection of the test's own that stays open, for a test that looks often.
    std::unique_ptr<TDatabase> kept(const std::string& alias) {
        auto db = std::make_unique<TDatabase>();
        db->DatabaseName("kept_" + alias);
        db->AliasName(alias);
        db->LoginPrompt(false);
        db->Open();
        return db;
    }

    // The projects of a database in short: their count, the first and the last name.
    static std::string projects(TDatabase& db) {
        TQuery q;
        q.DatabaseName(db.DatabaseName());
        q.SQL().Add("select count(*) || ' ' || min(name) || ' ' || max(name) from project");
        q.Open();
        return q.Fields(0).AsUtf8();
    }

    void manyProjects(const std::string& alias, int count, const std::string& prefix) {
        exec(alias, "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                        std::to_string(count) + ") insert into project (id, name) select i, '" + prefix +
                        "' || i from n");
    }
};
ORV_BOTH_BACKENDS(CopySafetyTest);

TEST_P(CopySafetyTest, ACopyIntoTheDatabaseItReadsIsRefusedHoweverItIsReached) {
    struct Action {
        const char* name;
        void (TDbConvertForm::*click)();
        const char* aliases;  // the two that name one database
    } actions[] = {
        {"Backup", &TDbConvertForm::BackupButtonClick, "ORVELLA and ORVELLA_BACKUP"},
        {"Restore", &TDbConvertForm::RestoreButtonClick, "ORVELLA_BACKUP and ORVELLA"},
        {"Upgrade", &TDbConvertForm::UpgradeButtonClick, "ORVELLA_OLD and ORVELLA"},
    };
    for (const Spelling& spelling : spellings()) {
        for (const Action& action : actions) {
            SCOPED_TRACE(spelling.what + ", " + action.name);
            databases(12, aliasAbsent, notThere);
            exec("ORVELLA", "insert into project (id, name) values (1, 'Alpha')");
            const std::string other = spelling.other();
            useAliases(sections_["ORVELLA"] + "[ORVELLA_OLD]\n" + other + "[ORVELLA_BACKUP]\n" + other);
            const std::vector<std::string> before = dump("ORVELLA");
            TOrvellarDbManagementForm& form = program("OrvellarDB UPGRADE");
            form.FormShow();
            ASSERT_TRUE(form.BackupButton->isEnabled()) << "the other spelling reaches the main database";
            QElapsedTimer clock;
            clock.start();
            try {
                (form.*action.click)();
                ADD_FAILURE() << "not refused";
            } catch (const Exception& e) {
                EXPECT_EQ(std::string(e.what()),
                          std::string(action.aliases) + " name the same database; nothing was copied");
            }
            // A refusal after a lock was waited for would come after the administration
            // program's 5 s wait for locks.
            EXPECT_LT(clock.elapsed(), 5000) << "refused before waiting for any lock";
            EXPECT_EQ(dump("ORVELLA"), before);
            forms_.reset();
            Session().Close();
            if (!isPostgres()) std::filesystem::remove(dir_ + "/ORVELLA.db");
        }
    }
}

TEST_P(CopySafetyTest, DatabasesThatOnlyLookAlikeAreTwo) {
    // a file of the same name in another folder, or a schema of the same name in another
    // database of the server, is another database: the backup goes ahead
    databases(12, aliasAbsent, notThere);
    exec("ORVELLA", "insert into project (id, name) values (1, 'Alpha')");
    if (isPostgres()) {
        databaseToDrop_ = TestServer::uniqueSchemaName("orvother");
        server_->connection().prepare("create database " + databaseToDrop_)->execute({});
        useAliases(sections_["ORVELLA"] + "[ORVELLA_BACKUP]\ndriver=postgresql\ndbname=" + databaseToDrop_ +
                   "\noptions=-csearch_path=" + mainSchema() + "\npassword=" + serverPassword() + "\n");
        exec("ORVELLA_BACKUP", "create schema " + mainSchema());
    } else {
        std::filesystem::create_directory(dir_ + "/other");
        useAliases(sections_["ORVELLA"] + "[ORVELLA_BACKUP]\ndriver=sqlite\npath=" + dir_ + "/other/ORVELLA.db\n");
    }
    for (const auto& sql : testSchemaTables) exec("ORVELLA_BACKUP", sql);
    exec("ORVELLA_BACKUP", "insert into config (entry_name, int_value) values ('dbVersion', 12)");
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    form.BackupButtonClick();
    EXPECT_EQ(rows("ORVELLA_BACKUP", "select id, name from project"), (std::vector<std::string>{"1|Alpha"}));
}

TEST_P(CopySafetyTest, ARestoreKilledHalfWayLeavesTheMainDatabaseAsItWas) {
    databases(12, aliasAbsent, 12);
    exec("ORVELLA", "insert into project (id, name) values (1, 'Alpha')");
    exec("ORVELLA", "insert into user_tab (id, username, type, permissions) values (1, 'anna', 0, 15)");
    exec("ORVELLA", "insert into config (entry_name, string_value) values ('colour', 'blue')");
    manyProjects("ORVELLA_BACKUP", 6000, "backup ");
    const std::vector<std::string> before = dump("ORVELLA");

    auto child = startChild("restoreUntilKilled", {QString::fromStdString(dir_)});
    QElapsedTimer clock;
    clock.start();
    while (!std::filesystem::exists(dir_ + "/halfway") && clock.elapsed() < 30000 &&
           child->state() != QProcess::NotRunning)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(dir_ + "/halfway")) << "the restore never reached its 3000th record";
    ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
    child->waitForFinished();

    EXPECT_EQ(dump("ORVELLA"), before) << "emptying and copying are one transaction";
    EXPECT_EQ(version("ORVELLA"), "12");
}

TEST_P(CopySafetyTest, ALockedDestinationIsNamedWithinSecondsAndLeftAlone) {
    databases(12, aliasAbsent, 12);
    manyProjects("ORVELLA", 10, "main ");
    exec("ORVELLA_BACKUP", "insert into project (id, name) values (1, 'kept')");
    const std::vector<std::string> before = dump("ORVELLA_BACKUP");
    // another program holds a write lock on the backup
    TDatabase other;
    other.DatabaseName("otherProgram");
    other.AliasName("ORVELLA_BACKUP");
    other.LoginPrompt(false);
    other.StartTransaction();
    TQuery hold;
    hold.DatabaseName("otherProgram");
    hold.SQL().Add("update project set name = 'held' where id = 1");
    hold.ExecSQL();

    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    QElapsedTimer clock;
    clock.start();
    try {
        form.BackupButtonClick();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ORVELLA_BACKUP: ", 0), 0u) << e.what();
    }
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(form.isEnabled());
    other.Rollback();
    EXPECT_EQ(dump("ORVELLA_BACKUP"), before);
}

TEST_P(CopySafetyTest, TheSourceIsReadInOneSnapshot) {
    if (!isPostgres()) GTEST_SKIP() << "an SQLite source is locked against writers for the whole copy";
    databases(12, aliasAbsent, 12);
    manyProjects("ORVELLA", 3000, "p");
    TConfigDataModule config;
    TLoginForm login;
    // a planner writes a user and a project in one transaction while the projects are copied
    InterruptedForm form(config, login, 10, [] {
        TDatabase planner;
        planner.DatabaseName("planner");
        planner.AliasName("ORVELLA");
        planner.LoginPrompt(false);
        planner.StartTransaction();
        for (const char* sql : {"insert into user_tab (id, username) values (7, 'late')",
                                "insert into project (id, name) values (7000, 'late')"}) {
            TQuery insert;
            insert.DatabaseName("planner");
            insert.SQL().Add(sql);
            insert.ExecSQL();
        }
        planner.Commit();
    });
    form.programPath = dir_ + "/OrvellarDB";
    form.FormShow();
    form.BackupButtonClick();
    EXPECT_EQ(rows("ORVELLA", "select count(*) from user_tab where id = 7"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(rows("ORVELLA_BACKUP", "select count(*) from project"), (std::vector<std::string>{"3000"}));
    EXPECT_EQ(rows("ORVELLA_BACKUP", "select count(*) from user_tab"), (std::vector<std::string>{"0"}));
}

TEST_P(CopySafetyTest, ASourceThatLacksTablesIsRefusedBeforeAnythingIsEmptied) {
    struct Source {
        const char* what;
        bool postgresOnly;
        std::string refusal;
    } sources[] = {
        {"a backup holding only the configuration table and its version row", false,
         "ORVELLA_BACKUP holds no data; nothing was copied"},
        // the backup login's own empty schema comes first on its search path, the data lies in
        // the schema after it: the version row, the table list and the copy all look in the first
        {"a backup whose search path begins with an empty schema", true,
         "Database check failed for ORVELLA_BACKUP:\nMissing table CONFIG\nMissing table PROJECT\nMissing table "
         "USER_TAB\n"},
    };
    for (const Source& source : sources) {
        if (source.postgresOnly && !isPostgres()) continue;
        SCOPED_TRACE(source.what);
        databases(12, aliasAbsent, noTables);
        exec("ORVELLA", "insert into project (id, name) values (1, 'Alpha')");
        exec("ORVELLA", "insert into user_tab (id, username, type, permissions) values (1, 'anna', 0, 15)");
        if (source.postgresOnly) {
            const std::string empty = TestServer::uniqueSchemaName("orvempty");
            server_->createSchema(empty);
            useAliases(sections_["ORVELLA"] + "[ORVELLA_BACKUP]\ndriver=postgresql\noptions=-csearch_path=" + empty +
                       "," + mainSchema() + "\npassword=" + serverPassword() + "\n");
            EXPECT_ANY_THROW(rows("ORVELLA_BACKUP", "select count(*) from project"))
                << "names reach the first schema only";
        } else {
            exec("ORVELLA_BACKUP", testSchemaTables[0]);
            exec("ORVELLA_BACKUP", "insert into config (entry_name, int_value) values ('dbVersion', 12)");
        }
        const std::vector<std::string> before = dump("ORVELLA");
        TOrvellarDbManagementForm& form = program();
        form.FormShow();
        EXPECT_EQ(form.RestoreButton->isEnabled(), !source.postgresOnly) << "offered when the versions agree";
        form.RestoreButton->setEnabled(true);
        seam_.expectMessage(source.refusal, "Orvellar DB Management", MB_OK | MB_ICONERROR);
        form.RestoreButton->click();
        EXPECT_EQ(dump("ORVELLA"), before) << "nothing was emptied";
        EXPECT_EQ(form.RestoreButton->text().toStdString(), "Restore");
        startAgain();
    }
}

TEST_P(CopySafetyTest, ALockAnotherProgramHoldsIsNamedByAliasWithinSeconds) {
    struct Step {
        const char* what;
        std::function<void(TOrvellarDbManagementForm&)> run;
    } steps[] = {
        {"starting the program", [](TOrvellarDbManagementForm& form) { form.FormShow(); }},
        {"a backup from the locked database", [](TOrvellarDbManagementForm& form) { form.BackupButtonClick(); }},
        {"emptying it",
         [this](TOrvellarDbManagementForm& form) {
             seam_.expectMessage("Do you really want to empty your main database?", "Orvellar DB Management",
                                 MB_YESNO | MB_ICONQUESTION, IDYES);
             form.EmptyButtonClick();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        databases(12, aliasAbsent, 12);
        exec("ORVELLA", "insert into project (id, name) values (1, 'Alpha')");
        TOrvellarDbManagementForm& form = program();
        if (std::string(step.what) != "starting the program") form.FormShow();
        // another program holds a lock on the configuration table and the projects: on SQLite
        // one that keeps the file to itself, as the administration program's copies do
        TDatabase other;
        other.DatabaseName("otherProgram");
        other.AliasName("ORVELLA");
        other.LoginPrompt(false);
        other.Exclusive(true);
        other.StartTransaction();
        const std::vector<std::string> locking =
            isPostgres() ? std::vector<std::string>{"lock table config in access exclusive mode",
                                                    "lock table project in access exclusive mode"}
                         : std::vector<std::string>{"update project set name = 'held' where id = 1"};
        for (const std::string& sql : locking) {
            TQuery hold;
            hold.DatabaseName("otherProgram");
            hold.SQL().Add(sql);
            hold.ExecSQL();
        }
        QElapsedTimer clock;
        clock.start();
        try {
            step.run(form);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("ORVELLA: ", 0), 0u) << e.what();
        }
        EXPECT_LT(clock.elapsed(), 50000) << "the lock time-out is 5 s";
        other.Rollback();
        other.Close();
        EXPECT_EQ(rows("ORVELLA", "select id, name from project"), (std::vector<std::string>{"1|Alpha"}));
        startAgain();
    }
}

TEST_P(CopySafetyTest, AValueTheDestinationRefusesNamesAliasTableAndRow) {
    databases(12, aliasAbsent, 12);
    exec("ORVELLA", "insert into project (id, name) values (1, 'kept')");
    std::string refusal;
    if (isPostgres()) {
        // a backup whose key column was widened holds a key the main database cannot
        exec("ORVELLA_BACKUP", "alter table project alter column id type bigint");
        exec("ORVELLA_BACKUP", "insert into project (id, name) values (1099511627776, 'wide')");
        refusal =
            "ORVELLA: table project, row id=1099511627776: value \"1099511627776\" is out of range for the "
            "integer column id";
    } else {
        // SQLite keeps a text in an integer column; the key of the main database takes none
        exec("ORVELLA_BACKUP", "drop table project");
        exec("ORVELLA_BACKUP",
             "CREATE TABLE PROJECT (ID INTEGER NOT NULL,NAME VARCHAR(64) NOT NULL, PRIMARY KEY (ID, NAME))");
        exec("ORVELLA_BACKUP", "insert into project (id, name) values ('seven', 'text')");
        refusal = "ORVELLA: table PROJECT, row ID=seven: datatype mismatch";
    }
    exec("ORVELLA_BACKUP", "insert into user_tab (id, username) values (1, 'anna')");
    const std::vector<std::string> before = dump("ORVELLA");
    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    expectCopyQuestion("Restore replaces 2 records in ORVELLA with 3 records from ORVELLA_BACKUP", "ORVELLA_BACKUP",
                       12, IDYES);
    try {
        form.RestoreButtonClick();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()), refusal);
    }
    EXPECT_EQ(dump("ORVELLA"), before);
}

TEST_P(CopySafetyTest, BackupAndRestoreStartedTogetherGiveOneOfTheTwoSerialResults) {
    if (!isPostgres()) GTEST_SKIP() << "an SQLite file opened for a copy is kept from every other program";
    databases(12, aliasAbsent, 12);
    const int runs = 20;
    std::vector<std::unique_ptr<QProcess>> programs;
    for (const char* action : {"Backup", "Restore"})
        programs.push_back(startChild("copyWhenTold", {QString::fromStdString(dir_), action, QString::number(runs)}));
    // Waits for the files, one per program in their order, or for a program to end before it wrote
    // its own. A program that ends after writing its last file leaves the other still working.
    const auto waitFor = [&](const std::vector<std::string>& files) {
        const auto exists = [&](const std::string& file) { return std::filesystem::exists(dir_ + "/" + file); };
        const auto there = [&] { return std::all_of(files.begin(), files.end(), exists); };
        QElapsedTimer clock;
        clock.start();
        while (!there() && clock.elapsed() < 180000)
            for (std::size_t i = 0; i < programs.size(); ++i)
                if (programs[i]->waitForFinished(5) && !exists(files[i])) return false;
        return there();
    };
    ASSERT_TRUE(waitFor({"ready-Backup", "ready-Restore"})) << "the programs did not start";
    const std::unique_ptr<TDatabase> mainDb = kept("ORVELLA"), backupDb = kept("ORVELLA_BACKUP");
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // new projects in place of the last run's, different in each database
        for (auto [db, count] : {std::pair{mainDb.get(), 2000}, {backupDb.get(), 1500}}) {
            TQuery renew;
            renew.DatabaseName(db->DatabaseName());
            renew.SQL().Add("with gone as (delete from project returning id) insert into project (id, name) select " +
                            std::to_string(run * 10000) + " + i, '" + db->AliasName() + " " + std::to_string(run) +
                            " ' || i from generate_series(1, " + std::to_string(count) + ") i");
            renew.ExecSQL();
        }
        const std::string main = projects(*mainDb), backup = projects(*backupDb);
        const std::string n = std::to_string(run);
        std::ofstream(dir_ + "/go-" + n) << "go";
        ASSERT_TRUE(waitFor({"done-" + n + "-Backup", "done-" + n + "-Restore"}))
            << programs[0]->readAllStandardError().toStdString() << programs[1]->readAllStandardError().toStdString();
        for (const char* action : {"Backup", "Restore"}) {
            std::ifstream done(dir_ + "/done-" + n + "-" + action);
            const std::string outcome((std::istreambuf_iterator<char>(done)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(outcome == "copied" ||
                        outcome.find(": another program is working on it and did not finish within the lock time-out: "
                                     "user ") != std::string::npos)
                << action << ": " << outcome;
        }
        const std::string afterMain = projects(*mainDb), afterBackup = projects(*backupDb);
        EXPECT_EQ(afterMain, afterBackup) << "one copy ran after the other";
        EXPECT_TRUE(afterMain == main || afterMain == backup) << "each copy read one whole database";
    }
    // A program may have ended while the last files were waited for: waitForFinished is false
    // for a program that has ended already.
    for (auto& program : programs) {
        EXPECT_TRUE(program->state() == QProcess::NotRunning || program->waitForFinished(60000));
        EXPECT_EQ(program->exitCode(), 0);
    }
}

TEST_P(CopySafetyTest, ACopyWaitsForAnotherAdministrationProgramAndNamesIt) {
    if (!isPostgres()) GTEST_SKIP() << "an SQLite file opened for a copy is kept from every other program";
    databases(12, aliasAbsent, 12);
    manyProjects("ORVELLA", 10, "main ");
    const std::vector<std::string> backup = dump("ORVELLA_BACKUP");
    // another administration program works on the backup
    TDatabase other;
    other.DatabaseName("otherProgram");
    other.AliasName("ORVELLA_BACKUP");
    other.LoginPrompt(false);
    other.LockSession();
    TQuery process;
    process.DatabaseName("otherProgram");
    process.SQL().Add("select pg_backend_pid()");
    process.Open();
    const std::string pid = process.Fields(0).AsUtf8();
    process.Close();

    TOrvellarDbManagementForm& form = program();
    form.FormShow();
    try {
        form.BackupButtonClick();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("ORVELLA_BACKUP: another program is working on it and did not finish within the lock "
                                "time-out: user ",
                                0),
                  0u)
            << message;
        EXPECT_TRUE(message.ends_with(", server process " + pid)) << message;
    }
    EXPECT_EQ(dump("ORVELLA_BACKUP"), backup);
    EXPECT_TRUE(form.isEnabled());
    other.Close();
    form.BackupButtonClick();
    EXPECT_EQ(dump("ORVELLA_BACKUP"), dump("ORVELLA"));
}
