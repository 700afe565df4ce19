// Years of data of one user, on SQLite and (under scripts/with-postgres.sh) on PostgreSQL, with
// the planner's own windows and statements on tables made from the shipped schema: the user has
// N appointments (the first argument, default 25,000) and M activities (the second, default
// 10,000) besides 800 tasks, then 4 and 16 times as many. Each figure is the minimum and median
// of 5 runs, the median held against the target; per backend:
// - the appointment list: the heap it holds per row once shown, and the filter switches;
// - every minute: the alarm and command check (target 5 ms);
// - at every opening: the activity window's task list, the edit dialog, the project delete
//   guard, the hours report of one month (target 20 ms each).
// At the end, the list's heap per row on PostgreSQL against SQLite's (target at most 1.2), and
// how each figure grew from the first size to the other two.
#include <malloc.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/AlternatingRounds.h"
#include "bench/HeapInUse.h"
#include "bench/BenchDatabases.h"
#include "planner/activities/ActivityData.h"
#include "planner/activities/HoursReport.h"
#include "planner/appointments/AlarmCheck.h"
#include "planner/appointments/Alarmdlg.h"
#include "planner/appointments/Editdatedlg.h"
#include "planner/appointments/Orvellafrm.h"
#include "planner/core/ActivityTimes.h"
#include "planner/core/Dataunit.h"
#include "planner/core/DateFormats.h"
#include "planner/core/PlannerDatabase.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "common/PlannerSchema.h"

