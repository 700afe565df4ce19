// Uploads of the mobile recorder against a history of stored activities (default 400,000; the
// first argument), through the planner's own service, forms and connection, on SQLite and
// (under scripts/with-postgres.sh) PostgreSQL. A client on its own thread POSTs over loopback
// while the GUI thread runs its event loop with a 1 ms timer; the longest gap between two of its
// ticks is how long the window was blocked at a time. Prints per backend, against the goals:
// - a one-record upload (one closed interval), end to end (goal 50 ms), over several runs;
// - 50,000 records after the history (goal 0.5 s);
// - 50,000 records whose intervals lie among the history, half of them stored already (goal
//   0.5 s): the duplicate search meets many stored rows;
// - 440,000 records after the history (12 MB), end to end;
// - the longest gap between the GUI thread's ticks in each (goal 50 ms);
// - the longest time the planner's connection was busy with a write off the GUI thread (an
//   upload's write-out or commit), which a statement of the window itself would wait for.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchDatabases.h"
#include "planner/activities/Activityfrm.h"
#include "planner/core/ActivityTimes.h"
#include "planner/core/DateFormats.h"
#include "planner/core/PlannerDatabase.h"
#include "planner/mainwindow/PlannerForms.h"
#include "planner/mobile/MobileService.h"
#include "platform/app/TApplication.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "common/PlannerSchema.h"
#include "platform/users/users.h"

