// The planner's main queries find their rows through an index on both backends: with years of
// appointments and activities in the tables, none of them reads a whole big table, and those
// that run every minute or at every opening read no more when the history grows.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>

#include "planner/activities/ActivityData.h"
#include "planner/appointments/AlarmCheck.h"
#include "planner/appointments/Editdatedlg.h"
#include "planner/core/Dataunit.h"
#include "tests/platform/db/DbTestEnvironment.h"

class QueryPlanTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        // 20,000 appointments of 500 users and 20,000 activities, as the engine's statistics see them.
        if (isPostgres()) {
            exec(
                "insert into orvella (id, userid, startdate, enddate, alarmdate, title, recurringid) select g, g % "
                "500, "
                "timestamp '2020-01-01' + g * interval '1 hour', timestamp '2020-01-01' + g * interval '1 hour', "
                "case when g % 7 = 0 then timestamp '2020-01-01' + g * interval '1 hour' end, 'T', g % 100 "
                "from generate_series(1, 20000) g");
            exec(
                "insert into activities (id, task, starttime, endtime) select g, g, "
                "timestamp '2020-01-01' + g * interval '1 hour', timestamp '2020-01-01' + g * interval '2 hour' "
                "from generate_series(1, 20000) g");
            exec("analyze");
        } else {
            exec(
                "with recursive g(n) as (select 1 union all select n + 1 from g where n < 20000) "
                "insert into orvella (id, userid, startdate, enddate, alarmdate, title, recurringid) select n, n % "
                "500, "
                "datetime('2020-01-01', '+' || n || ' hours'), datetime('2020-01-01', '+' || n || ' hours'), "
                "case when n % 7 = 0 then datetime('2020-01-01', '+' || n || ' hours') end, 'T', n % 100 from g");
            exec(
                "with recursive g(n) as (select 1 union all select n + 1 from g where n < 20000) "
                "insert into activities (id, task, starttime, endtime) select n, n, "
                "datetime('2020-01-01', '+' || n || ' hours'), datetime('2020-01-01', '+' || n || ' hours') from g");
            exec("analyze");
        }
    }

    // The engine's plan of a statement, one step per line, for a user's month: a null value
    // would let the engine see that no row can match.
    std::string plan(const std::string& sql) {
        auto q = std::make_unique<TQuery>();
        q->DatabaseName("OrvellarDB");
        q->SQL().Add((isPostgres() ? "explain " : "explain query plan ") + sql);
        const Timestamp from{2021, 3, 1}, to{2021, 4, 1};
        for (int i = 0; i < q->Params().Count(); ++i) {
            TParam& param = q->Params()[i];
            const std::string& name = param.Name();
            if (name == "theUser" || name == "theId")
                param.AsInteger(7);
            else
                param.AsTimestamp(name == "lastDay" || name == "maxDate" ? to : from);
        }
        std::string out;
        const int detail = isPostgres() ? 0 : 3;  // SQLite: id, parent, notused, detail
        for (q->Open(); !q->Eof(); q->Next()) out += q->Fields(detail).AsUtf8() + "\n";
        return out;
    }

    // A step that reads every row of one of the big tables (by name or by the alias a query
    // gives it).
    static bool scansABigTable(const std::string& plan) {
        static const std::regex fullScan(
            R"((^|\n)\s*(->\s*)?(SCAN (orvella|activities|s|a)\b|Seq Scan on (orvella|activities)\b))",
            std::regex::icase);
        return std::regex_search(plan, fullScan);
    }
};
ORV_BOTH_BACKENDS(QueryPlanTest);

TEST_P(QueryPlanTest, MainQueriesUseAnIndex) {
    TQuery alarms;
    prepareDueRowsQuery(alarms, "OrvellarDB");
    struct Case {
        const char* what;
        std::string sql;
    } cases[] = {
        {"delete old entries",
         "delete from orvella where orvella.userId = :theUser and orvella.EndDate < :today "
         "and not exists (select * from activities a where a.task = orvella.id)"},
        {"alarm and command check", alarms.SQL().Text()},
        {"calendar month",
         "select distinct StartDate, EndDate, Title from orvella where userId = :theUser "
         "and startDate >= :firstDay and startDate < :lastDay"},
        {"appointment list",
         "select orvella.*, project.name as ProjectName from orvella left OUTER JOIN Project on "
         "(Project.ID = Orvella.Project) where (Orvella.recurringid is null or Orvella.recurringid "
         "<= 0) and (Orvella.estEffort is not null and Orvella.estEffort > 0) and Orvella.userId = "
         ":theUser order by Orvella.enddate, Orvella.startdate, project.name, Orvella.title"},
        {"rule's generated rows", "delete from orvella where recurringId = :theId"},
        {"report's projects of a period",
         "select distinct project.name from project, orvella, activities where activities.StartTime >= :minDate and "
         "activities.StartTime < :maxDate and activities.task = orvella.id and orvella.userId = :theUser and "
         "orvella.project = project.id"},
    };
    for (const Case& c : cases) {
        const std::string steps = plan(c.sql);
        EXPECT_FALSE(scansABigTable(steps)) << c.what << ":\n" << steps;
    }
}

