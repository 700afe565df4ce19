// The mobile-data service of the real planner, driven over loopback with curl on both
// backends: the task list by GET, uploads by POST into the user's open activity window, and
// the answers to wrong passwords and missing windows. The path parsing and the stored copy of
// an upload are tested on their own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <iostream>
#include <sstream>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <fstream>
#include <thread>

#include "planner/activities/Activityfrm.h"
#include "planner/mobile/MobileService.h"
#include "planner/mobile/OrvellarServer.h"
#include "planner/startup/StartupSequence.h"
#include "platform/app/GuiThread.h"
#include "platform/app/ScriptedSeam.h"
#include "tests/planner/PlannerFormsTest.h"
#include "tests/vok/TemporaryDirectory.h"

TEST(MobilePath, NameAndPasswordFromThePath) {
    struct Case {
        const char* url;
        const char* name;
        const char* password;
    } cases[] = {
        {"/anna/geheim", "anna", "geheim"},
        {"/anna/geheim/weiter/mehr", "anna", "geheim"},
        {"/ anna / geheim ", "anna", "geheim"},
        {"/anna", "anna", ""},
        {"/anna/", "anna", ""},
        {"/", "", ""},
        {"", "", ""},
        {"/a%20b/x%2Fy", "a b", "x/y"},  // split first, then decoded
        {"/K%c3%a4the/K%E4se%", "K\xc3\xa4the", "K\xe4se%"},
        {"/%zz/%4", "%zz", "%4"},  // no byte there: kept
        {"//geheim", "", "geheim"},
    };
    for (const auto& c : cases) {
        const MobileCredentials who = parseMobilePath(c.url);
        EXPECT_EQ(who.userName, c.name) << c.url;
        EXPECT_EQ(who.password, c.password) << c.url;
    }
}

TEST(MobileUpload, CopiesTakeTheNextFreeNumberAndCrLfLineEnds) {
    const TemporaryDirectory folder;
    const std::string& dir = folder.getRoot();
    std::filesystem::create_directory(dir + "/anna1.csv");  // a folder takes a number too
    EXPECT_EQ(storeUpload(dir, "anna", "a\nb\r\nc"), dir + "/anna0.csv");
    EXPECT_EQ(storeUpload(dir + "/", "anna", ""), dir + "/anna2.csv");
    EXPECT_EQ(readFile(dir + "/anna0.csv"), "a\r\nb\r\r\nc");
    EXPECT_EQ(readFile(dir + "/anna2.csv"), "");
    EXPECT_EQ(storeUpload(dir + "/missing", "anna", "x"), dir + "/missing/anna0.csv") << "named though not written";
}

class MobileServiceTest : public PlannerFormsTest {
protected:
    void SetUp() override {
        PlannerFormsTest::SetUp();
        if (IsSkipped()) return;
        temp_ = dir_ + "/temp";
        std::filesystem::create_directory(temp_);
        if (const char* t = std::getenv("TEMP")) savedTemp_ = t;
        ::setenv("TEMP", temp_.c_str(), 1);

        user(7, "anna", "geheim");
        user(8, "bert", "passwort");
        exec("insert into project (id, name) values (1, 'Umbau')");
        task(21, 7, "Fenster", "2024-03-20 00:00:00", 1);
        task(22, 7, "T\xc3\xbcren", "2024-03-10 00:00:00", 0);
        task(23, 8, "Dach", "2024-03-10 00:00:00", 1);
        ASSERT_TRUE(startMobileService(0));
        port_ = std::to_string(mobileServicePort());
    }
    void TearDown() override {
        if (!IsSkipped()) {
            stopMobileService();
            if (savedTemp_) ::setenv("TEMP", savedTemp_->c_str(), 1);
            else ::unsetenv("TEMP");
        }
        PlannerFormsTest::TearDown();
    }

