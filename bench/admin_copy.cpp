// The administration program's Backup against the backends' own tools, in one run:
// SQLite -> SQLite against `sqlite3 old.db .dump | sqlite3 new.db` and PostgreSQL -> PostgreSQL
// against `pg_dump | psql` on the same server (the libpq environment names it; run under
// scripts/with-postgres.sh), at 50,000, 200,000 and 800,000 activities, 3 alternating rounds
// each; first the peak resident memory of a process copying 1,000,000 rows on each backend.
// Prints each figure, the minimum and median of each side and of the ratios, the growth over
// the sizes, and whether the median ratio meets its target.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "bench/AlternatingRounds.h"

#include "platform/db/Exception.h"
#include "platform/db/PgConnection.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSession.h"
#include "dbadmin/OrvellarSchema.h"
#include "common/PlannerSchema.h"
#include "platform/schema/schemaTransaction.h"

namespace {

constexpr int kBaseActivities = 50000;
constexpr int kManyRows = 1000000;
constexpr int kRounds = 3;

void run(TDatabase& db, const std::string& sql) {
    TQuery q;
    q.DatabaseName(db.DatabaseName());
    q.SQL().Add(sql);
    q.ExecSQL();
}

void shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// A database of an alias with the planner's tables; rows activities and as many tasks / 10.
void planned(const std::string& alias, int rows) {
    TDatabase db;
    db.DatabaseName("fill");
    db.AliasName(alias);
    db.LoginPrompt(false);
    vok::vcl::preparePlannerDatabase(db);
    if (rows == 0) return;
    const std::string n = std::to_string(rows), tasks = std::to_string(rows / 10);
    if (db.DriverName() == "sqlite") {
        run(db, "with recursive g(i) as (select 1 union all select i + 1 from g where i < " + tasks +
                    ") insert into orvella (id, userid, startdate, enddate, title, esteffort) select i, i % 20, "
                    "'2024-01-01 08:00:00.000', '2024-01-01 09:00:00.000', 'Task ' || i, 2.5 from g");
        run(db, "with recursive g(i) as (select 1 union all select i + 1 from g where i < " + n +
                    ") insert into activities (id, task, starttime, endtime, transfered) select i, i % " + tasks +
                    " + 1, '2024-03-01 08:00:00.000', '2024-03-01 09:30:00.000', case when i % 3 = 0 then 'X' end "
                    "from g");
    } else {
        run(db,
            "insert into orvella (id, userid, startdate, enddate, title, esteffort) select i, i % 20, "
            "timestamp '2024-01-01 08:00', timestamp '2024-01-01 09:00', 'Task ' || i, 2.5 "
            "from generate_series(1, " +
                tasks + ") i");
        run(db, "insert into activities (id, task, starttime, endtime, transfered) select i, i % " + tasks +
                    " + 1, timestamp '2024-03-01 08:00', timestamp '2024-03-01 09:30', case when i % 3 = 0 then 'X' "
                    "end from generate_series(1, " +
                    n + ") i");
    }
}

// What Backup does between the two databases, without its windows: both opened exclusively,
// the destination checked against the schema, emptied and filled in one transaction with its
// version written back.
void backup(const std::string& from, const std::string& to) {
    TDatabase source, destination;
    for (auto [db, alias] : {std::pair{&source, from}, {&destination, to}}) {
        db->DatabaseName(alias + "theDatabase");
        db->AliasName(alias);
        db->LoginPrompt(false);
        db->Exclusive(true);
        db->Open();
    }
    vok::vcl::OrvellarSchema sourceSchema, destinationSchema, reference;
    vok::vcl::readPlannerSchema(reference);
    sourceSchema.readFromDatabase(&source);
    destinationSchema.readFromDatabase(&destination);
    vok::vcl::inOwnTransaction(destination, [&] {
        destinationSchema.mendSchema(reference);
        if (!destinationSchema.compare(reference).isEmpty()) throw Exception("destination differs from the schema");
        return destinationSchema.copyDatabase(sourceSchema, nullptr);
    });
}

// The peak resident memory of a process that runs work, in MB.
double peakMegabytes(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The peak of a process backing up one database into another.
void memory(const char* what, const std::string& from, const std::string& to) {
    const double peak = peakMegabytes([&] { backup(from, to); });
    std::printf("Backup, %-34s %7.1f MB peak resident  (target < 100 MB: %s)\n", what, peak,
                peak < 100 ? "met" : "MISSED");
}

// Our Backup beside the backend's own tools at each size of the sweep, seconds; fresh(rows)
// makes the source of that size and an empty destination, peerCopy runs the tools into a
// database of their own that it empties first (untimed).
void compare(const std::string& what, const std::string& from, const std::string& to,
             const std::function<void(int)>& fresh, const std::function<void()>& emptyPeer, const std::string& peerCopy,
             double limit) {
    const std::vector<bench::Rounds> bySize =
        bench::sweep(std::cout, what + ", seconds", kBaseActivities, [&](std::int64_t rows) {
            fresh(static_cast<int>(rows));
            return bench::alternateTimed(
                kRounds, [&] { backup(from, to); },
                [&] {
                    emptyPeer();
                    shell(peerCopy);
                });
        });
    for (std::size_t i = 0; i < bySize.size(); ++i) {
        const double ratio = bench::median(bySize[i].ratios());
        std::printf("%s at %lld: median ratio %.2f (target <= %.1f: %s)\n", what.c_str(),
                    static_cast<long long>(bench::sweepSizes(kBaseActivities)[i]), ratio, limit,
                    ratio <= limit ? "met" : "MISSED");
    }
}

}  // namespace

int main() {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvcopy.XXXXXX";
    if (!::mkdtemp(dir.data())) return 1;
    std::string aliases;
    for (const char* name : {"SRC", "DST", "MANY", "MANY_DST"})
        aliases += std::string("[") + name + "]\ndriver=sqlite\npath=" + dir + "/" + name + ".db\n";
    std::unique_ptr<PgConnection> server;
    try {
        server = std::make_unique<PgConnection>(std::vector<std::pair<std::string, std::string>>{});
        for (const char* db : {"orvcopy_src", "orvcopy_dst", "orvcopy_dump", "orvcopy_many", "orvcopy_many_dst"}) {
            server->prepare(std::string("drop database if exists ") + db)->execute({});
            server->prepare(std::string("create database ") + db)->execute({});
        }
        for (const char* name : {"src", "dst", "many", "many_dst"})
            aliases += std::string("[PG_") + name + "]\ndriver=postgresql\ndbname=orvcopy_" + name + "\n";
    } catch (const EDatabaseError& e) {
        std::printf("no PostgreSQL server (%s): its comparison is left out\n", e.what());
        server.reset();
    }
    std::ofstream(dir + "/aliases.ini") << aliases;
    ::setenv("VOK_ALIASES", (dir + "/aliases.ini").c_str(), 1);
    Session().Open();

    // memory first, while the process is small
    planned("MANY", kManyRows);
    planned("MANY_DST", 0);
    memory("SQLite, 1,000,000 activities", "MANY", "MANY_DST");
    if (server) {
        planned("PG_many", kManyRows);
        planned("PG_many_dst", 0);
        memory("PostgreSQL, 1,000,000 activities", "PG_many", "PG_many_dst");
    }

    compare(
        "SQLite -> SQLite", "SRC", "DST",
        [&](int rows) {
            std::filesystem::remove(dir + "/SRC.db");
            std::filesystem::remove(dir + "/DST.db");
            planned("SRC", rows);
            planned("DST", 0);
        },
        [&] { std::filesystem::remove(dir + "/DUMP.db"); },
        "sqlite3 " + dir + "/SRC.db .dump | sqlite3 " + dir + "/DUMP.db", 1.5);

    if (server) {
        const auto recreate = [&](const char* db) {
            server->prepare(std::string("drop database if exists ") + db)->execute({});
            server->prepare(std::string("create database ") + db)->execute({});
        };
        compare(
            "PostgreSQL -> PostgreSQL", "PG_src", "PG_dst",
            [&](int rows) {
                recreate("orvcopy_src");
                recreate("orvcopy_dst");
                planned("PG_src", rows);
                planned("PG_dst", 0);
            },
            [&] { recreate("orvcopy_dump"); }, "pg_dump -d orvcopy_src | psql -q -d orvcopy_dump > /dev/null", 3.0);
        Session().Close();
        for (const char* db : {"orvcopy_src", "orvcopy_dst", "orvcopy_dump", "orvcopy_many", "orvcopy_many_dst"})
            server->prepare(std::string("drop database ") + db)->execute({});
    }
    std::filesystem::remove_all(dir);
    return 0;
}