// The queries that run every minute or at every opening touch only the rows they can need:
// with 50,000 past appointments and 50,000 past activities of one user, each visits a few
// hundred rows at most. A query whose index range grows with the user's history (all his past
// appointments up to now, all his rows) visits them all and fails here, even though its plan
// names an index.
class IndexRangeTest : public DbTest {
protected:
    static constexpr int kPast = 50000;

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        exec("insert into project (id, name) values (1, 'Kunde A'), (2, 'Kunde B')");
        // User 7: kPast appointments before 2006, 200 tasks of project 1, and kPast activities
        // on them before 2006; a few rows due now, and as many due later; a month's activities.
        if (isPostgres()) {
            exec(
                "insert into orvella (id, userid, startdate, enddate, title) select g, 7, timestamp '2000-01-01' + g * "
                "interval '1 hour', timestamp '2000-01-01' + g * interval '1 hour' + interval '30 minutes', 'T' "
                "from generate_series(1, 50000) g");
            exec(
                "insert into orvella (id, userid, startdate, enddate, title, project, esteffort) select 100000 + g, 7, "
                "timestamp '2005-01-01', timestamp '2025-01-01', 'Aufgabe ' || g, 1, 8 from generate_series(1, 200) g");
            exec(
                "insert into activities (id, task, starttime, endtime) select g, 100001 + g % 200, timestamp "
                "'2000-01-01' + g * interval '1 hour', timestamp '2000-01-01' + g * interval '1 hour' + interval "
                "'20 minutes' from generate_series(1, 50000) g");
            exec(
                "insert into activities (id, task, starttime, endtime) select 100000 + g, 100001 + g % 200, timestamp "
                "'2021-03-01 08:00' + g * interval '1 hour', timestamp '2021-03-01 08:30' + g * interval '1 hour' "
                "from generate_series(1, 100) g");
        } else {
            exec(
                "with recursive g(n) as (select 1 union all select n + 1 from g where n < 50000) "
                "insert into orvella (id, userid, startdate, enddate, title) select n, 7, "
                "strftime('%Y-%m-%d %H:%M:%S.000', '2000-01-01', '+' || n || ' hours'), "
                "strftime('%Y-%m-%d %H:%M:%S.000', '2000-01-01', '+' || n || ' hours', '+30 minutes'), 'T' from g");
            exec(
                "with recursive g(n) as (select 1 union all select n + 1 from g where n < 200) "
                "insert into orvella (id, userid, startdate, enddate, title, project, esteffort) select 100000 + n, 7, "
                "'2005-01-01 00:00:00.000', '2025-01-01 00:00:00.000', 'Aufgabe ' || n, 1, 8 from g");
            exec(
                "with recursive g(n) as (select 1 union all select n + 1 from g where n < 50000) "
                "insert into activities (id, task, starttime, endtime) select n, 100001 + n % 200, "
                "strftime('%Y-%m-%d %H:%M:%S.000', '2000-01-01', '+' || n || ' hours'), "
                "strftime('%Y-%m-%d %H:%M:%S.000', '2000-01-01', '+' || n || ' hours', '+20 minutes') from g");
            exec(
                "with recursive g(n) as (select 1 union all select n + 1 from g where n < 100) "
                "insert into activities (id, task, starttime, endtime) select 100000 + n, 100001 + n % 200, "
                "strftime('%Y-%m-%d %H:%M:%S.000', '2021-03-01 08:00:00', '+' || n || ' hours'), "
                "strftime('%Y-%m-%d %H:%M:%S.000', '2021-03-01 08:30:00', '+' || n || ' hours') from g");
        }
        exec(
            "insert into orvella (id, userid, startdate, enddate, title, alarmdate, command) values "
            "(200001, 7, '2021-03-15 12:00:00.000', '2021-03-15 13:00:00.000', 'due alarm', '2021-03-15 11:45:00.000', "
            "null), "
            "(200002, 7, '2021-03-15 11:00:00.000', '2021-03-15 13:00:00.000', 'due command', null, 'true'), "
            "(200003, 7, '2021-04-15 12:00:00.000', '2021-04-15 13:00:00.000', 'later alarm', '2021-04-15 "
            "11:45:00.000', null), "
            "(200004, 7, '2021-04-15 11:00:00.000', '2021-04-15 13:00:00.000', 'later command', null, 'true')");
        exec("analyze");
    }

    // The value a parameter of the main queries takes: the user, his project, now, and the
    // bounds of the month asked.
    static FieldValue parameter(std::string name) {
        if (!name.empty() && (name[0] == ':' || name[0] == '$')) name.erase(0, 1);
        if (name == "theUser") return FieldValue(7);
        if (name == "theProject") return FieldValue(1);
        if (name == "theDate") return FieldValue(Timestamp{2021, 3, 15, 12, 0, 0, 0});
        if (name == "maxDate" || name == "lastDay") return FieldValue(Timestamp{2021, 4, 1, 0, 0, 0, 0});
        return FieldValue(Timestamp{2021, 3, 1, 0, 0, 0, 0});
    }

    // How much of the tables the statement goes through. SQLite: the steps of its program (a
    // few for every index entry or row it visits), counted by the library on a connection of
    // the test's own. PostgreSQL: the rows its plan's steps produce or throw away, as the
    // server's analysis reports them.
    std::uint64_t work(const std::string& sql) {
        if (isPostgres()) {
            auto q = query({"explain analyze"});
            q->SQL().Add(sql);
            for (int i = 0; i < q->Params().Count(); ++i) q->Params()[i].Value(parameter(q->Params()[i].Name()));
            static const std::regex produced(R"(actual time=\S+ rows=(\d+) loops=(\d+))"),
                dropped(R"(Rows Removed by [A-Za-z ]+: (\d+))");
            std::uint64_t rows = 0;
            for (q->Open(); !q->Eof(); q->Next()) {
                const std::string step = q->Fields(0).AsUtf8();
                std::smatch m;
                if (std::regex_search(step, m, produced)) rows += std::stoull(m[1]) * std::stoull(m[2]);
                if (std::regex_search(step, m, dropped)) rows += std::stoull(m[1]);
            }
            return rows;
        }
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2((dir_ + "/test.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
            const FieldValue value = parameter(sqlite3_bind_parameter_name(stmt, i));
            const std::string text = value.toSqlText();
            if (value.integer())
                sqlite3_bind_int64(stmt, i, *value.integer());
            else
                sqlite3_bind_text(stmt, i, text.c_str(), -1, SQLITE_TRANSIENT);
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
        }
        const auto steps = static_cast<std::uint64_t>(sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 0));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return steps;
    }
};
ORV_BOTH_BACKENDS(IndexRangeTest);

