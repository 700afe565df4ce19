// "Übertragen" of the hours report for 500, 2,000 and 8,000 activities of one month on
// PostgreSQL at 2 ms network latency (1 ms each way, by a relay in front of the server of
// scripts/with-postgres.sh), with the planner's own report. The report alone and the report with
// the transfer run in 3 alternating rounds (the transfer's marks undone before each); the
// transfer itself is the time from the report's last written byte to the end of the run, as the
// report transfers after writing. Prints the minimum and median of the report alone and of the
// transfer and of their ratio, the transfer's statements, the growth over the sizes, and the
// target of 0.5 s for the transfer at 2,000 activities.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>

#include "bench/AlternatingRounds.h"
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

constexpr int kBaseActivities = 500;
constexpr int kTargetActivities = 2000;
constexpr int kTasks = 40;

void run(const std::string& sql) {
    TQuery q;
    q.DatabaseName(plannerDatabaseName);
    q.SQL().Add(sql);
    q.ExecSQL();
}

// User 1 with two projects of 20 tasks each, and the activities spread over the days of July
// 2001, from 6 o'clock on.
void fill(int activities) {
    for (const char* table : {"activities", "orvella", "project", "user_tab"}) run(std::string("delete from ") + table);
    const int perDay = (activities + 30) / 31;
    const std::string apart = std::to_string(14 * 3600 / perDay), lasting = std::to_string(14 * 3600 / perDay * 2 / 3);
    run("insert into user_tab (id, type, username, permissions) values (1, 0, 'maria', -1)");
    run("insert into project (id, name) values (1, 'Kunde A'), (2, 'Kunde B')");
    run("insert into orvella (id, userid, startdate, enddate, title, project, esteffort, acteffort, effortunit, "
        "recurringid) select i, 1, timestamp '2001-07-01', timestamp '2001-07-31', 'Aufgabe ' || i, 1 + i % 2, "
        "400, 0, 'h', 0 from generate_series(1, " +
        std::to_string(kTasks) + ") i");
    run("insert into activities (id, task, starttime, endtime) select i, 1 + i % " + std::to_string(kTasks) +
        ", timestamp '2001-07-01 06:00' + (i % 31) * interval '1 day' + (i / 31) * interval '" + apart +
        " seconds', timestamp '2001-07-01 06:00' + (i % 31) * interval '1 day' + (i / 31) * interval '" + apart +
        " seconds' + interval '" + lasting + " seconds' from generate_series(1, " + std::to_string(activities) + ") i");
    run("analyze");
}

// Keeps what is written and notes when it was last written to.
class TimedText : public std::streambuf {
public:
    std::chrono::steady_clock::time_point lastWrite() const { return lastWrite_; }

protected:
    int_type overflow(int_type c) override {
        lastWrite_ = std::chrono::steady_clock::now();
        if (!traits_type::eq_int_type(c, traits_type::eof())) text_ += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        lastWrite_ = std::chrono::steady_clock::now();
        text_.append(s, static_cast<std::size_t>(n));
        return n;
    }

private:
    std::string text_;
    std::chrono::steady_clock::time_point lastWrite_{};
};

struct ReportTimes {
    double whole;     // seconds of the report with whatever it transferred
    double transfer;  // seconds after its last written byte
};

// The whole report for every project of July, as the window writes it.
ReportTimes report(TtheDataModule& module, bool transfer) {
    const auto start = std::chrono::steady_clock::now();
    ActivityData data(module);
    data.ActivityQuery.ParamByName("theUser").AsInteger(1);
    data.ActivityQuery.Open();
    HoursReportOptions options;
    options.userId = 1;
    options.transfer = transfer;
    options.monthName = "Juli";
    options.year = 2001;
    TimedText text;
    std::ostream out(&text);
    const Timestamp from{2001, 7, 1, 0, 0, 0, 0}, to{2001, 8, 1, 0, 0, 0, 0};
    HoursReport(data.periodActivities(from, to), options).write(out, "Alle", from, to);
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(end - start).count(),
            std::chrono::duration<double>(end - text.lastWrite()).count()};
}

// The transfer itself beside the report alone at one size, seconds.
bench::Rounds measure(TDatabase& db, int activities) {
    fill(activities);
    TtheDataModule module;
    bench::Rounds rounds;
    unsigned long long statements = 0;
    bench::alternate(
        3,
        [&](int) {
            run("update activities set transfered = null");
            run("update orvella set acteffort = 0");
            const auto before = db.StatementCount();
            rounds.ours.push_back(report(module, true).transfer);
            statements = static_cast<unsigned long long>(db.StatementCount() - before);
        },
        [&](int) { rounds.peer.push_back(report(module, false).whole); });
    std::printf(
        "%d activities: %llu statements for the report with \xc3\x9c"
        "bertragen\n",
        activities, statements);
    if (activities == kTargetActivities)
        std::printf(
            "\xc3\x9c"
            "bertragen of %d activities, median %.3f s  (target <= 0.5 s: %s)\n",
            activities, bench::median(rounds.ours), bench::median(rounds.ours) <= 0.5 ? "met" : "MISSED");
    return rounds;
}

void measure() {
    TDatabase db;
    db.DatabaseName(plannerDatabaseName);
    db.AliasName("SERVER");
    db.LoginPrompt(false);
    vok::vcl::preparePlannerDatabase(db);
    bench::sweep(
        std::cout, "2 ms latency, seconds", kBaseActivities,
        [&](std::int64_t activities) { return measure(db, static_cast<int>(activities)); },
        "\xc3\x9c"
        "bertragen",
        "report alone");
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