    void user(int id, const char* name, const char* password) {
        auto q = query({"insert into user_tab (id, type, username, permissions, md5_passwd) values (:id, 0, :n, -1, :p)"});
        q->ParamByName("id").AsInteger(id);
        q->ParamByName("n").AsUtf8(name);
        q->ParamByName("p").AsString(vok::vcl::passwordDigest(password));
        q->ExecSQL();
    }
    void task(int id, int userId, const char* title, const char* end, int project) {
        auto q = query({"insert into orvella (id, userid, startdate, enddate, title, project, esteffort) "
                        "values (:id, :u, :s, :e, :t, :p, 8)"});
        q->ParamByName("id").AsInteger(id);
        q->ParamByName("u").AsInteger(userId);
        q->ParamByName("s").AsTimestamp(*parseTimestamp("2024-03-01"));
        q->ParamByName("e").AsTimestamp(*parseTimestamp(end));
        q->ParamByName("t").AsUtf8(title);
        if (project) q->ParamByName("p").AsInteger(project);
        else q->ParamByName("p").Clear();
        q->ExecSQL();
    }
    void openActivityWindow(int id, const char* name) {
        vok::vcl::UserOrGroup who;
        who.id = id;
        who.userName = name;
        main().children.add(makeActivityWindow(who, -1));
    }

