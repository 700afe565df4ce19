// The administration program's Backup against the backends' own tools, in one run:
// SQLite -> SQLite against `sqlite3 old.db .dump | sqlite3 new.db` and PostgreSQL -> PostgreSQL
// against `pg_dump | psql` on the same server (the libpq environment names it; run under
// scripts/with-postgres.sh), 200,000 activities each; first the peak resident memory of a
// process copying 1,000,000 rows on each backend. Prints each figure and whether it meets its
// target.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/db/Exception.h"
#include "platform/db/PgConnection.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSession.h"
#include "dbadmin/OrvellarSchema.h"
#include "common/PlannerSchema.h"
#include "platform/schema/schemaTransaction.h"

namespace {

constexpr int kActivities = 200000;
constexpr int kManyRows = 1000000;

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

void report(const char* what, double ours, double theirs, double limit) {
    std::printf("%-34s %7.2f s  against %7.2f s  ratio %5.2f  (target <= %.1f: %s)\n", what, ours, theirs,
                ours / theirs, limit, ours / theirs <= limit ? "met" : "MISSED");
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

    planned("SRC", kActivities);
    planned("DST", 0);
    const double ours = seconds([] { backup("SRC", "DST"); });
    const double dump = seconds([&] { shell("sqlite3 " + dir + "/SRC.db .dump | sqlite3 " + dir + "/DUMP.db"); });
    report("SQLite -> SQLite, 200,000", ours, dump, 1.5);

    if (server) {
        planned("PG_src", kActivities);
        planned("PG_dst", 0);
        const double pgOurs = seconds([] { backup("PG_src", "PG_dst"); });
        const double pgDump = seconds([] { shell("pg_dump -d orvcopy_src | psql -q -d orvcopy_dump > /dev/null"); });
        report("PostgreSQL -> PostgreSQL, 200,000", pgOurs, pgDump, 3.0);
        Session().Close();
        for (const char* db : {"orvcopy_src", "orvcopy_dst", "orvcopy_dump", "orvcopy_many", "orvcopy_many_dst"})
            server->prepare(std::string("drop database ") + db)->execute({});
    }
    std::filesystem::remove_all(dir);
    return 0;
}
