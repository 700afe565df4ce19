#pragma once
// How much of the tables a statement of the planner goes through, on a planner database with
// years of one user's history (both backends).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>

#include "tests/platform/db/DbTestEnvironment.h"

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
