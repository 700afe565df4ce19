// The appointment list and the activity window filled from the embedded database with 31,250,
// 125,000 and 500,000 rows (every row read, as when the user scrolls through them all), against
// their limits: filling a window costs at most 3 times running its query through the database
// layer alone, and the process holds at most 1 KB per appointment and 0.5 KB per activity while
// the window shows them. Both sides run in one benchmark, alternately (3 iterations); the
// counters are the mean, minimum and median times of each (window_*, query_*), their ratio
// ("ratio", at most 3, and ratio_min, ratio_median), each side's growth from the smallest size,
// and the heap the window holds per row ("bytes_per_row"; the resident set's growth per row
// beside it). The filter switch of the list runs at the same sizes.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "bench/HeapInUse.h"
#include "bench/SideBySide.h"
#include "bench/PlannerBenchDatabase.h"
#include "planner/activities/Activityfrm.h"
#include "planner/activities/Exportactivitiesdlg.h"
#include "planner/appointments/Alarmdlg.h"
#include "planner/appointments/Editdatedlg.h"
#include "planner/appointments/OrvellaData.h"
#include "planner/appointments/Orvellafrm.h"
#include "planner/core/Dataunit.h"
#include "planner/core/PlannerDatabase.h"
#include "platform/db/TQuery.h"
#include "bench/WindowBenchmarkMain.h"

namespace {

constexpr int kListUser = 2;      // owns the appointments of the list
constexpr int kActivityUser = 1;  // owns the tasks the activities are booked on
constexpr int kTasks = 800;
constexpr int kProjects = 40;

std::string stamp(int day, int minute) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:00.000", 2000 + day / 336, 1 + day / 28 % 12,
                  1 + day % 28, minute / 60 % 24, minute % 60);
    return text;
}

class BenchDatabase : public PlannerBenchDatabase {
public:
    BenchDatabase() : PlannerBenchDatabase("/tmp/orvlistbench.XXXXXX") {
        run("insert into user_tab (id, type, username, permissions) values (1, 0, 'maria', -1), (2, 0, 'paul', -1)");
        db.StartTransaction();
        for (int p = 1; p <= kProjects; ++p)
            run("insert into project (id, name) values (" + std::to_string(p) + ", 'Projekt Nummer " +
                std::to_string(p) + "')");
        for (int t = 1; t <= kTasks; ++t)
            run("insert into orvella (id, userid, startdate, enddate, title, project, esteffort, effortunit) values (" +
                std::to_string(t) + ", 1, '2024-01-01 00:00:00.000', '2024-12-31 00:00:00.000', 'Aufgabe " +
                std::to_string(t) + " beim Kunden', " + std::to_string(1 + t % kProjects) + ", 100, 'h')");
        db.Commit();
    }

    // The list user's appointments, as people write them: a title, a place, a line or two of
    // description, a project, every third one an alarm, every fifth one from a rule.
    void appointments(int count) {
        fill(appointments_, count,
             "insert into orvella (id, userid, startdate, enddate, alarmdate, title, description, "
             "location, project, alarmbefore, alarmunit, recurringid) values (:id, 2, :s, :e, :a, "
             ":t, :d, :l, :p, :ab, :au, :r)",
             [](TQuery& q, int i) {
                 q.ParamByName("id").AsInteger(kTasks + i);
                 q.ParamByName("s").AsUtf8(stamp(i / 8, 480 + i % 8 * 60));
                 q.ParamByName("e").AsUtf8(stamp(i / 8, 540 + i % 8 * 60));
                 if (i % 3 == 0)
                     q.ParamByName("a").AsUtf8(stamp(i / 8, 465 + i % 8 * 60));
                 else
                     q.ParamByName("a").Clear();
                 q.ParamByName("t").AsUtf8("Besprechung " + std::to_string(i) + " mit dem Kunden");
                 q.ParamByName("d").AsUtf8("Unterlagen zu Vorgang " + std::to_string(i) +
                                           " mitbringen, Angebot und offene Fragen zur Lieferung klären.");
                 q.ParamByName("l").AsUtf8("Raum " + std::to_string(i % 40));
                 q.ParamByName("p").AsInteger(1 + i % kProjects);
                 if (i % 3 == 0)
                     q.ParamByName("ab").AsInteger(15);
                 else
                     q.ParamByName("ab").Clear();
                 if (i % 3 == 0)
                     q.ParamByName("au").AsUtf8("Minuten");
                 else
                     q.ParamByName("au").Clear();
                 if (i % 5 == 0)
                     q.ParamByName("r").AsInteger(1 + i % 7);
                 else
                     q.ParamByName("r").Clear();
             });
    }
    // The activity user's recorded work, on his tasks.
    void activities(int count) {
        fill(activities_, count,
             "insert into activities (id, task, starttime, endtime, transfered) values (:id, :t, :s, :e, :x)",
             [](TQuery& q, int i) {
                 q.ParamByName("id").AsInteger(i);
                 q.ParamByName("t").AsInteger(1 + i % kTasks);
                 q.ParamByName("s").AsUtf8(stamp(i / 4, 480 + i % 4 * 120));
                 q.ParamByName("e").AsUtf8(stamp(i / 4, 590 + i % 4 * 120));
                 if (i % 2)
                     q.ParamByName("x").AsUtf8("X");
                 else
                     q.ParamByName("x").Clear();
             });
    }

private:
    // Adds rows up to count, in one transaction.
    void fill(int& have, int count, const char* sql, const std::function<void(TQuery&, int)>& bind) {
        TQuery q;
        q.DatabaseName(plannerDatabaseName);
        q.SQL().Add(sql);
        db.StartTransaction();
        for (; have < count; ++have) {
            bind(q, have + 1);
            q.ExecSQL();
        }
        db.Commit();
    }

