// "Alte Lösch." on years of data: deleting 17,600 old entries of one user while 20,000
// activities lie in the table, on SQLite and (under scripts/with-postgres.sh) on PostgreSQL,
// with the planner's own statement on tables made from the shipped schema. Prints the time
// against its target of 0.1 s.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/BenchDatabases.h"
#include "planner/appointments/OrvellaData.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "common/PlannerSchema.h"

namespace {

constexpr int kOldEntries = 17600;
constexpr int kActivities = 20000;

void run(const std::string& sql) {
    TQuery q;
    q.DatabaseName("OrvellarDB");
    q.SQL().Add(sql);
    q.ExecSQL();
}

// User 1's old entries, and as many activities on other users' tasks as the target names.
void fill(bool postgres) {
    const std::string entries = std::to_string(kOldEntries), activities = std::to_string(kActivities);
    if (postgres) {
        run("insert into orvella (id, userid, startdate, enddate, title) select i, case when i <= " + entries +
            " then 1 else 2 end, timestamp '2020-01-01', timestamp '2020-01-02', 'Alt' from generate_series(1, " +
            entries + " + " + activities + ") i");
        run("insert into activities (id, task, starttime, endtime) select i, " + entries +
            " + i, timestamp '2020-01-01', timestamp '2020-01-01 01:00' from generate_series(1, " + activities + ") i");
        run("analyze");
        return;
    }
    run("with recursive g(i) as (select 1 union all select i + 1 from g where i < " + entries + " + " + activities +
        ") insert into orvella (id, userid, startdate, enddate, title) select i, case when i <= " + entries +
        " then 1 else 2 end, '2020-01-01 00:00:00.000', '2020-01-02 00:00:00.000', 'Alt' from g");
    run("with recursive g(i) as (select 1 union all select i + 1 from g where i < " + activities +
        ") insert into activities (id, task, starttime, endtime) select i, " + entries +
        " + i, '2020-01-01 00:00:00.000', '2020-01-01 01:00:00.000' from g");
    run("analyze");
}

void measure(const char* backend, bool postgres) {
    TDatabase db;
    db.DatabaseName("OrvellarDB");
    db.AliasName(postgres ? "SERVER" : "FILE");
    db.LoginPrompt(false);
    vok::vcl::preparePlannerDatabase(db);
    fill(postgres);
    const auto start = std::chrono::steady_clock::now();
    const long deleted = deleteOldEntries("OrvellarDB", 1, Timestamp{2024, 1, 1});
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-11s %ld old entries deleted among %d activities in %.3f s  (target <= 0.1 s: %s)\n", backend,
                deleted, kActivities, took, took <= 0.1 ? "met" : "MISSED");
}

}  // namespace

int main() {
    BenchDatabases databases("orvold");
    if (!databases.made()) return 1;
    databases.sqlite("FILE");
    if (databases.hasServer()) databases.postgres("SERVER", "orvold");
    databases.open();
    measure("SQLite", false);
    if (databases.hasServer()) measure("PostgreSQL", true);
    return 0;
}
