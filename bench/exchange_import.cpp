// The three imports of other programs' files, each 100,000 rows (the first argument), through the
// planner's own readers, its one transaction and its progress window, on SQLite and (under
// scripts/with-postgres.sh) PostgreSQL: an Outlook CSV and an organiser DBF into the
// appointments, an activity CSV into the activities. Each runs into a database whose user holds
// 20,000 appointments and into one where he holds 220,000 (the second argument), three rounds
// alternating between the two; prints the fastest and the median time of each (goal 5 s), the
// share of it this process spent on the processor (reading the file, binding the values; the
// rest is the database's work and the waits for it), and the median time per row of the full
// database against the smaller one (goal: about 1, the rows stored make no difference).
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/AlternatingRounds.h"
#include "bench/BenchDatabases.h"
#include "common/PlannerSchema.h"
#include "planner/activities/ActivityCsv.h"
#include "planner/activities/ActivityData.h"
#include "planner/core/Dataunit.h"
#include "planner/core/DateFormats.h"
#include "planner/core/PlannerDatabase.h"
#include "planner/exchange/DbfTable.h"
#include "planner/exchange/OrganiserDbf.h"
#include "planner/exchange/OutlookCsv.h"
#include "platform/app/ProgressWindow.h"
#include "platform/app/TApplication.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

