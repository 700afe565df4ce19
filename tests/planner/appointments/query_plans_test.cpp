// The planner's main queries find their rows through an index on both backends: with years of
// appointments and activities in the tables, none of them reads a whole big table, and those
// that run every minute or at every opening read no more when the history grows.
#include <gtest/gtest.h>

#include <regex>

#include "planner/appointments/AlarmCheck.h"
#include "planner/appointments/Editdatedlg.h"
#include "tests/planner/IndexRangeTest.h"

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

ORV_BOTH_BACKENDS(IndexRangeTest);

TEST_P(IndexRangeTest, EveryMinuteAndEveryOpeningWorkDoesNotGrowWithHistory) {
    TQuery dueRows;
    prepareDueRowsQuery(dueRows, "OrvellarDB");
    TEditDateDialog editDialog;
    // One step per past row is far more than a bounded query needs and far less than a query
    // that walks them takes.
    const std::uint64_t limit = kPast;
    struct Case {
        const char* what;
        std::string sql;
    } cases[] = {
        {"alarm and command check", dueRows.SQL().Text()},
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