TEST_P(IndexRangeTest, EveryMinuteAndEveryOpeningWorkDoesNotGrowWithHistory) {
    TQuery dueRows;
    prepareDueRowsQuery(dueRows, "OrvellarDB");
    TtheDataModule module;
    ActivityData activities(module);
    TEditDateDialog editDialog;
    // One step per past row is far more than a bounded query needs and far less than a query
    // that walks them takes.
    const std::uint64_t limit = kPast;
    struct Case {
        const char* what;
        std::string sql;
    } cases[] = {
        {"alarm and command check", dueRows.SQL().Text()},
        {"activity window's task list", activities.TaskQuery.SQL().Text()},
        {"edit dialog's required tasks", editDialog.RequiredQuery.SQL().Text()},
        {"project delete guard", "select count(*) from orvella where project = :theProject"},
        {"hours report's month",
         "select a.ID, a.Task, a.StartTime, a.EndTime, a.Transfered, s.title, p.name as "
         "projectName, p.id as projectID from activities a, orvella s, project p where a.task "
         "= s.id and s.userId = :theUser and s.project = p.id and a.StartTime >= :minDate and "
         "a.StartTime < :maxDate order by a.StartTime desc"},
        {"calendar month",
         "select distinct StartDate, EndDate, Title from orvella where userId = :theUser "
         "and startDate >= :firstDay and startDate < :lastDay"},
        {"hours report's tasks",
         "select ID, PROJECT, TITLE, ACTEFFORT, ESTEFFORT, EFFORTUNIT, PERCENTCOMPLETED from "
         "orvella where (RECURRINGID is null or RECURRINGID <= 0) and (ESTEFFORT is not null "
         "and ESTEFFORT > 0) and USERID = :theUser order by ID + 0"},
    };
    for (const Case& c : cases) EXPECT_LT(work(c.sql), limit) << c.what;
    // The measure itself: reading all of the user's past appointments is far beyond it.
    EXPECT_GT(work("select * from orvella where userId = :theUser and startDate < :theDate"), limit);
}
