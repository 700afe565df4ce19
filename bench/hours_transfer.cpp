// "Übertragen" of the hours report for 2,000 activities of one month on PostgreSQL at 2 ms
// network latency (1 ms each way, by a relay in front of the server of scripts/with-postgres.sh),
// with the planner's own report. Prints the report alone, the report with the transfer, the
// transfer's share and its statements, against the target of 0.5 s for the transfer.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "planner/activities/ActivityData.h"
#include "planner/activities/HoursReport.h"
#include "planner/core/Dataunit.h"
#include "planner/core/DateFormats.h"
#include "planner/core/PlannerDatabase.h"
#include "platform/db/Exception.h"
#include "platform/db/PgConnection.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSession.h"
#include "tests/platform/db/TcpRelay.h"
#include "common/PlannerSchema.h"

namespace {

constexpr int kActivities = 2000;
constexpr int kTasks = 40;

void run(const std::string& sql) {
    TQuery q;
    q.DatabaseName(plannerDatabaseName);
    q.SQL().Add(sql);
    q.ExecSQL();
}

// User 1 with two projects of 20 tasks each, and the activities spread over July 2001.
void fill() {
    run("insert into user_tab (id, type, username, permissions) values (1, 0, 'maria', -1)");
    run("insert into project (id, name) values (1, 'Kunde A'), (2, 'Kunde B')");
    run("insert into orvella (id, userid, startdate, enddate, title, project, esteffort, acteffort, effortunit, "
        "recurringid) select i, 1, timestamp '2001-07-01', timestamp '2001-07-31', 'Aufgabe ' || i, 1 + i % 2, "
        "400, 0, 'h', 0 from generate_series(1, " +
        std::to_string(kTasks) + ") i");
    run("insert into activities (id, task, starttime, endtime) select i, 1 + i % " + std::to_string(kTasks) +
        ", timestamp '2001-07-01 06:00' + (i / 70) * interval '1 day' + (i % 70) * interval '12 minutes', "
        "timestamp '2001-07-01 06:10' + (i / 70) * interval '1 day' + (i % 70) * interval '12 minutes' "
        "from generate_series(1, " +
        std::to_string(kActivities) + ") i");
    run("analyze");
}

// The whole report for every project of July, as the window writes it; seconds taken.
double report(TtheDataModule& module, bool transfer) {
    const auto start = std::chrono::steady_clock::now();
    ActivityData data(module);
    data.ActivityQuery.ParamByName("theUser").AsInteger(1);
    data.ActivityQuery.Open();
    HoursReportOptions options;
    options.userId = 1;
    options.transfer = transfer;
    options.monthName = "Juli";
    options.year = 2001;
    std::ostringstream out;
    const Timestamp from{2001, 7, 1, 0, 0, 0, 0}, to{2001, 8, 1, 0, 0, 0, 0};
    HoursReport(data.periodActivities(from, to), options).write(out, "Alle", from, to);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void measure() {
    TDatabase db;
    db.DatabaseName(plannerDatabaseName);
    db.AliasName("SERVER");
    db.LoginPrompt(false);
    vok::vcl::preparePlannerDatabase(db);
    fill();
    TtheDataModule module;
    const double alone = report(module, false);
    const auto before = db.StatementCount();
    const double withTransfer = report(module, true);
    const auto statements = static_cast<unsigned long long>(db.StatementCount() - before);
    const double transfer = withTransfer - alone;
    std::printf(
        "%d activities, 2 ms latency: report %.3f s, report with \xc3\x9c"
        "bertragen %.3f s (%llu statements)\n",
        kActivities, alone, withTransfer, statements);
    std::printf(
        "\xc3\x9c"
        "bertragen itself %.3f s  (target <= 0.5 s: %s)\n",
        transfer, transfer <= 0.5 ? "met" : "MISSED");
}

}  // namespace

int main() {
    const std::optional<std::string> socket = serverUnixSocket();
    if (!socket) {
        std::printf("no PostgreSQL server on a Unix socket (run under scripts/with-postgres.sh)\n");
        return 1;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvhours.XXXXXX";
    if (!::mkdtemp(dir.data())) return 1;
    setPlannerDateFormats();
    auto server = std::make_unique<PgConnection>(std::vector<std::pair<std::string, std::string>>{});
    server->prepare("drop database if exists orvhours")->execute({});
    server->prepare("create database orvhours")->execute({});
    {
        TcpRelay relay(*socket, std::chrono::milliseconds(1));
        std::ofstream(dir + "/aliases.ini")
            << "[SERVER]\ndriver=postgresql\ndbname=orvhours\nhost=127.0.0.1\nport=" << relay.port()
            << "\nsslmode=disable\n";
        ::setenv("VOK_ALIASES", (dir + "/aliases.ini").c_str(), 1);
        Session().Open();
        try {
            measure();
        } catch (const Exception& e) {
            std::printf("failed: %s\n", e.what());
        }
        Session().Close();
    }
    server->prepare("drop database orvhours")->execute({});
    std::filesystem::remove_all(dir);
    return 0;
}