    struct Answer {
        std::string status, head, body;
    };
    // Runs curl on the path while the GUI thread keeps serving the service's calls; until
    // `stop` (given) says the GUI thread has done its part. The client's time-out only keeps a
    // hung service from hanging the test: a busy machine may take long for a large upload.
    Answer curl(const std::string& path, const std::string& extra = "",
                const std::function<bool()>& stop = {}) {
        const std::string head = dir_ + "/head.txt", body = dir_ + "/body.txt";
        std::filesystem::remove(head);
        std::filesystem::remove(body);
        const std::string command = "curl -s --max-time 600 -H 'Expect:' -D " + head + " -o " + body +
                                    " -w '%{http_code}' " + extra + " 'http://127.0.0.1:" + port_ + path + "'";
        std::atomic<bool> done{false};
        std::string status;
        std::thread client([&] {
            if (FILE* p = ::popen(command.c_str(), "r")) {
                char buffer[64];
                while (std::fgets(buffer, sizeof buffer, p)) status += buffer;
                ::pclose(p);
            }
            done = true;
        });
        while (!done && !(stop && stop())) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        client.join();
        return {status, readFile(head), readFile(body)};
    }
    Answer post(const std::string& path, const std::string& upload, const std::function<bool()>& stop = {}) {
        const std::string file = dir_ + "/upload.csv";
        std::ofstream(file, std::ios::binary) << upload;
        return curl(path, "--data-binary @" + file + " -H 'Content-Type: text/plain'", stop);
    }
    std::vector<std::string> stored() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(temp_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    int activities() { return std::stoi(scalar("select count(*) from activities")); }

    std::string temp_, port_;
    std::optional<std::string> savedTemp_;
};
ORV_BOTH_BACKENDS(MobileServiceTest);

constexpr const char* annasTasks = "\"PROJECT\",\"TITLE\",\"ID\"\n\"\",\"T\xfcren\",\"22\"\n\"Umbau\",\"Fenster\",\"21\"\n";

TEST_P(MobileServiceTest, GetAnswersTheTaskListWithoutALength) {
    const Answer a = curl("/anna/geheim");
    EXPECT_EQ(a.status, "200");
    EXPECT_EQ(a.body, annasTasks);
    EXPECT_EQ(a.head.rfind("HTTP/1.1 200", 0), 0u) << a.head;
    EXPECT_NE(a.head.find("\r\nContent-Type: application/orvellar.tasks"), std::string::npos) << a.head;
    EXPECT_NE(a.head.find("\r\nConnection: close\r\n"), std::string::npos) << a.head;
    EXPECT_EQ(a.head.find("Content-Length"), std::string::npos) << a.head;
    EXPECT_EQ(a.head.substr(a.head.size() - 4), "\r\n\r\n") << "one empty line ends the head";
}

TEST_P(MobileServiceTest, GetByPath) {
    struct Case {
        const char* path;
        const char* status;
        const char* body;  // null: not checked
    } cases[] = {
        {"/anna/geheim/weiter", "200", annasTasks},
        {"/bert/passwort", "200", "\"PROJECT\",\"TITLE\",\"ID\"\n\"Umbau\",\"Dach\",\"23\"\n"},
        {"/anna/falsch", "401", nullptr},
        {"/anna", "401", nullptr},
        {"/niemand/geheim", "401", nullptr},
        {"/", "401", nullptr},
    };
    for (const auto& c : cases) {
        const Answer a = curl(c.path);
        EXPECT_EQ(a.status, c.status) << c.path;
        if (c.body) {
            EXPECT_EQ(a.body, c.body) << c.path;
        }
    }
    EXPECT_EQ(vok::vcl::currentUser.id, 0) << "a mobile login is not the planner's login";
}

constexpr const char* oneInterval = "\"ID\",\"START_TIME\"\n\"21\",\"04.03.2024 10:00:00\"\n\"\",\"04.03.2024 11:30:00\"\n";

TEST_P(MobileServiceTest, LogsInWhomTheDesktopLogsIn) {
    // Digests as the desktop stores them: of the Windows-1252 bytes of "Käse".
    user(9, "k\xc3\xa4the", "K\xe4se");
    user(10, "zero", "geheim");
    user(11, "nullrechte", "geheim");
    exec("update user_tab set permissions = 0 where id = 10");
    exec("update user_tab set permissions = null where id = 11");
    user(12, "gruppe", "geheim");
    exec("update user_tab set type = 1 where id = 12");
    struct Case {
        const char* path;
        const char* status;
    } cases[] = {
        {"/k%C3%A4the/K%C3%A4se", "200"},  // UTF-8, percent-encoded
        {"/k%E4the/K%E4se", "200"},        // Windows-1252, percent-encoded
        {"/k\xc3\xa4the/K\xc3\xa4se", "200"},    // UTF-8 as it stands
        {"/k%E4the/K%C3%A4sE", "401"},
        {"/zero/geheim", "401"},
        {"/nullrechte/geheim", "401"},
        {"/gruppe/geheim", "401"},
    };
    for (const auto& c : cases) EXPECT_EQ(curl(c.path).status, c.status) << c.path;
}

TEST_P(MobileServiceTest, FailedLoginsSlowTheirAddressDownAndAreCounted) {
    std::ostringstream log;
    std::streambuf* const saved = std::clog.rdbuf(log.rdbuf());
    struct Restore {
        std::streambuf* saved;
        ~Restore() { std::clog.rdbuf(saved); }
    } restore{saved};
    QElapsedTimer clock;
    // The time one attempt took, in whole seconds.
    auto seconds = [&](const std::string& path, const std::string& status, const std::string& from = "127.0.0.1") {
        clock.start();
        EXPECT_EQ(curl(path, "--interface " + from).status, status) << path << " from " << from;
        return clock.elapsed() / 1000;
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(seconds("/anna/falsch" + std::to_string(i), "401"), 0) << "three are free";
    EXPECT_EQ(seconds("/anna/falsch3", "401"), 1);
    EXPECT_EQ(seconds("/anna/falsch4", "401"), 2);
    EXPECT_EQ(seconds("/anna/geheim", "200", "127.0.0.2"), 0) << "another address is not slowed";
    openActivityWindow(7, "anna");
    clock.start();
    EXPECT_EQ(post("/anna/geheim", oneInterval).status, "200");
    EXPECT_EQ(clock.elapsed() / 1000, 3) << "also the right password waits, and its upload still counts";
    EXPECT_EQ(activities(), 1);
    EXPECT_EQ(seconds("/anna/falsch5", "401"), 0) << "a login forgets the failures";

    const std::string lines = log.str();
    EXPECT_NE(lines.find("127.0.0.1 abgelehnt (6 abgelehnte Anmeldungen)"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("falsch"), std::string::npos) << "no password in the log: " << lines;
}


TEST_P(MobileServiceTest, PostWithoutAnActivityWindowFindsNothing) {
    openActivityWindow(8, "bert");
    EXPECT_EQ(post("/anna/geheim", oneInterval).status, "404");
    EXPECT_EQ(post("/anna/falsch", oneInterval).status, "401");
    EXPECT_TRUE(stored().empty()) << "nothing stored";
    EXPECT_EQ(activities(), 0);
}

TEST_P(MobileServiceTest, PostImportsIntoTheUsersWindowAndKeepsACopy) {
    openActivityWindow(7, "anna");
    const Answer first = post("/anna/geheim", oneInterval);
    EXPECT_EQ(first.status, "200");
    EXPECT_EQ(first.body, "1 T\xe4tigkeiten erzeugt.\n0 T\xe4tigkeiten schon vorhanden.\n0 Fehler\n"
                          "\nDaten gespeichert in anna0.csv\n")
        << "the answer names the copy, not the server's folder";
    EXPECT_NE(first.head.find("Content-Length: "), std::string::npos) << first.head;
    EXPECT_EQ(readFile(temp_ + "/anna0.csv"),
              "\"ID\",\"START_TIME\"\r\n\"21\",\"04.03.2024 10:00:00\"\r\n\"\",\"04.03.2024 11:30:00\"\r\n");

    const Answer second = post("/anna/geheim", oneInterval);
    EXPECT_EQ(second.body, "0 T\xe4tigkeiten erzeugt.\n1 T\xe4tigkeiten schon vorhanden.\n0 Fehler\n"
                           "\nDaten gespeichert in anna1.csv\n");
    EXPECT_EQ(stored(), (std::vector<std::string>{"anna0.csv", "anna1.csv"}));
    EXPECT_EQ(activities(), 1);
}

TEST_P(MobileServiceTest, PostBooksOnlyOnTheUsersOwnTasks) {
    openActivityWindow(7, "anna");
    // 23 is bert's task, 999 nobody's: refused and counted; 22 (no project) and 21 are anna's.
    const Answer a = post("/anna/geheim", "\"ID\",\"START_TIME\"\n\"23\",\"04.03.2024 08:00:00\"\n"
                                          "\"999\",\"04.03.2024 09:00:00\"\n\"22\",\"04.03.2024 10:00:00\"\n"
                                          "\"21\",\"04.03.2024 11:00:00\"\n\"\",\"04.03.2024 12:00:00\"\n");
    EXPECT_EQ(a.status, "200");
    EXPECT_EQ(a.body.substr(0, a.body.find("\nDaten")),
              "2 T\xe4tigkeiten erzeugt.\n0 T\xe4tigkeiten schon vorhanden.\n2 Fehler\n"
              "2 T\xe4tigkeiten zu Aufgaben, die es f\xfcr den Benutzer nicht gibt, abgewiesen.\n");
    EXPECT_EQ(scalar("select count(*) from activities where task in (23, 999)"), "0");
    EXPECT_EQ(activities(), 2);
}

// One interval a minute for anna's task 21, from 1.1.2024 on.
std::string largeUpload(int records) {
    std::string upload = "\"ID\",\"START_TIME\"\n";
    for (int i = 0; i < records; ++i)
        upload += "\"21\",\"" + std::to_string(1 + i / 1440 % 28) + '.' + std::to_string(1 + i / 40320) + ".2024 " +
                  std::to_string(i / 60 % 24) + ':' + std::to_string(i % 60) + ":00\"\n";
    return upload + "\"\",\"1.12.2024 00:00:00\"\n";
}

TEST_P(MobileServiceTest, ALargeUploadLetsTheWindowPaintWhileItIsBooked) {
    openActivityWindow(7, "anna");
    const int records = 8000;
    const std::string upload = largeUpload(records);
    // Between two turns of the GUI thread's event loop the booking's rows so far are counted
    // (its own connection sees them): booked in one step, no turn would see a part of them.
    std::set<int> partly;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        if (const int booked = activities(); booked > 0 && booked < records) partly.insert(booked);
    });
    QElapsedTimer clock;
    clock.start();
    turn.start(0);
    const Answer a = post("/anna/geheim", upload);
    turn.stop();
    EXPECT_EQ(a.body.substr(0, a.body.find("\nDaten")),
              std::to_string(records) + " T\xe4tigkeiten erzeugt.\n0 T\xe4tigkeiten schon vorhanden.\n0 Fehler\n");
    EXPECT_EQ(activities(), records) << "answered when all is stored";
    std::cout << "upload of " << records << " records: " << clock.elapsed() << " ms, the loop turned at "
              << partly.size() << " stages of the booking\n";
    EXPECT_FALSE(partly.empty()) << "booked in pieces, the window painting between them";
}

TEST_P(MobileServiceTest, StoppingDuringAnUploadRollsItsBookingBackBeforeTheDatabaseGoes) {
    openActivityWindow(7, "anna");
    const std::string upload = largeUpload(30000);
    struct Case {
        const char* name;
        std::function<void()> stop;
    } cases[] = {
        // The GUI thread, waiting for the workers to end, takes no call meanwhile.
        {"service stopped", [] { stopMobileService(); }},
        // As the planner quits: the GUI thread takes no more calls, then the service stops.
        {"planner quits", [] {
             guithread::shutdown();
             stopMobileService();
             guithread::reopen();
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(startMobileService(0)) << c.name;
        port_ = std::to_string(mobileServicePort());
        bool stopped = false;
        QElapsedTimer stopping;
        qint64 took = 0;
        // Once the booking has begun (its rows are seen in its own transaction).
        const Answer a = post("/anna/geheim", upload, [&] {
            if (stopped || activities() == 0) return false;
            stopping.start();
            c.stop();
            took = stopping.elapsed();
            return stopped = true;
        });
        ASSERT_TRUE(stopped) << c.name << ": the upload was booked before the service stopped";
        EXPECT_NE(a.status, "200") << c.name << ": " << a.body;
        EXPECT_EQ(activities(), 0) << c.name << ": nothing of the upload stays";
        EXPECT_LT(took, OrvellarServer::guiStepTimeoutMs) << c.name << ": the workers' waits are released";
    }
    // The fixture now closes the database and the application: no booking may refer to them.
}

TEST_P(MobileServiceTest, QuittingIsNotHeldUpByAClientThatTrickles) {
    openActivityWindow(7, "anna");
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port_)));
    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string head = "POST /anna/geheim HTTP/1.1\r\nContent-Length: 12\r\n\r\nI";
    ASSERT_EQ(::send(client, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    std::atomic<bool> quit{false};
    std::thread trickle([&] {
        while (!quit && ::send(client, "D", 1, MSG_NOSIGNAL) == 1) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    // Long enough for the login on the GUI thread; the worker then waits for the body.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QElapsedTimer stopping;
    stopping.start();
    stopMobileService();  // what the planner does as it quits
    const qint64 took = stopping.elapsed();
    quit = true;
    trickle.join();
    ::close(client);
    EXPECT_LT(took, 1000);
    EXPECT_FALSE(mobileServiceRunning());
    EXPECT_EQ(activities(), 0);
}

TEST_P(MobileServiceTest, TheConfiguredServiceStartsOnlyWhenOnAndOnAPortInRange) {
    stopMobileService();
    const int port = std::stoi(port_);
    struct Case {
        bool on;
        int port;
    } off[] = {{false, port}, {true, 0}, {true, -5}, {true, port + 65536}};
    for (const auto& c : off) {
        startMobileServiceAsConfigured({0, c.on, c.port});
        EXPECT_FALSE(mobileServiceRunning()) << c.on << " " << c.port;
    }
    startMobileServiceAsConfigured({0, true, port});
    EXPECT_TRUE(mobileServiceRunning());
    EXPECT_EQ(curl("/anna/geheim").status, "200");
}
