// What one planner's start costs the PostgreSQL server (run it under scripts/with-postgres.sh):
// a team of 50 users on one database, 500,000 appointments and about 200,000 activities; the
// user who starts has 2,500 appointments (every 25th a task) and 2,000 activities (the first
// and second arguments change these two), then 4 and 16 times as many. The cost is the CPU time
// of the server process that serves the planner's connection (read from /proc, so the server
// must run on this machine), for the login and for each of the user's windows as the main window
// opens them, each start on a connection of its own as a planner has it; the minimum and median
// of five starts, and at the end the growth of the medians over the sizes. Target: the whole
// start at most 100 ms. With ORV_STATEMENTS set it also prints the statements and rows of each
// window.
//
// Beside it, alternating in rounds, the activity window's reads (its task list and its activity
// list) with and without the index that finds the user's rows of a project (ORV_USER_PROJECT_IDX):
// without it the server went through every task of every user to find the user's activities.
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/AlternatingRounds.h"
#include "bench/BenchDatabases.h"
#include "planner/activities/ActivityData.h"
#include "planner/core/DateFormats.h"
#include "planner/core/PlannerDatabase.h"
#include "planner/mainwindow/PlannerForms.h"
#include "planner/recurring/RecurringExpansion.h"
#include "platform/app/Seam.h"
#include "platform/app/TApplication.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/users/login.h"
#include "platform/users/users.h"
#include "common/PlannerSchema.h"

