// The activity window and its heavy commands, against their time limits.
//
// Opening the window (WindowOpen): the window made for a user with 100,000 and 500,000
// activities, its tasks and the first screen of its list read and shown, on the embedded
// database and on the PostgreSQL server of scripts/with-postgres.sh (target: at most 0.5 s at
// 500,000, the time not growing with the history). Its peer is the least such a screen costs:
// the list's select for its first 1,000 rows through the database layer. The two run in
// alternating rounds on the wall clock (bench/SideBySide.h); the growth counters compare
// 500,000 with 100,000.
//
// On the embedded database, the hours report and the time check over 20,000 activities of 800
// tasks (at most 0.3 s and 0.2 s), and an upload of the recorder's records (50,000 in at most
// 1 s, 400,000 in at most 8 s). Each runs at several sizes, so that the fitted complexity shows
// linear growth; the counter "limit" is the measured time as a share of the limit (below 1
// meets it). Everything is written into a folder of the benchmark's own, removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <memory>
#include <sstream>
#include <string>

#include "bench/SideBySide.h"
#include "bench/BenchDatabases.h"
#include "common/PlannerSchema.h"
#include "planner/activities/ActivityData.h"
#include "planner/activities/Activityfrm.h"
#include "planner/activities/Exportactivitiesdlg.h"
#include "planner/activities/ActivityFileImport.h"
#include "planner/activities/HoursReport.h"
#include "planner/activities/TimeCheck.h"
#include "planner/core/ActivityTimes.h"
#include "planner/core/Dataunit.h"
#include "planner/core/DateFormats.h"
#include "planner/core/PlannerDatabase.h"
#include "platform/db/TDatabase.h"
#include "bench/WindowBenchmarkMain.h"

namespace {

constexpr int kTasks = 800;
constexpr int kProjects = 40;
constexpr int kUser = 1;
constexpr int kHistory = 100000;  // the smaller of the window's two sizes, the base of its growth

// The planner's connection on an embedded database ("BENCH") or, where a server answers, on one
// of its own there ("BENCH_PG"), each with the user, 40 projects and 800 tasks.
struct BenchDatabase {
    BenchDatabase() {
        databases.sqlite("BENCH");
        if (databases.hasServer()) databases.postgres("BENCH_PG", "orvactbench" + std::to_string(::getpid()));
        databases.open();
        setPlannerDateFormats();
        db.DatabaseName(plannerDatabaseName);
        db.LoginPrompt(false);
        use(false);
        if (databases.hasServer()) use(true);
        use(false);
    }
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;
    ~BenchDatabase() { db.Close(); }

    // The planner's connection on the server or on the embedded database; tables made first.
    void use(bool server) {
        if (postgres == server && db.Connected()) return;
        db.Close();
        postgres = server;
        db.AliasName(server ? "BENCH_PG" : "BENCH");
        int& made = server ? serverFilled : embeddedFilled;
        if (made >= 0) return;
        vok::vcl::preparePlannerDatabase(db);
        run("insert into user_tab (id, type, username, permissions) values (1, 0, 'maria', -1)");
        run("insert into project (id, name) select i, 'Projekt ' " +
            std::string(server ? "|| cast(i as text)" : "|| i") + " from " + numberSeries(server, kProjects));
        run("insert into orvella (id, userid, startdate, enddate, title, project, esteffort, acteffort, effortunit) "
            "select i, 1, '2024-01-01 00:00:00.000', '2024-12-31 00:00:00.000', 'Aufgabe ' " +
            std::string(server ? "|| cast(i as text)" : "|| i") + ", 1 + i % " + std::to_string(kProjects) +
            ", 100, 0, 'h' from " + numberSeries(server, kTasks));
        made = 0;
    }
    void run(const std::string& sql) { runSql(plannerDatabaseName, sql); }

    // n activities of the user, one every 30 minutes back from the end of 2024, each 20 minutes long.
    void fill(int n) {
        int& filled = postgres ? serverFilled : embeddedFilled;
        if (filled == n) return;
        run("delete from activities");
        auto minutesBefore2025 = [&](const std::string& minutes) {
            return postgres ? "timestamp '2025-01-01' - (" + minutes + ") * interval '1 minute'"
                            : "strftime('%Y-%m-%d %H:%M:%S.000', '2025-01-01', '-' || (" + minutes + ") || ' minutes')";
        };
        run("insert into activities (id, task, starttime, endtime) select i, 1 + i % " + std::to_string(kTasks) + ", " +
            minutesBefore2025("30 * i") + ", " + minutesBefore2025("30 * i - 20") + " from " +
            numberSeries(postgres, n));
        run("analyze");
        filled = n;
    }