    int appointments_ = 0, activities_ = 0;
};

BenchDatabase& database() {
    static BenchDatabase instance;
    return instance;
}

std::size_t residentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The window's query alone, read to its end through the database layer.
void readQuery(const std::string& sql, int user) {
    TQuery q;
    q.DatabaseName(plannerDatabaseName);
    q.SQL().Add(sql);
    q.ParamByName("theUser").AsInteger(user);
    q.Open();
    q.FetchAll();
    benchmark::DoNotOptimize(q.BufferCount());
}

constexpr std::int64_t kBaseRows = 31250;

// Times the query alone and the window made, filled and painted, in turns (the window first in
// odd iterations); the window's memory is what the heap holds while it is open.
void measure(benchmark::State& state, const char* family, int rows, const std::function<void()>& query,
             const std::function<std::unique_ptr<QWidget>()>& window) {
    bench::Rounds rounds;  // ours: the window, peer: the query alone
    long long heap = 0, resident = 0;
    const auto fillWindow = [&] {
        ::malloc_trim(0);
        const std::size_t heap0 = heapInUse(), resident0 = residentBytes();
        std::unique_ptr<QWidget> shown;
        rounds.ours.push_back(bench::wallSeconds([&] {
            shown = window();
            shown->show();
            QApplication::processEvents();
        }));
        heap = static_cast<long long>(heapInUse()) - static_cast<long long>(heap0);
        resident = static_cast<long long>(residentBytes()) - static_cast<long long>(resident0);
        shown.reset();
        QApplication::processEvents();
    };
    bool windowFirst = true;
    for (auto _ : state) {
        if (windowFirst) fillWindow();
        rounds.peer.push_back(bench::wallSeconds(query));
        if (!windowFirst) fillWindow();
        windowFirst = !windowFirst;
    }
    bench::setCounters(state, rounds, "window", "query");
    bench::setGrowthCounters(state, family, kBaseRows, rounds, "window", "query");
    state.counters["bytes_per_row"] = static_cast<double>(heap) / rows;
    state.counters["rss_per_row"] = static_cast<double>(resident) / rows;
}

void BM_AppointmentList(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    database().appointments(rows);
    TEditDateDialog editDialog;
    TAlarmDialog alarmDialog;
    measure(
        state, "AppointmentList", rows, [] { readQuery(listStatement(ListFilter::All), kListUser); },
        [&] {
            auto form = std::make_unique<TOrvellaForm>(editDialog, alarmDialog);
            form->theTimer.stop();  // the alarm check is not part of filling the list
            form->setUser(kListUser, "paul", -1);
            form->datesQuery.FetchAll();  // every row, as the user scrolls through them
            return form;
        });
}
BENCHMARK(BM_AppointmentList)->Apply(bench::sizes<kBaseRows>)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ActivityWindow(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    database().activities(rows);
    TtheDataModule dataModule;
    QCheckBox autoActivity;
    TExportActivitiesDialog exportDialog;
    std::string sql;
    {
        TActivityForm probe(dataModule, autoActivity, exportDialog);
        sql = probe.ActivityQuery.SQL().Text();
    }
    measure(
        state, "ActivityWindow", rows, [&] { readQuery(sql, kActivityUser); },
        [&] {
            auto form = std::make_unique<TActivityForm>(dataModule, autoActivity, exportDialog);
            form->setUser(kActivityUser, "maria", -1);
            form->ActivityQuery.FetchAll();
            return form;
        });
}
BENCHMARK(BM_ActivityWindow)->Apply(bench::sizes<kBaseRows>)->Iterations(3)->Unit(benchmark::kMillisecond);

// A filter switch of the shown appointment list ("Aufgaben", then "Alle"), each until the list
// shows its first rows again (target at most 0.5 s each); the minimum and median of each and
// their growth from the smallest size.
void BM_FilterSwitch(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    database().appointments(rows);
    TEditDateDialog editDialog;
    TAlarmDialog alarmDialog;
    TOrvellaForm form(editDialog, alarmDialog);
    form.theTimer.stop();
    form.setUser(kListUser, "paul", -1);
    form.show();
    QApplication::processEvents();
    bench::Rounds rounds;  // ours: to the tasks, peer: back to all
    for (auto _ : state) {
        rounds.ours.push_back(bench::wallSeconds([&] {
            form.ButtonTasksClick();
            QApplication::processEvents();
        }));
        rounds.peer.push_back(bench::wallSeconds([&] {
            form.ButtonAllClick();
            QApplication::processEvents();
        }));
    }
    bench::setCounters(state, rounds, "tasks", "all");
    bench::setGrowthCounters(state, "FilterSwitch", kBaseRows, rounds, "tasks", "all");
    state.counters["target_share"] = std::max(bench::median(rounds.ours), bench::median(rounds.peer)) / 0.5;
}
BENCHMARK(BM_FilterSwitch)->Apply(bench::sizes<kBaseRows>)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
