// The activity window's heavy commands on the embedded database, against their time limits:
// the hours report and the time check over 20,000 activities of 800 tasks (at most 0.3 s and
// 0.2 s), and an upload of the recorder's records (50,000 in at most 1 s, 400,000 in at most
// 8 s). Each runs at several sizes, so that the fitted complexity shows linear growth; the
// counter "limit" is the measured time as a share of the limit (below 1 meets it).
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "bench/PlannerBenchDatabase.h"
#include "planner/activities/ActivityData.h"
#include "planner/activities/ActivityFileImport.h"
#include "planner/activities/HoursReport.h"
#include "planner/activities/TimeCheck.h"
#include "planner/core/ActivityTimes.h"
#include "planner/core/Dataunit.h"

namespace {

constexpr int kTasks = 800;
constexpr int kProjects = 40;
constexpr int kUser = 1;

struct BenchDatabase : PlannerBenchDatabase {
    BenchDatabase() : PlannerBenchDatabase("/tmp/orvbench.XXXXXX") {
        run("insert into user_tab (id, type, username, permissions) values (1, 0, 'maria', -1)");
        for (int p = 1; p <= kProjects; ++p)
            run("insert into project (id, name) values (" + std::to_string(p) + ", 'Projekt " + std::to_string(p) +
                "')");
        db.StartTransaction();
        for (int t = 1; t <= kTasks; ++t)
            run("insert into orvella (id, userid, startdate, enddate, title, project, esteffort, acteffort, "
                "effortunit) values (" +
                std::to_string(t) + ", 1, '2024-01-01 00:00:00.000', '2024-12-31 00:00:00.000', 'Aufgabe " +
                std::to_string(t) + "', " + std::to_string(1 + t % kProjects) + ", 100, 0, 'h')");
        db.Commit();
    }
    // n activities of the user, one every 30 minutes back from the end of 2024, each 20 minutes long.
    void fill(int n) {
        if (filled == n) return;
        run("delete from activities");
        TQuery q;
        q.DatabaseName(plannerDatabaseName);
        q.SQL().Add("insert into activities (id, task, starttime, endtime) values (:id, :task, :s, :e)");
        const long long end = millisecondsOf({2025, 1, 1, 0, 0, 0, 0});
        db.StartTransaction();
        for (int i = 1; i <= n; ++i) {
            const long long start = end - i * 1'800'000LL;
            q.ParamByName("id").AsInteger(i);
            q.ParamByName("task").AsInteger(1 + i % kTasks);
            q.ParamByName("s").AsTimestamp(timestampOfMilliseconds(start));
            q.ParamByName("e").AsTimestamp(timestampOfMilliseconds(start + 1'200'000));
            q.ExecSQL();
        }
        db.Commit();
        filled = n;
    }
    int filled = -1;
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
