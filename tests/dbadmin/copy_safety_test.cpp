// Upgrade, Backup and Restore never lose data: a copy into the database it reads from is
// refused before anything is touched, a copy killed half-way leaves the destination as it was,
// a destination locked by another program is reported by alias within seconds and left alone,
// and the source is read in one snapshot.
#include <signal.h>

#include <QElapsedTimer>
#include <QProcess>
#include <chrono>
#include <thread>

#include "AdminTestEnvironment.h"
#include "tests/platform/ChildProcess.h"
#include "vok/vcl/OrvellarSchema.h"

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

// The program restoring the backup, stopped at its 3000th record: it leaves a mark and waits
// to be killed.
ORV_TEST_CHILD(restoreUntilKilled) {
    const std::string dir = args.at(0).toStdString();
    TApplication application;
    Session().Open();
    TConfigDataModule config;
    TLoginForm login;
    InterruptedForm form(config, login, 3000, [dir] {
        std::ofstream(dir + "/halfway") << "copying";
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    form.programPath = dir + "/OrvellarDB";
    form.FormShow();
    form.RestoreButtonClick();
    return 1;  // never reached: the copy waits at its mark
}

class CopySafetyTest : public AdminTest {
protected:
    // Every row of the test schema's tables and the version row, as text.
    std::vector<std::string> dump(const std::string& alias) {
        std::vector<std::string> all;
        for (const char* sql : {"select entry_name, string_value, int_value from config order by entry_name",
                                "select id, name from project order by id",
                                "select id, username, type, permissions from user_tab order by id"})
            for (const std::string& row : rows(alias, sql)) all.push_back(row);
        return all;
    }

    void manyProjects(const std::string& alias, int count, const std::string& prefix) {
        exec(alias, "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(count) +
                        ") insert into project (id, name) select i, '" + prefix + "' || i from n");
    }
};
ORV_BOTH_BACKENDS(CopySafetyTest);

TEST_P(CopySafetyTest, ACopyIntoTheDatabaseItReadsIsRefused) {
    struct Case {
        const char* action;
        void (TDbConvertForm::*click)();
        const char* aliases;  // the two that name one database
    } cases[] = {
        {"Backup", &TDbConvertForm::BackupButtonClick, "ORVELLA and ORVELLA_BACKUP"},
        {"Restore", &TDbConvertForm::RestoreButtonClick, "ORVELLA_BACKUP and ORVELLA"},
        {"Upgrade", &TDbConvertForm::UpgradeButtonClick, "ORVELLA_OLD and ORVELLA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        databases(12, aliasAbsent, notThere);
        exec("ORVELLA", "insert into project (id, name) values (1, 'Alpha')");
        // the other two aliases reach the main database: through a link to its file, or the
        // same server, database and schema
        const std::string main = sections_["ORVELLA"];
        std::string other = main.substr(main.find('\n') + 1);
        if (!isPostgres()) {
            std::filesystem::create_symlink(dir_ + "/ORVELLA.db", dir_ + "/link.db");
            other = "driver=sqlite\npath=" + dir_ + "/./link.db\n";
        }
        useAliases(main + "[ORVELLA_OLD]\n" + other + "[ORVELLA_BACKUP]\n" + other);
        const std::vector<std::string> before = dump("ORVELLA");
        TOrvellarDbManagementForm& form = program("OrvellarDB UPGRADE");
        form.FormShow();
        QElapsedTimer clock;
        clock.start();
        try {
            (form.*c.click)();
            ADD_FAILURE() << "not refused";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), std::string(c.aliases) + " name the same database; nothing was copied");
        }
        EXPECT_LT(clock.elapsed(), 2000) << "refused before waiting for any lock";
        EXPECT_EQ(dump("ORVELLA"), before);
        forms_.reset();
        Session().Close();
        std::filesystem::remove(dir_ + "/link.db");
        std::filesystem::remove(dir_ + "/ORVELLA.db");
    }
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