namespace {

using bench::median;
using bench::minimum;

constexpr int kTasks = 50;
constexpr int kFewStored = 20000;
constexpr int kRounds = 3;

using Clock = std::chrono::steady_clock;

// The user, his project and tasks, and `stored` appointments of his: the tasks first.
void fill(const std::string& alias, bool postgres, int stored) {
    TDatabase setup;
    setup.DatabaseName("Setup");
    setup.AliasName(alias);
    setup.LoginPrompt(false);
    vok::vcl::preparePlannerDatabase(setup);
    runSql("Setup", "insert into user_tab (id, type, username, permissions) values (1, 0, 'maria', -1)");
    runSql("Setup", "insert into project (id, name) values (1, 'Kunde M\xc3\xbcller')");
    const std::string cat = postgres ? "|| cast(i as text)" : "|| i";
    runSql("Setup",
        "insert into orvella (id, userid, startdate, enddate, title, project, esteffort, acteffort, effortunit) "
        "select i, 1, '2020-01-01 08:00:00.000', '2020-01-01 09:00:00.000', case when i <= " +
            std::to_string(kTasks) + " then 'Aufgabe ' " + cat + " else 'Termin ' " + cat +
            " end, case when i <= " + std::to_string(kTasks) + " then 1 else null end, " +
            "case when i <= " + std::to_string(kTasks) + " then 8 else null end, 0, 'h' from " +
            numberSeries(postgres, stored));
    runSql("Setup", "analyze");
    setup.Close();
}

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Row i's day and time: one a quarter of an hour after the other from 1.1.2024 on.
struct When {
    int day, month, year, hour, minute;
};
When when(int i) {
    const int quarters = i % (24 * 4), days = i / (24 * 4);
    return {1 + days % 28, 1 + days / 28 % 12, 2024 + days / (28 * 12), quarters / 4, quarters % 4 * 15};
}
std::string date(const When& w) { return two(w.day) + "." + two(w.month) + "." + std::to_string(w.year); }
std::string time(const When& w, int plusMinutes = 0) {
    const int m = w.hour * 60 + w.minute + plusMinutes;
    return two(m / 60 % 24) + ":" + two(m % 60) + ":00";
}

std::string outlookFile(int rows) {
    std::string file =
        "\"Betreff\",\"Beginnt am\",\"Beginnt um\",\"Endet am\",\"Endet um\",\"Erinnerung Ein/Aus\","
        "\"Erinnerung am\",\"Erinnerung um\",\"Ort\",\"Kategorien\",\"Beschreibung\"\r\n";
    for (int i = 0; i < rows; ++i) {
        const When w = when(i);
        file += "\"Besprechung " + std::to_string(i) + "\",\"" + date(w) + "\",\"" + time(w) + "\",\"" + date(w) +
                "\",\"" + time(w, 10) + "\",\"Aus\",\"\",\"\",\"Raum 4\",\"\",\"Tagesordnung f\xfcr M\xe4rz\"\r\n";
    }
    return file;
}

std::string organiserFile(int rows) {
    DbfWriter table(organiserFields(), Timestamp{2024, 1, 1, 0, 0, 0, 0});
    for (int i = 0; i < rows; ++i) {
        const When w = when(i);
        table.append({Timestamp{w.year, w.month, w.day, 0, 0, 0, 0}, double(w.hour * 100 + w.minute), -1.0, -1.0,
                      "Gr\xfc\xdf" "e " + std::to_string(i)});
    }
    return table.bytes();
}

std::string activityFile(int rows) {
    std::string file;
    for (int i = 0; i < rows; ++i) {
        const When w = when(i);
        file += date(w) + " " + time(w, 1) + "," + date(w) + " " + time(w, 11) + ",\"Aufgabe " +
                std::to_string(1 + i % kTasks) + "\",\"Kunde M\xfcller\"\r\n";
    }
    return file;
}

struct Import {
    const char* name;
    std::function<int()> run;  // gives the rows stored
    const char* cleanUp;
    const char* table;  // the table it fills
};

// The wall-clock time of one import and the processor time this process spent on it.
struct Timing {
    double wall = 0, processor = 0;
};

double processorSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Timing timed(const std::function<int()>& work, int expected, const char* name) {
    const auto started = Clock::now();
    const double processorAtStart = processorSeconds();
    const int stored = work();
    const Timing t{std::chrono::duration<double>(Clock::now() - started).count(), processorSeconds() - processorAtStart};
    if (stored != expected) std::printf("  %s stored %d rows, not %d\n", name, stored, expected);
    return t;
}

void measure(const char* backend, const std::string& few, const std::string& many, bool postgres, int rows,
             int stored) {
    std::printf("%s: %d rows per file, into %d and %d stored appointments\n", backend, rows, kFewStored, stored);
    std::fflush(stdout);
    fill(few, postgres, kFewStored);
    fill(many, postgres, stored);
    const std::string outlook = outlookFile(rows), organiser = organiserFile(rows), activities = activityFile(rows);

    ProgressWindow progress(QString::fromUtf8("Bench\xe2\x80\xa6"), nullptr);
    auto step = [&](std::int64_t done, std::int64_t total) { return progress.step(done, total); };
    const Import imports[] = {
        {"Outlook CSV",
         [&] {
             std::istringstream in(outlook);
             ImportedRows found = readOutlookCsv(in);
             return storeImportedRows(plannerDatabaseName, 1, found, step) ? static_cast<int>(found.rows.size()) : 0;
         },
         "delete from orvella where title like 'Besprechung %'", "orvella"},
        {"organiser DBF",
         [&] {
             std::istringstream in(organiser);
             ImportedRows found = readOrganiserDbf(DbfReader(in));
             return storeImportedRows(plannerDatabaseName, 1, found, step) ? static_cast<int>(found.rows.size()) : 0;
         },
         "delete from orvella where title like 'Gr% %'", "orvella"},
        {"activity CSV",
         [&] {
             TtheDataModule module;
             ActivityData data(module);
             data.ActivityQuery.ParamByName("theUser").AsInteger(1);
             data.ActivityQuery.Open();
             ActivityCsvImport import(data, module, 1);
             std::istringstream in(activities);
             return import.run(in, step) ? import.imported : 0;
         },
         "delete from activities", "activities"},
    };
    for (const Import& import : imports) {
        std::vector<double> wall[2], processor[2];
        for (int round = 0; round < kRounds; ++round) {
            for (int side = 0; side < 2; ++side) {
                TDatabase db;
                db.DatabaseName(plannerDatabaseName);
                db.AliasName(side == 0 ? few : many);
                db.LoginPrompt(false);
                db.Open();
                const Timing t = timed(import.run, rows, import.name);
                wall[side].push_back(t.wall);
                processor[side].push_back(t.processor);
                runSql(plannerDatabaseName, import.cleanUp);
                // On the server the deleted rows stay in the table and its indexes until they
                // are vacuumed: the next round would insert the same keys among them, which no
                // user's import meets.
                if (postgres) runSql(plannerDatabaseName, std::string("vacuum ") + import.table);
                db.Close();
            }
        }
        std::printf("  %s\n", import.name);
        const int storedRows[2] = {kFewStored, stored};
        for (int side = 0; side < 2; ++side) {
            const double best = minimum(wall[side]), middle = median(wall[side]);
            std::printf("    into %6d stored: min %5.2f s, median %5.2f s (goal <= 5 s: %s), this process on the "
                        "processor %3.0f %%\n",
                        storedRows[side], best, middle, middle <= 5 ? "met" : "MISSED",
                        100 * median(processor[side]) / middle);
        }
        std::printf("    per row %.1f us and %.1f us (medians), ratio %.2f\n", median(wall[0]) * 1e6 / rows,
                    median(wall[1]) * 1e6 / rows, median(wall[1]) / median(wall[0]));
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::max(std::atoi(argv[1]), 100) : 100000;
    const int stored = argc > 2 ? std::max(std::atoi(argv[2]), kFewStored) : 220000;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    TApplication application;
    setPlannerDateFormats();
    BenchDatabases databases("orvimport");
    if (!databases.made()) return 1;
    databases.sqlite("FEW");
    databases.sqlite("MANY");
    if (databases.hasServer()) {
        databases.postgres("PGFEW", "orvimportfew");
        databases.postgres("PGMANY", "orvimportmany");
    }
    databases.open();
    try {
        measure("SQLite", "FEW", "MANY", false, rows, stored);
        if (databases.hasServer()) measure("PostgreSQL", "PGFEW", "PGMANY", true, rows, stored);
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
    }
    return 0;
}
