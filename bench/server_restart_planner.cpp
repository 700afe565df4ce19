// One planner of bench/server_restart.sh: "--setup N DIR" makes the planner's tables on the
// team database of $VOK_ALIASES (alias ORVELLA) with users 1..N, each with a command due at
// every full minute of the next quarter of an hour (it touches DIR/ran-<user>-<HHMM>);
// "--planner K DIR" shows the appointment list of user K offscreen on that database, as the
// planner does, and writes the connection's reconnect attempts to DIR/attempts-K every second.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "planner/appointments/Alarmdlg.h"
#include "planner/appointments/Editdatedlg.h"
#include "planner/appointments/Orvellafrm.h"
#include "planner/core/DateFormats.h"
#include "planner/core/PlannerDatabase.h"
#include "platform/app/TApplication.h"
#include "platform/db/PgConnection.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSession.h"
#include "common/PlannerSchema.h"

namespace {

void run(const std::string& sql) {
    TQuery q;
    q.DatabaseName(plannerDatabaseName);
    q.SQL().Add(sql);
    q.ExecSQL();
}

// The local time that many minutes after the current full minute: "2024-03-04 12:05:00.000" and "1205".
std::pair<std::string, std::string> minuteAhead(int minutes) {
    std::time_t t = std::time(nullptr);
    t = t - t % 60 + 60L * minutes;
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32], name[8];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:00.000", &local);
    std::strftime(name, sizeof name, "%H%M", &local);
    return {stamp, name};
}

int setup(int planners, const std::string& dir) {
    TDatabase db;
    db.DatabaseName(plannerDatabaseName);
    db.AliasName("ORVELLA");
    db.LoginPrompt(false);
    vok::vcl::createPlannerTables(db);
    db.StartTransaction();
    int id = 0;
    for (int user = 1; user <= planners; ++user) {
        run("insert into user_tab (id, type, username, permissions) values (" + std::to_string(user) + ", 0, 'p" +
            std::to_string(user) + "', -1)");
        for (int minute = 1; minute <= 15; ++minute) {
            const auto [stamp, name] = minuteAhead(minute);
            run("insert into orvella (id, userid, startdate, enddate, title, command) values (" +
                std::to_string(++id) + ", " + std::to_string(user) + ", '" + stamp + "', '" + stamp +
                "', 'Befehl', 'touch " + dir + "/ran-" + std::to_string(user) + "-" + name + "')");
        }
    }
    db.Commit();
    return 0;
}

int planner(int argc, char** argv, int user, const std::string& dir) {
    QApplication app(argc, argv);
    TApplication application;
    setPlannerDateFormats();
    TDatabase db;
    db.DatabaseName(plannerDatabaseName);
    db.AliasName("ORVELLA");
    db.LoginPrompt(false);
    db.Open();
    TEditDateDialog editDialog;
    TAlarmDialog alarmDialog;
    TOrvellaForm list(editDialog, alarmDialog);
    list.setUser(user, ("p" + std::to_string(user)).c_str(), -1);
    list.show();
    auto& pg = dynamic_cast<PgConnection&>(db.connection());
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        std::ofstream(dir + "/attempts-" + std::to_string(user)) << pg.reconnectAttempts() << '\n';
    });
    report.start(1000);
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--setup") return setup(std::atoi(argv[2]), argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--planner") return planner(argc, argv, std::atoi(argv[2]), argv[3]);
    std::fprintf(stderr, "usage: %s --setup N DIR | --planner K DIR\n", argv[0]);
    return 2;
}
