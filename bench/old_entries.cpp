// "Alte Lösch." on years of data: deleting 4,400, 17,600 and 70,400 old entries of one user
// while 5,000, 20,000 and 80,000 activities lie in the table, on SQLite and (under
// scripts/with-postgres.sh) on PostgreSQL, with the planner's own statement on tables made from
// the shipped schema; 3 runs at each size, the rows made anew before each. Prints the minimum
// and median of the runs, the growth over the sizes, and the median at 17,600 entries among
// 20,000 activities against its target of 0.1 s.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "bench/AlternatingRounds.h"
#include "bench/BenchDatabases.h"
#include "planner/appointments/OrvellaData.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "common/PlannerSchema.h"

namespace {

constexpr int kBaseOldEntries = 4400;
constexpr int kBaseActivities = 5000;
constexpr std::int64_t kTargetTimes = 4;  // the size of the target

void run(const std::string& sql) {
    TQuery q;
    q.DatabaseName("OrvellarDB");
    q.SQL().Add(sql);
    q.ExecSQL();
}

// User 1's old entries, and as many activities on other users' tasks as the target names.
void fill(bool postgres, int oldEntries, int activityCount) {
    run("delete from activities");
    run("delete from orvella");
    const std::string entries = std::to_string(oldEntries), activities = std::to_string(activityCount);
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
    const std::vector<bench::Rounds> bySize = bench::sweep(
        std::cout, std::string(backend) + ", old entries deleted, seconds", kBaseOldEntries, [&](std::int64_t entries) {
            const int activities = kBaseActivities * static_cast<int>(entries / kBaseOldEntries);
            bench::Rounds rounds;
            for (int run = 0; run < 3; ++run) {
                fill(postgres, static_cast<int>(entries), activities);
                long deleted = 0;
                rounds.ours.push_back(bench::wallSeconds([&] {
                    deleted = deleteOldEntries("OrvellarDB", 1, Timestamp{2024, 1, 1});
                }));
                if (deleted != entries)
                    std::printf("  only %ld of %lld deleted\n", deleted, static_cast<long long>(entries));
            }
            return rounds;
        });
    const double took = bench::median(bySize[1].ours);
    std::printf("%-11s %d old entries among %d activities: median %.3f s  (target <= 0.1 s: %s)\n", backend,
                kBaseOldEntries * static_cast<int>(kTargetTimes), kBaseActivities * static_cast<int>(kTargetTimes),
                took, took <= 0.1 ? "met" : "MISSED");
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