namespace {

constexpr int kUser = 1;
constexpr int kUsers = 50;
constexpr int kOtherAppointments = 10000;  // of each other user
constexpr int kOtherActivities = 4000;
constexpr int kProjects = 40;
constexpr int kTaskEvery = 25;  // every 25th appointment is a task

void run(const std::string& sql) {
    TQuery q;
    q.DatabaseName(plannerDatabaseName);
    q.SQL().Add(sql);
    q.ExecSQL();
}

// The appointments of users [firstUser, lastUser], n each, one every 6 hours back from 2025 on,
// every 25th a task of a project; ids follow on from firstId.
void appointments(int firstUser, int lastUser, int n, long long firstId) {
    const std::string count = std::to_string(n);
    run("insert into orvella (id, userid, startdate, enddate, title, description, project, esteffort, effortunit) "
        "select " +
        std::to_string(firstId) + " + (u - " + std::to_string(firstUser) + ") * " + count +
        " + i, u, timestamp '2025-01-01' - i * interval '6 hours', timestamp '2025-01-01' - i * interval '6 hours' + "
        "interval '1 hour', 'Termin ' || i, 'Unterlagen zu Vorgang ' || i, case when i % " +
        std::to_string(kTaskEvery) + " = 0 then 1 + i % " + std::to_string(kProjects) + " end, case when i % " +
        std::to_string(kTaskEvery) + " = 0 then 8 end, 'h' from generate_series(" + std::to_string(firstUser) + ", " +
        std::to_string(lastUser) + ") u, generate_series(1, " + count + ") i");
}

// n activities of each of users [firstUser, lastUser] on their tasks, one every 3 hours back
// from 2025 on; ids follow on from firstId.
void activities(int firstUser, int lastUser, int n, int userAppointments, long long firstId, long long firstTaskId) {
    const std::string count = std::to_string(n), tasks = std::to_string(userAppointments / kTaskEvery);
    run("insert into activities (id, task, starttime, endtime) select " + std::to_string(firstId) + " + (u - " +
        std::to_string(firstUser) + ") * " + count + " + i, " + std::to_string(firstTaskId) + " + (u - " +
        std::to_string(firstUser) + ") * " + std::to_string(userAppointments) + " + " + std::to_string(kTaskEvery) +
        " * (1 + i % " + tasks +
        "), timestamp '2025-01-01' - i * interval '3 hours', timestamp '2025-01-01' - i * interval '3 hours' + "
        "interval '2 hours' from generate_series(" +
        std::to_string(firstUser) + ", " + std::to_string(lastUser) + ") u, generate_series(1, " + count + ") i");
}

void fill(int userAppointments, int userActivities) {
    for (const char* table :
         {"activities", "orvella", "recurring", "project", "u_member", "u_rights", "acls", "user_tab"})
        run(std::string("delete from ") + table);
    for (int u = 1; u <= kUsers; ++u)
        run("insert into user_tab (id, type, username, permissions) values (" + std::to_string(u) + ", 0, 'user" +
            std::to_string(u) + "', -1)");
    for (int p = 1; p <= kProjects; ++p)
        run("insert into project (id, name) values (" + std::to_string(p) + ", 'Projekt " + std::to_string(p) + "')");
    appointments(kUser, kUser, userAppointments, 0);
    appointments(2, kUsers, kOtherAppointments, userAppointments);
    activities(kUser, kUser, userActivities, userAppointments, 0, 0);
    activities(2, kUsers, kOtherActivities, kOtherAppointments, userActivities, userAppointments);
    // Two rules of the user, expanded up to yesterday: the start adds today's rows.
    run("insert into recurring (id, userid, title, wiederholung, zaehler, wochentag, monatstag, monat, "
        "uhrzeitanfang, dauertage, dauerstunden) values (1, 1, 'Standup', 0, 0, 0, 0, 0, "
        "'1899-12-30 09:00:00', 0, '1899-12-30 00:15:00'), (2, 1, 'Jour fixe', 1, 0, 3, 0, 0, "
        "'1899-12-30 10:00:00', 0, '1899-12-30 01:00:00')");
    const Timestamp now = seam().now();
    vok::Date yesterday(now.day, now.month, now.year);
    yesterday.addDays(-1);
    expandRecurringRules(plannerDatabaseName, kUser, yesterday);
    run("analyze");
}

// The CPU time the server process of the planner's connection has used so far, in ms.
class ServerClock {
public:
    ServerClock() {
        TQuery q;
        q.DatabaseName(plannerDatabaseName);
        q.SQL().Add("select pg_backend_pid()");
        q.Open();
        path_ = "/proc/" + std::to_string(q.Fields(0).AsInteger()) + "/schedstat";
    }
    double ms() const {
        std::ifstream in(path_);
        double ns = 0;
        in >> ns;
        return ns / 1e6;
    }
    bool readable() const { return std::ifstream(path_).good(); }
    double of(const std::function<void()>& work) const {
        const double before = ms();
        work();
        return ms() - before;
    }

private:
    std::string path_;
};

bench::GrowthTable growth;

// The minimum and median of the runs; the median against the target, when there is one.
void report(const char* what, const std::vector<double>& ms, double target = 0) {
    const double median = bench::median(ms);
    std::printf("  %-44s min %8.1f ms  median %8.1f ms", what, bench::minimum(ms), median);
    if (target > 0) std::printf("  (target <= %.0f ms: %s)", target, median <= target ? "met" : "MISSED");
    std::printf("\n");
    growth.add(what, median);
}

// The activity window's two reads, as it reads them, with the index on the user's rows by
// project and, in a transaction that drops it for the moment, without: the server's CPU time
// of each in alternating rounds, their minimum and median and those of the ratios.
void activityReadsWithAndWithoutTheIndex() {
    PlannerForms forms;
    forms.MainForm->database.open("SERVER", std::nullopt);
    TDatabase& db = forms.MainForm->database.theDatabase;
    const ServerClock server;
    ActivityData data(*forms.theDataModule);
    auto reads = [&] {
        return server.of([&] {
            for (TQuery* q : {&data.TaskQuery, &data.ActivityQuery}) {
                q->Close();
                q->ParamByName("theUser").AsInteger(kUser);
                q->Open();
                q->FetchAll();
            }
        });
    };
    constexpr int rounds = 7;
    bench::Rounds withAndWithout;
    bench::alternate(
        rounds, [&](int) { withAndWithout.ours.push_back(reads()); },
        [&](int) {
            db.StartTransaction();
            run("drop index orv_user_project_idx");
            withAndWithout.peer.push_back(reads());
            db.Rollback();
        });
    std::printf("the activity window's task and activity lists (%d activities listed), %d rounds:\n",
                data.ActivityQuery.BufferCount(), rounds);
    bench::printSummary(std::cout, "  server CPU ms", withAndWithout, "with the index on the user's rows by project",
                        "without");
    growth.add("activity lists with the index", bench::median(withAndWithout.ours));
}

// The start as the planner makes it: login, then the user's windows, each as the main window
// opens them; the server's CPU time of each step (login first, then the windows in order).
std::vector<double> start() {
    PlannerForms forms;
    forms.MainForm->database.open("SERVER", std::nullopt);
    const ServerClock server;
    if (!server.readable()) throw std::runtime_error("the server's processes cannot be read: is it on this machine?");
    std::vector<double> costs{server.of([] { vok::vcl::autoLogin(plannerDatabaseName, vok::STRING("user1")); })};
    vok::vcl::UserOrGroup user;
    user.id = kUser;
    user.userName = "user1";
    TDatabase& db = forms.MainForm->database.theDatabase;
    for (UserWindowKind kind : {wkAppointments, wkCalendar, wkRecurring, wkActivities}) {
        const auto statements = db.StatementCount(), rows = db.RowsRead();
        costs.push_back(server.of([&] {
            forms.MainForm->children.add(forms.MainForm->userWindowMakers.at(kind)(user, -1));
            QApplication::processEvents();
        }));
        if (std::getenv("ORV_STATEMENTS"))
            std::printf("    %d: %llu statements, %llu rows\n", kind,
                        static_cast<unsigned long long>(db.StatementCount() - statements),
                        static_cast<unsigned long long>(db.RowsRead() - rows));
    }
    forms.MainForm->children.closeAll();
    return costs;
}

// The median of each step over a few starts, after one that warms the server's caches.
void starts() {
    constexpr int runs = 5;
    start();
    std::vector<std::vector<double>> costs;
    for (int i = 0; i < runs; ++i) costs.push_back(start());
    std::printf("the start, server CPU per step, %d starts:\n", runs);
    const char* names[] = {"login", "appointment list", "calendar", "recurring rules (expanded)", "activity window"};
    for (std::size_t step = 0; step < std::size(names); ++step) {
        std::vector<double> of;
        for (const auto& run : costs) of.push_back(run[step]);
        report(names[step], of);
    }
    std::vector<double> totals;
    for (const auto& run : costs) totals.push_back(std::accumulate(run.begin(), run.end(), 0.0));
    report("the whole start", totals, 100);
}

}  // namespace

int main(int argc, char** argv) {
    const int userAppointments = argc > 1 ? std::atoi(argv[1]) : 2500;
    const int userActivities = argc > 2 ? std::atoi(argv[2]) : 2000;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    TApplication application;
    setPlannerDateFormats();
    BenchDatabases databases("orvstart");
    if (!databases.made()) return 1;
    if (!databases.hasServer()) return 0;
    databases.postgres("SERVER", "orvstart");
    databases.open();
    try {
        for (const std::int64_t times : bench::sweepSizes(1)) {
            const int appointments = userAppointments * static_cast<int>(times);
            const int activities = userActivities * static_cast<int>(times);
            std::printf("PostgreSQL: %d users; the user has %d appointments, %d activities\n", kUsers, appointments,
                        activities);
            {
                TDatabase db;
                db.DatabaseName(plannerDatabaseName);
                db.AliasName("SERVER");
                db.LoginPrompt(false);
                vok::vcl::preparePlannerDatabase(db);
                fill(appointments, activities);
            }
            starts();
            activityReadsWithAndWithoutTheIndex();
        }
        growth.print(std::cout);
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
    }
    return 0;
}