namespace {

constexpr int kUser = 1;
constexpr int kTasks = 800;
constexpr int kRecords = 50000;
constexpr int kLargeRecords = 440000;
// The history: one activity every 30 minutes from 1.1.2000 on, 20 minutes long.
constexpr long long kStep = 30 * 60 * 1000LL;
constexpr long long kLength = 20 * 60 * 1000LL;

using Clock = std::chrono::steady_clock;

const long long historyStart = millisecondsOf({2000, 1, 1, 0, 0, 0, 0});

std::string minutesAfter2000(bool postgres, const std::string& minutes) {
    if (postgres) return "timestamp '2000-01-01' + (" + minutes + ") * interval '1 minute'";
    return "strftime('%Y-%m-%d %H:%M:%S.000', '2000-01-01', '+' || (" + minutes + ") || ' minutes')";
}

// The user with his password, his tasks, and the history of activity i at 30 * i minutes on
// task 1 + i % kTasks; the tables made from the shipped schema.
void fill(const std::string& alias, bool postgres, int stored) {
    TDatabase setup;
    setup.DatabaseName("Setup");
    setup.AliasName(alias);
    setup.LoginPrompt(false);
    vok::vcl::preparePlannerDatabase(setup);
    const std::string digest = vok::vcl::passwordDigest("geheim").c_str();
    runSql("Setup", "insert into user_tab (id, type, username, permissions, md5_passwd) values (1, 0, 'maria', -1, '" +
                     digest + "')");
    runSql("Setup", "insert into project (id, name) values (1, 'Kunde')");
    const std::string cat = postgres ? "|| cast(i as text)" : "|| i";
    runSql("Setup",
        "insert into orvella (id, userid, startdate, enddate, title, project, esteffort, acteffort, effortunit) "
        "select i, 1, '2000-01-01 00:00:00.000', '2030-12-31 00:00:00.000', 'Aufgabe ' " +
            cat + ", 1, 100, 0, 'h' from " + numberSeries(postgres, kTasks));
    runSql("Setup", "insert into activities (id, task, starttime, endtime) select i, 1 + i % " + std::to_string(kTasks) +
                     ", " + minutesAfter2000(postgres, "30 * i") + ", " + minutesAfter2000(postgres, "30 * i + 20") +
                     " from " + numberSeries(postgres, stored));
    runSql("Setup", "analyze");
    setup.Close();
}

// "day.month.year hour:minute:second" of a moment.
std::string recorderTime(long long ms) {
    const Timestamp t = timestampOfMilliseconds(ms);
    return std::to_string(t.day) + '.' + std::to_string(t.month) + '.' + std::to_string(t.year) + ' ' +
           std::to_string(t.hour) + ':' + std::to_string(t.minute) + ':' + std::to_string(t.second);
}

std::string line(int task, long long ms) {
    return "\"" + (task ? std::to_string(task) : std::string()) + "\",\"-\",\"-\",\"" + recorderTime(ms) + "\"\n";
}

const char* header = "ID,PROJECT,TITLE,START_TIME\n";

// `records` start records one minute apart from `from` on, then a stop record. The user switches
// among 8 tasks at a time, and every 1,000 records to the next 8.
std::string newIntervals(long long from, int records) {
    std::string body = header;
    for (int i = 0; i < records; ++i) body += line(1 + (i / 1000 * 8 + i % 8) % kTasks, from + i * 60000LL);
    return body + line(0, from + records * 60000LL);
}

// Start and stop records of intervals among the history, every 16th stored activity: the even
// ones as stored (present), the odd ones a minute longer (new). Spans the whole history.
std::string amongTheHistory(int stored, int records) {
    std::string body = header;
    const int every = std::max(1, stored / (records / 2));
    for (int n = 0, i = every; n < records / 2 && i <= stored; ++n, i += every) {
        const long long start = historyStart + i * kStep;
        body += line(1 + i % kTasks, start);
        body += line(0, start + kLength + (n % 2 ? 60000 : 0));
    }
    return body;
}

struct Upload {
    double ms = 0;      // the client's connect to the end of the answer
    double gapMs = 0;   // the longest time between two ticks of the GUI thread meanwhile
    double busyMs = 0;  // the longest time the connection was busy off the GUI thread
    std::string status, answer;
};

// Sends the POST from a thread of its own while the GUI thread runs its event loop.
Upload post(std::uint16_t port, Connection& connection, const std::string& body) {
    Upload u;
    QEventLoop loop;
    std::thread client([&] {
        const auto started = Clock::now();
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        const std::string request =
            "POST /maria/geheim HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n"
            "Content-Type: text/plain\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        std::string answer;
        if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            for (std::size_t sent = 0; sent < request.size();) {
                const ssize_t n = ::send(s, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            char chunk[4096];
            for (ssize_t n; (n = ::recv(s, chunk, sizeof chunk, 0)) > 0;)
                answer.append(chunk, static_cast<std::size_t>(n));
        }
        ::close(s);
        u.ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        u.status = answer.substr(0, answer.find("\r\n"));
        u.answer = answer.substr(std::min(answer.size(), answer.find("\r\n\r\n") + 4));
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QElapsedTimer since;
    since.start();
    qint64 longest = 0;
    std::optional<Clock::time_point> busySince;
    const auto lookAtConnection = [&] {
        const bool busy = connection.busy().wait_for(std::chrono::seconds(0)) != std::future_status::ready;
        if (busy && !busySince) busySince = Clock::now();
        if (busy || !busySince) return;
        u.busyMs = std::max(u.busyMs, std::chrono::duration<double, std::milli>(Clock::now() - *busySince).count());
        busySince.reset();
    };
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, since.nsecsElapsed());
        since.restart();
        lookAtConnection();
    });
    tick.start();
    loop.exec();
    tick.stop();
    client.join();
    connection.busy().wait();
    lookAtConnection();
    u.gapMs = std::max(longest, since.nsecsElapsed()) / 1e6;
    return u;
}

bool fine(const Upload& u) {
    if (u.status.find(" 200 ") != std::string::npos) return true;
    std::printf("  upload failed: %s\n%s\n", u.status.c_str(), u.answer.c_str());
    return false;
}

void verdict(const char* what, double ms, double goal) {
    std::printf("  %-44s %9.1f ms  (goal <= %.0f ms: %s)\n", what, ms, goal, ms <= goal ? "met" : "MISSED");
}

// How long the window was blocked, and its own statements would have waited, at a time.
void blocked(const Upload& u) {
    verdict("  window blocked at most", u.gapMs, 50);
    std::printf("  %-44s %9.1f ms\n", "  connection busy off the window's thread", u.busyMs);
}

// The counts of the answer's report (Windows-1252), on one line.
std::string counts(const std::string& answer) {
    std::string text;
    for (char c : answer.substr(0, answer.find("\nDaten"))) {
        if (c == '\n')
            text += ' ';
        else if (c == '\xe4')
            text += "\xc3\xa4";
        else
            text += c;
    }
    return text;
}

void measure(const char* backend, const std::string& alias, bool postgres, int stored) {
    std::printf("%s: %d activities stored, %d tasks of the user\n", backend, stored, kTasks);
    std::fflush(stdout);
    fill(alias, postgres, stored);
    PlannerForms forms;
    forms.MainForm->database.open(alias, std::nullopt);
    vok::vcl::UserOrGroup maria;
    maria.id = kUser;
    maria.userName = "maria";
    const auto opening = Clock::now();
    forms.MainForm->children.add(makeActivityWindow(maria, -1));
    forms.MainForm->show();
    QApplication::processEvents();
    TActivityForm* window = forms.MainForm->children.find<TActivityForm>(kUser);
    std::printf("  (activity window opened in %.0f ms)\n",
                std::chrono::duration<double, std::milli>(Clock::now() - opening).count());
    if (!startMobileService(0)) {
        std::printf("  the service did not start\n");
        return;
    }
    const std::uint16_t port = mobileServicePort();
    Connection& connection = forms.MainForm->theDatabase().connection();

    // One closed interval each, after the history and each new.
    const long long after = historyStart + (stored + 10LL) * kStep;
    std::vector<double> single;
    double singleGap = 0, singleBusy = 0;
    constexpr int runs = 20;
    for (int i = 0; i < runs; ++i) {
        const Upload u = post(port, connection, std::string(header) + line(1 + i, after + i * 3'600'000LL) +
                                        line(0, after + i * 3'600'000LL + 1'800'000));
        if (!fine(u)) return;
        single.push_back(u.ms);
        singleGap = std::max(singleGap, u.gapMs);
        singleBusy = std::max(singleBusy, u.busyMs);
    }
    std::sort(single.begin(), single.end());
    std::printf("  one-record upload, %d runs: fastest %.1f ms, median %.1f ms, slowest %.1f ms\n", runs,
                single.front(), single[runs / 2], single.back());
    verdict("one-record upload, median", single[runs / 2], 50);
    verdict("  window blocked at most", singleGap, 50);
    std::printf("  %-44s %9.1f ms\n", "  connection busy off the window's thread", singleBusy);

    for (int i = 0; i < 3; ++i) {
        const Upload u = post(port, connection, newIntervals(after + (i + 1) * 400LL * 86'400'000LL, kRecords));
        if (!fine(u)) return;
        std::printf("  %d new records, run %d: %s\n", kRecords, i + 1, counts(u.answer).c_str());
        verdict("50,000 records after the history", u.ms, 500);
        blocked(u);
    }

    // A whole season recorded away from the planner: far larger than the others, still blocks
    // the window only for moments.
    const Upload large = post(port, connection, newIntervals(after + 5 * 400LL * 86'400'000LL, kLargeRecords));
    if (!fine(large)) return;
    std::printf("  %d new records: %s\n", kLargeRecords, counts(large.answer).c_str());
    std::printf("  %-44s %9.1f ms\n", "440,000 records after the history", large.ms);
    blocked(large);

    const Upload among = post(port, connection, amongTheHistory(stored, kRecords));
    if (!fine(among)) return;
    std::printf("  %d records among the history: %s\n", kRecords, counts(among.answer).c_str());
    verdict("50,000 records among the history", among.ms, 500);
    blocked(among);
    if (window) {
        window->ActivityQuery.FetchAll();
        std::printf("  (the window lists %d activities)\n", window->ActivityQuery.BufferCount());
    }
    stopMobileService();
}

}  // namespace

int main(int argc, char** argv) {
    const int stored = argc > 1 ? std::max(std::atoi(argv[1]), 100) : 400000;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    TApplication application;
    setPlannerDateFormats();
    BenchDatabases databases("orvmobile");
    if (!databases.made()) return 1;
    databases.sqlite("FILE");
    if (databases.hasServer()) databases.postgres("SERVER", "orvmobile");
    databases.open();
    try {
        measure("SQLite", "FILE", false, stored);
        if (databases.hasServer()) measure("PostgreSQL", "SERVER", true, stored);
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
    }
    return 0;
}