    BenchDatabases databases{"orvactbench"};
    TDatabase db;
    bool postgres = false;
    int embeddedFilled = -1, serverFilled = -1;  // the activities stored, -1 before the tables
};

BenchDatabase& bench() {
    static BenchDatabase instance;
    return instance;
}

ActivityData& activityData() {
    static TtheDataModule module;
    static ActivityData data(module);
    if (!data.ActivityQuery.Active()) {
        data.ActivityQuery.ParamByName("theUser").AsInteger(kUser);
        data.ActivityQuery.Open();
    }
    return data;
}

void limitCounter(benchmark::State& state, double seconds, double limitSeconds) {
    state.counters["limit"] = benchmark::Counter(seconds / limitSeconds / static_cast<double>(state.iterations()));
}

void BM_HoursReport(benchmark::State& state) {
    bench().use(false);
    bench().fill(static_cast<int>(state.range(0)));
    HoursReportOptions options;
    options.userId = kUser;
    options.monthName = "Dezember";
    options.year = 2024;
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        std::ostringstream out;
        HoursReport(activityData().listedActivities(), options)
            .write(out, "Projekt 2", {2024, 12, 1, 0, 0, 0, 0}, {2025, 1, 1, 0, 0, 0, 0});
        benchmark::DoNotOptimize(out.str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    state.SetComplexityN(state.range(0));
    limitCounter(state, seconds, 0.3);
}

void BM_TimeCheck(benchmark::State& state) {
    bench().use(false);
    bench().fill(static_cast<int>(state.range(0)));
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(findTimeProblem(activityData().listedActivities()));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    state.SetComplexityN(state.range(0));
    limitCounter(state, seconds, 0.2);
}

// An upload of n closed intervals on the user's tasks, one a minute.
std::string upload(int n) {
    std::string body = "ID,PROJECT,TITLE,START_TIME\n";
    const long long first = millisecondsOf({2030, 1, 1, 0, 0, 0, 0});
    auto time = [](long long ms) {
        const Timestamp t = timestampOfMilliseconds(ms);
        return std::to_string(t.day) + '.' + std::to_string(t.month) + '.' + std::to_string(t.year) + ' ' +
               std::to_string(t.hour) + ':' + std::to_string(t.minute) + ':' + std::to_string(t.second);
    };
    for (int i = 0; i < n; ++i) {
        body += std::to_string(1 + i % kTasks) + ",\"Projekt\",\"Aufgabe\"," + time(first + i * 60'000LL) + '\n';
    }
    body += "0,\"-\",\"-\"," + time(first + n * 60'000LL) + '\n';
    return body;
}

void BM_UploadImport(benchmark::State& state) {
    bench().use(false);
    bench().fill(20000);
    const int n = static_cast<int>(state.range(0));
    const std::string body = upload(n);
    static TtheDataModule module;
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        std::istringstream in(body);
        const std::string report = importRecordedActivities(in, module, kUser);
        if (report.find(std::to_string(n) + " T\xe4tigkeiten erzeugt") == std::string::npos)
            state.SkipWithError(report.c_str());
        benchmark::DoNotOptimize(report);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.PauseTiming();
        bench().run("delete from activities where id > 20000");
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    limitCounter(state, seconds, n <= 50000 ? 1.0 : 8.0);
}

// The window made for the user with n activities, its first screen shown; against the list's
// select for its first 1,000 rows.
void BM_WindowOpen(benchmark::State& state, bool server) {
    if (server && !bench().databases.hasServer()) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    bench().use(server);
    const int n = static_cast<int>(state.range(0));
    bench().fill(n);
    static TtheDataModule module;
    QCheckBox autoActivity;
    TExportActivitiesDialog exportDialog;
    std::unique_ptr<TActivityForm> window;
    const std::string screen = ActivityData(module).ActivityQuery.SQL().Text() + ", a.ID desc limit 1000";
    const bench::Rounds rounds = bench::sideBySidePrepared(
        state,
        [&] {
            window = std::make_unique<TActivityForm>(module, autoActivity, exportDialog);
            window->setUser(kUser, "maria", -1);
            window->show();
            QApplication::processEvents();
            if (window->DBGridActivities->model()->rowCount() == 0) state.SkipWithError("the window shows no rows");
        },
        [&] {
            TQuery q;
            q.DatabaseName(plannerDatabaseName);
            q.SQL().Text(screen);
            q.UniDirectional(true);
            q.ParamByName("theUser").AsInteger(kUser);
            long long sum = 0;
            for (q.Open(); !q.Eof(); q.Next()) sum += q.Fields(0).AsInteger();
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            window.reset();
            QApplication::processEvents();
        },
        bench::Clock::wall);
    bench::setGrowthCounters(state, server ? "WindowOpen/PostgreSQL" : "WindowOpen/SQLite", kHistory, rounds);
    window.reset();
}

}  // namespace

BENCHMARK(BM_HoursReport)
    ->Name("HoursReport")
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_TimeCheck)
    ->Name("TimeCheck")
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_UploadImport)
    ->Name("UploadImport")
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_WindowOpen, sqlite, false)
    ->Name("WindowOpen/SQLite")
    ->Arg(kHistory)
    ->Arg(5 * kHistory)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowOpen, postgresql, true)
    ->Name("WindowOpen/PostgreSQL")
    ->Arg(kHistory)
    ->Arg(5 * kHistory)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