namespace {

constexpr int kUser = 1;
constexpr int kTasks = 800;
constexpr int kProjects = 40;

// The edit dialog's show and close handlers, run as its modal showing runs them.
struct EditDialog : TEditDateDialog {
    using TEditDateDialog::FormClose;
    using TEditDateDialog::FormShow;
};

void run(const std::string& sql) {
    TQuery q;
    q.DatabaseName(plannerDatabaseName);
    q.SQL().Add(sql);
    q.ExecSQL();
}

// A date-time i steps of `unit` after 2000-01-01 (hours or minutes), in the stored form.
std::string after(bool postgres, const std::string& i, const char* unit, const char* plus = "") {
    if (postgres)
        return "timestamp '2000-01-01' + " + i + " * interval '1 " + unit + "'" +
               (*plus ? std::string(" + interval '") + plus + "'" : std::string());
    return "strftime('%Y-%m-%d %H:%M:%S.000', '2000-01-01', '+' || " + i + " || ' " + unit + "s'" +
           (*plus ? std::string(", '+") + plus + "'" : std::string()) + ")";
}

// The user's appointments as people write them, one every hour or so back from 2000 on, every
// third with a project, every fifth from a rule; his tasks; his activities, one every 3 hours.
void fill(bool postgres, int appointments, int activities) {
    for (const char* table : {"activities", "orvella", "project", "user_tab"}) run(std::string("delete from ") + table);
    run("insert into user_tab (id, type, username, permissions) values (1, 0, 'maria', -1)");
    for (int p = 1; p <= kProjects; ++p)
        run("insert into project (id, name) values (" + std::to_string(p) + ", 'Projekt " + std::to_string(p) + "')");
    const std::string cat = postgres ? "|| cast(i as text) ||" : "|| i ||";
    run("insert into orvella (id, userid, startdate, enddate, title, description, location, project, recurringid) "
        "select i, 1, " +
        after(postgres, "i", "hour") + ", " + after(postgres, "i", "hour", "45 minutes") + ", 'Besprechung ' " + cat +
        " ' mit dem Kunden', 'Unterlagen zu Vorgang ' " + cat +
        " ' mitbringen, Angebot und offene Fragen kl\xc3\xa4ren.', 'Raum 4', case when i % 3 = 0 then 1 + i % " +
        std::to_string(kProjects) + " end, case when i % 5 = 0 then 1 + i % 7 end from " +
        numberSeries(postgres, appointments));
    run("insert into orvella (id, userid, startdate, enddate, title, project, esteffort, acteffort, effortunit) "
        "select 1000000 + i, 1, '2024-01-01 00:00:00.000', '2024-12-31 00:00:00.000', 'Aufgabe ' " +
        cat + " '', 1 + i % " + std::to_string(kProjects) + ", 100, 0, 'h' from " + numberSeries(postgres, kTasks));
    // alarms and commands due only in the future: the check finds nothing to do
    run("update orvella set startdate = '2040-01-01 00:00:00.000', enddate = '2040-01-01 01:00:00.000', alarmdate = "
        "'2039-12-31 23:00:00.000', command = 'true' where id <= 5");
    run("insert into activities (id, task, starttime, endtime) select i, 1000001 + i % " + std::to_string(kTasks) +
        ", " + after(postgres, "(3 * i)", "hour") + ", " + after(postgres, "(3 * i)", "hour", "2 hours") + " from " +
        numberSeries(postgres, activities));
    run("analyze");
}

// The seconds of each of a few runs.
std::vector<double> runs(const std::function<void()>& work, int count = 5) {
    std::vector<double> took;
    for (int i = 0; i < count; ++i) took.push_back(bench::wallSeconds(work));
    return took;
}

bench::GrowthTable growth;
const char* currentBackend = "";

void report(const char* what, const std::vector<double>& took, double target) {
    const double median = bench::median(took);
    std::printf("  %-36s min %9.1f ms  median %9.1f ms  (target <= %.0f ms: %s)\n", what, bench::minimum(took) * 1000,
                median * 1000, target * 1000, median <= target ? "met" : "MISSED");
    growth.add(std::string(currentBackend) + ", " + what, median);
}

// The heap the appointment list holds per row while it shows every row.
double listBytesPerRow(int rows, TEditDateDialog& editDialog, TAlarmDialog& alarmDialog) {
    ::malloc_trim(0);
    const std::size_t before = heapInUse();
    auto form = std::make_unique<TOrvellaForm>(editDialog, alarmDialog);
    form->theTimer.stop();
    form->setUser(kUser, "maria", -1);
    form->show();
    QApplication::processEvents();
    form->datesQuery.FetchAll();
    const double bytes = static_cast<double>(heapInUse() - before) / rows;
    std::printf("  %-36s %9.0f B/row\n", "appointment list, every row read", bytes);
    std::vector<double> switches = runs(
        [&] {
            form->ButtonTasksClick();
            QApplication::processEvents();
            form->ButtonAllClick();
            QApplication::processEvents();
        },
        3);
    for (double& took : switches) took /= 2;
    report("filter switch (Aufgaben, then Alle)", switches, 0.5);
    return bytes;
}

double measure(const char* backend, bool postgres, int appointments, int activities) {
    std::printf("%s: %d appointments, %d activities of one user\n", backend, appointments, activities);
    currentBackend = backend;
    TDatabase db;
    db.DatabaseName(plannerDatabaseName);
    db.AliasName(postgres ? "SERVER" : "FILE");
    db.LoginPrompt(false);
    vok::vcl::preparePlannerDatabase(db);
    fill(postgres, appointments, activities);

    EditDialog editDialog;
    TAlarmDialog alarmDialog;
    const double bytes = listBytesPerRow(appointments + kTasks, editDialog, alarmDialog);

    TQuery dueRows;
    prepareDueRowsQuery(dueRows, plannerDatabaseName);
    report("alarm and command check", runs([&] {
               if (checkDueRows(dueRows, kUser, [](AlarmPrompt&) { return mrCancel; }))
                   std::printf("  (an alarm was due)\n");
           }),
           0.005);

    TtheDataModule module;
    ActivityData data(module);
    data.TaskQuery.ParamByName("theUser").AsInteger(kUser);
    data.ActivityQuery.ParamByName("theUser").AsInteger(kUser);
    report("activity window's task list", runs([&] {
               data.TaskQuery.Close();
               data.TaskQuery.Open();
               data.TaskQuery.FetchAll();
           }),
           0.02);

    editDialog.userId = kUser;
    report("edit dialog opened and closed", runs([&] {
               editDialog.editId = 0;
               editDialog.FormShow();
               editDialog.RequiredQuery.FetchAll();
               editDialog.ButtonCancelClick();
               editDialog.FormClose();
           }),
           0.02);

    module.ProjectTable.Open();
    report("project delete guard", runs([&] {
               try {
                   module.ProjectTableBeforeDelete(module.ProjectTable);
               } catch (const Exception&) {
                   // the project has tasks: refused, as it should be
               }
           }),
           0.02);

    HoursReportOptions options;
    options.userId = kUser;
    // the month in the middle of the activities
    const Timestamp middle =
        timestampOfMilliseconds(millisecondsOf({2000, 1, 1, 0, 0, 0, 0}) + 3LL * activities / 2 * 3'600'000LL);
    const Timestamp from{middle.year, middle.month, 1, 0, 0, 0, 0};
    const Timestamp to{middle.month == 12 ? middle.year + 1 : middle.year, middle.month % 12 + 1, 1, 0, 0, 0, 0};
    options.monthName = "Monat";
    options.year = middle.year;
    std::printf("  (%zu activities in the month)\n", data.periodActivities(from, to).size());
    report("hours report of one month", runs([&] {
               std::ostringstream out;
               HoursReport(data.periodActivities(from, to), options).write(out, "Projekt 2", from, to);
           }),
           0.02);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const int appointments = argc > 1 ? std::atoi(argv[1]) : 25000;
    const int activities = argc > 2 ? std::atoi(argv[2]) : 10000;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    setPlannerDateFormats();
    BenchDatabases databases("orvyears");
    if (!databases.made()) return 1;
    databases.sqlite("FILE");
    if (databases.hasServer()) databases.postgres("SERVER", "orvyears");
    databases.open();
    try {
        for (const std::int64_t times : bench::sweepSizes(1)) {
            const int n = appointments * static_cast<int>(times), m = activities * static_cast<int>(times);
            const double sqlite = measure("SQLite", false, n, m);
            if (databases.hasServer()) {
                const double postgres = measure("PostgreSQL", true, n, m);
                std::printf("appointment list heap per row, PostgreSQL / SQLite: %.2f  (target <= 1.2: %s)\n",
                            postgres / sqlite, postgres / sqlite <= 1.2 ? "met" : "MISSED");
            }
        }
        growth.print(std::cout);
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
    }
    return 0;
}
