// The mobile-data service of the real planner, driven over loopback with curl on both
// backends: the task list by GET, uploads by POST into the user's open activity window, and
// the answers to wrong passwords and missing windows. The path parsing and the stored copy of
// an upload are tested on their own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QElapsedTimer>
#include <QTimer>
#include <iostream>
#include <sstream>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <chrono>
#include <ctime>
#include <fstream>
#include <thread>

#include "planner/activities/Activityfrm.h"
#include "planner/activities/Exportactivitiesdlg.h"
#include "planner/core/Dataunit.h"
#include "planner/core/PlannerDatabase.h"
#include "planner/mobile/MobileService.h"
#include "planner/mobile/OrvellarServer.h"
#include "planner/mobile/UploadCopies.h"
#include "planner/startup/StartupSequence.h"
#include "platform/app/GuiThread.h"
#include "platform/app/MdiChildren.h"
#include "platform/app/ProgressWindow.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "platform/app/TApplication.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSession.h"
#include "tests/platform/db/DbTestEnvironment.h"
#include "platform/users/users.h"
#include "tests/platform/db/shownRecords.h"
#include "tests/vok/TemporaryDirectory.h"

TEST(MobilePath, NameAndPasswordFromThePath) {
    struct Case {
        const char* url;
        std::string name;
        std::string password;
        bool complete;  // a login attempt: a name, a password, and no control character in either
    } cases[] = {
        {"/anna/geheim", "anna", "geheim", true},
        {"/anna/geheim/weiter/mehr", "anna", "geheim", true},
        {"/ anna / geheim ", "anna", "geheim", true},
        {"/anna", "anna", "", false},
        {"/anna/", "anna", "", true},
        {"/", "", "", false},
        {"", "", "", false},
        {"/a%20b/x%2Fy", "a b", "x/y", true},  // split first, then decoded
        {"/K%c3%a4the/K%E4se%", "K\xc3\xa4the", "K\xe4se%", true},
        {"/%zz/%4", "%zz", "%4", true},  // no byte there: kept
        {"//geheim", "", "geheim", false},
        {"/root%00x/geheim", std::string("root\0x", 6), "geheim", false},
        {"/root/geheim%00junk", "root", std::string("geheim\0junk", 11), false},
        {"/anna%09/geheim", "anna\t", "geheim", false},  // trimmed before it is decoded
        {"/anna/geh%0Aeim", "anna", "geh\neim", false},
        {"/anna/geheim%7F", "anna", "geheim\x7f", false},
        {"/anna/geheim%C2%85", "anna", "geheim\xc2\x85", false},  // U+0085 in UTF-8
        {"/anna/%C2%80%E4", "anna", "\xc2\x80\xe4", true},        // Windows-1252: no control
    };
    for (const auto& c : cases) {
        const MobileCredentials who = parseMobilePath(c.url);
        EXPECT_EQ(who.userName, c.name) << c.url;
        EXPECT_EQ(who.password, c.password) << c.url;
        EXPECT_EQ(who.complete, c.complete) << c.url;
    }
}

TEST(MobileUpload, CopiesAreNamedByUserTimeAndCounterWithCrLfLineEnds) {
    const TemporaryDirectory folder;
    const std::string& dir = folder.getRoot();
    // 4 March 2024 10:30:00.123 local time.
    std::tm local{};
    local.tm_year = 124, local.tm_mon = 2, local.tm_mday = 4, local.tm_hour = 10, local.tm_min = 30;
    local.tm_isdst = -1;
    const auto at = std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(123);
    const std::string first = storeUpload(dir, 7, "a\nb\r\nc", at);
    const std::string second = storeUpload(dir + "/", 7, "", at);
    const std::string stem = dir + "/Mobil-7-20240304-103000-123-";
    ASSERT_EQ(first.rfind(stem, 0), 0u) << first;
    ASSERT_EQ(second.rfind(stem, 0), 0u) << second;
    EXPECT_NE(first, second) << "two in one millisecond differ by their counter";
    EXPECT_EQ(readFile(first), "a\r\nb\r\r\nc");
    EXPECT_EQ(readFile(second), "");
    const std::string missing = storeUpload(dir + "/missing", 7, "x", at);
    EXPECT_EQ(missing.rfind(dir + "/missing/Mobil-7-20240304-103000-123-", 0), 0u) << "named though not written";
}

// Each user keeps his newest copies of the last days; the oldest go first, and nobody else's.
TEST(MobileUpload, EachUserKeepsOnlyHisNewestCopies) {
    namespace fs = std::filesystem;
    const TemporaryDirectory folder;
    const std::string& dir = folder.getRoot();
    const auto now = fs::file_time_type::clock::now();
    const auto make = [&](const std::string& name, std::chrono::hours age) {
        std::ofstream(dir + "/" + name) << "x";
        fs::last_write_time(dir + "/" + name, now - age);
    };
    // 101 copies of user 7, one of them 31 days old, and an older one named as before; others'.
    for (int i = 0; i < 100; ++i) make("Mobil-7-old" + std::to_string(i) + ".csv", std::chrono::hours(200 - i));
    make("Mobil-7-31days.csv", std::chrono::hours(24 * 31));
    make("Mobil-7-0.csv", std::chrono::hours(300));
    make("Mobil-70-a.csv", std::chrono::hours(24 * 40));
    make("Mobil-8-a.csv", std::chrono::hours(24 * 40));
    make("Mobil-7-notes.txt", std::chrono::hours(24 * 40));
    fs::create_directory(dir + "/Mobil-7-folder.csv");

    const std::string kept = storeUpload(dir, 7, "neu");
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
    std::set<std::string> expected{fs::path(kept).filename().string(), "Mobil-70-a.csv", "Mobil-8-a.csv",
                                   "Mobil-7-notes.txt", "Mobil-7-folder.csv"};
    for (int i = 1; i < 100; ++i) expected.insert("Mobil-7-old" + std::to_string(i) + ".csv");
    EXPECT_EQ(left, expected) << "the newest 100 of user 7, none older than 30 days";
}

// What the service writes to std::clog while it lives.
class CapturedLog {
public:
    CapturedLog() : saved_(std::clog.rdbuf(text_.rdbuf())) {}
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    ~CapturedLog() { std::clog.rdbuf(saved_); }
    std::string str() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* saved_;
};

// The service in a planner of its own: the planner's connection and data module, and the
// activity windows it finds open in an MDI area of the test's.
class MobileServiceTest : public DbTest, private MobileServiceWindows {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        usePlannersConnection();
        planner_ = std::make_unique<Planner>();
        registerMobileServiceWindows(this);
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
            if (savedTemp_)
                ::setenv("TEMP", savedTemp_->c_str(), 1);
            else
                ::unsetenv("TEMP");
            registerMobileServiceWindows(nullptr);
        }
        planner_.reset();
        DbTest::TearDown();
    }

    void user(int id, const char* name, const char* password) {
        auto q =
            query({"insert into user_tab (id, type, username, permissions, md5_passwd) values (:id, 0, :n, -1, :p)"});
        q->ParamByName("id").AsInteger(id);
        q->ParamByName("n").AsUtf8(name);
        q->ParamByName("p").AsString(vok::vcl::passwordDigest(password));
        q->ExecSQL();
    }
    void task(int id, int userId, const char* title, const char* end, int project) {
        auto q =
            query({"insert into orvella (id, userid, startdate, enddate, title, project, esteffort) "
                   "values (:id, :u, :s, :e, :t, :p, 8)"});
        q->ParamByName("id").AsInteger(id);
        q->ParamByName("u").AsInteger(userId);
        q->ParamByName("s").AsTimestamp(*parseTimestamp("2024-03-01"));
        q->ParamByName("e").AsTimestamp(*parseTimestamp(end));
        q->ParamByName("t").AsUtf8(title);
        if (project)
            q->ParamByName("p").AsInteger(project);
        else
            q->ParamByName("p").Clear();
        q->ExecSQL();
    }
    void openActivityWindow(int id, const char* name) {
        vok::vcl::UserOrGroup who;
        who.id = id;
        who.userName = name;
        auto* window = new TActivityForm(planner_->dataModule, autoActivity_, planner_->exportDialog);
        window->setUser(who.id, who.userName, -1);
        planner_->children.add(window);
    }
    TActivityForm* activityWindowOf(int userId) override { return planner_->children.find<TActivityForm>(userId); }
    TtheDataModule& dataModule() override { return planner_->dataModule; }

    // What of the planner the service reaches, made and destroyed in the planner's order; no
    // one is logged in before or after.
    struct Planner {
        Planner() {
            loggedOut();
            database.open("ORVELLA", std::nullopt);
        }
        ~Planner() { loggedOut(); }
        static void loggedOut() {
            vok::vcl::currentUser = vok::vcl::UserOrGroup();
            vok::vcl::userCache.clear();
        }

        TApplication application;
        PlannerDatabase database;
        QMdiArea area;
        MdiChildren children{area};
        TtheDataModule dataModule;
        TExportActivitiesDialog exportDialog;
    };
    std::unique_ptr<Planner> planner_;
    QCheckBox autoActivity_;

    struct Answer {
        std::string status, head, body;
    };
    // Runs curl on the path while the GUI thread keeps serving the service's calls; until
    // `stop` (given) says the GUI thread has done its part. The client's time-out only keeps a
    // hung service from hanging the test: a busy machine may take long for a large upload.
    Answer curl(const std::string& path, const std::string& extra = "", const std::function<bool()>& stop = {}) {
        const std::string head = dir_ + "/head.txt", body = dir_ + "/body.txt";
        std::filesystem::remove(head);
        std::filesystem::remove(body);
        const std::string command = "curl -s --path-as-is --max-time 600 -H 'Expect:' -D " + head + " -o " + body +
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

constexpr const char* annasTasks =
    "\"PROJECT\",\"TITLE\",\"ID\"\n\"\",\"T\xfcren\",\"22\"\n\"Umbau\",\"Fenster\",\"21\"\n";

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
        {"/anna/", "401", nullptr},
        {"/niemand/geheim", "401", nullptr},
        {"/anna", "400", nullptr},  // no password: no login attempt
        {"/", "400", nullptr},
        {"//geheim", "400", nullptr},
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

constexpr const char* oneInterval =
    "\"ID\",\"START_TIME\"\n\"21\",\"04.03.2024 10:00:00\"\n\"\",\"04.03.2024 11:30:00\"\n";

TEST_P(MobileServiceTest, LogsInWhomTheDesktopLogsIn) {
    // Digests as the desktop stores them: of the Windows-1252 bytes of "Käse".
    user(9, "k\xc3\xa4the", "K\xe4se");
    user(10, "zero", "geheim");
    user(11, "nullrechte", "geheim");
    exec("update user_tab set permissions = 0 where id = 10");
    exec("update user_tab set permissions = null where id = 11");
    user(12, "gruppe", "geheim");
    exec("update user_tab set type = 1 where id = 12");
    // A name two rows bear, in different cases: nobody logs in with it.
    user(13, "doppelt", "geheim");
    user(14, "Doppelt", "geheim");
    struct Case {
        const char* path;
        const char* status;
    } cases[] = {
        {"/k%C3%A4the/K%C3%A4se", "200"},      // UTF-8, percent-encoded
        {"/k%E4the/K%E4se", "200"},            // Windows-1252, percent-encoded
        {"/k\xc3\xa4the/K\xc3\xa4se", "200"},  // UTF-8 as it stands
        {"/k%E4the/K%C3%A4sE", "401"},        {"/zero/geheim", "401"},
        {"/nullrechte/geheim", "401"},        {"/gruppe/geheim", "401"},
        {"/doppelt/geheim", "401"},           {"/Doppelt/geheim", "401"},
    };
    for (const auto& c : cases) EXPECT_EQ(curl(c.path).status, c.status) << c.path;
}

TEST_P(MobileServiceTest, FailedLoginsSlowTheirAddressDownAndAreCounted) {
    const CapturedLog log;
    // The time an attempt took at least: a busy machine may only make it longer. (The waits
    // themselves, and that the first three failures cost none, are the throttle's own test.)
    QElapsedTimer clock;
    auto attempt = [&](const std::string& path, const std::string& status, const std::string& from = "127.0.0.1") {
        clock.start();
        EXPECT_EQ(curl(path, "--interface " + from).status, status) << path << " from " << from;
        return clock.elapsed();
    };
    for (int i = 0; i < 3; ++i) attempt("/anna/falsch" + std::to_string(i), "401");
    EXPECT_GE(attempt("/anna/falsch3", "401"), 1000);
    EXPECT_GE(attempt("/anna/falsch4", "401"), 2000);
    // Another address logs in: it waits for anna's failures, and the first address's stay.
    EXPECT_GE(attempt("/anna/geheim", "200", "127.0.0.2"), 3000) << "failures count against the user named too";
    openActivityWindow(7, "anna");
    clock.start();
    EXPECT_EQ(post("/anna/geheim", oneInterval).status, "200");
    EXPECT_GE(clock.elapsed(), 3000) << "also the right password waits";
    EXPECT_EQ(activities(), 1) << "the upload after the wait still counts";
    // A login forgets the failures: two attempts at once are both answered. An address that
    // still had to wait would turn the second away (429) while the first waits.
    EXPECT_EQ(curl("/anna/falsch5",
                   "--parallel --parallel-immediate -o /dev/null 'http://127.0.0.1:" + port_ + "/anna/falsch6'")
                  .status,
              "401401")
        << "a login forgets the failures";

    const std::string lines = log.str();
    EXPECT_NE(lines.find("127.0.0.1 abgelehnt (6 abgelehnte Anmeldungen)"), std::string::npos) << lines;
    EXPECT_NE(lines.find("127.0.0.1 abgelehnt (7 abgelehnte Anmeldungen)"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("falsch"), std::string::npos) << "no password in the log: " << lines;
}

std::uint32_t loopback(const std::string& address) {
    in_addr a{};
    ::inet_pton(AF_INET, address.c_str(), &a);
    return a.s_addr;
}

// Someone guesses anna's password from ever new addresses, between logins of his own as bert:
// the guesses wait as they would from one address, while anna gets in from her own at once.
TEST_P(MobileServiceTest, GuessingAPasswordIsSlowedFromAnyAddressesWhileItsOwnerGetsIn) {
    const auto get = [&](const std::string& path, const std::string& from) {
        return curl(path, "--interface " + from).status;
    };
    ASSERT_EQ(get("/anna/geheim", "127.0.0.9"), "200") << "anna's own address";
    for (int guess = 0; guess < 4; ++guess) {
        const std::string from = "127.0.0." + std::to_string(20 + guess);
        EXPECT_EQ(OrvellarServer::loginWait(loopback(from), "anna").count(), std::max(0, guess - 2)) << guess;
        EXPECT_EQ(get("/anna/falsch" + std::to_string(guess), from), "401") << guess;
        EXPECT_EQ(get("/bert/passwort", from), "200") << "bert's own login: " << guess;
        EXPECT_EQ(OrvellarServer::loginWait(loopback("127.0.0.9"), "anna").count(), 0) << guess;
        EXPECT_EQ(get("/anna/geheim", "127.0.0.9"), "200") << "anna from her own address: " << guess;
    }
    // Counted against her in any case and either encoding of her name.
    for (const char* name : {"anna", "ANNA", "Anna"})
        EXPECT_EQ(OrvellarServer::loginWait(loopback("127.0.0.30"), name).count(), 2) << name;
    EXPECT_EQ(OrvellarServer::loginWait(loopback("127.0.0.30"), "bert").count(), 0);
    EXPECT_EQ(OrvellarServer::loginWait(loopback("127.0.0.20"), "bert").count(), 0) << "bert's own address";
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
    EXPECT_EQ(first.body,
              "1 T\xe4tigkeiten erzeugt.\n0 T\xe4tigkeiten schon vorhanden.\n0 Fehler\n"
              "\nDaten gespeichert in " + stored().at(0) + "\n")
        << "the answer names the copy, not the server's folder";
    EXPECT_NE(first.head.find("Content-Length: "), std::string::npos) << first.head;
    EXPECT_NE(first.head.find("\r\nContent-Type: text/plain; charset=\"windows-1252\"\r\n"), std::string::npos)
        << "the answer says how its text is written: " << first.head;
    EXPECT_EQ(readFile(temp_ + "/" + stored().at(0)),
              "\"ID\",\"START_TIME\"\r\n\"21\",\"04.03.2024 10:00:00\"\r\n\"\",\"04.03.2024 11:30:00\"\r\n");

    const std::string firstCopy = stored().at(0);
    const Answer second = post("/anna/geheim", oneInterval);
    ASSERT_EQ(stored().size(), 2u);
    const std::string secondCopy = stored()[0] == firstCopy ? stored()[1] : stored()[0];
    EXPECT_EQ(second.body,
              "0 T\xe4tigkeiten erzeugt.\n1 T\xe4tigkeiten schon vorhanden.\n0 Fehler\n"
              "\nDaten gespeichert in " + secondCopy + "\n");
    EXPECT_EQ(secondCopy.rfind("Mobil-7-", 0), 0u) << secondCopy;
    EXPECT_EQ(activities(), 1);
}

// What an upload cannot book is refused and counted by reason: a task that is not the user's
// own; an end before its start (a recorder stopped in the repeated hour of the autumn clock
// change). A file the recorder began without its header loses no record.
TEST_P(MobileServiceTest, PostRefusesAndCountsWhatItCannotBook) {
    openActivityWindow(7, "anna");
    const struct {
        const char* name;
        const char* upload;
        const char* report;
        int booked;
    } cases[] = {
        // 23 is bert's task, 999 nobody's; 22 (no project) and 21 are anna's.
        {"other users' tasks",
         "\"ID\",\"START_TIME\"\n\"23\",\"04.03.2024 08:00:00\"\n"
         "\"999\",\"04.03.2024 09:00:00\"\n\"22\",\"04.03.2024 10:00:00\"\n"
         "\"21\",\"04.03.2024 11:00:00\"\n\"\",\"04.03.2024 12:00:00\"\n",
         "2 T\xe4tigkeiten erzeugt.\n0 T\xe4tigkeiten schon vorhanden.\n2 Fehler\n"
         "  davon 2: nicht eine eigene Aufgabe\n",
         2},
        {"an end before its start, no header",
         "21,\"P\",\"T\",25.10.2026 1:30:00\n0,\"-\",\"-\",25.10.2026 2:10:00\n"
         "21,\"P\",\"T\",25.10.2026 2:50:00\n0,\"-\",\"-\",25.10.2026 2:20:00\n",
         "1 T\xe4tigkeiten erzeugt.\n0 T\xe4tigkeiten schon vorhanden.\n1 Fehler\n"
         "  davon 1: Endezeit vor Startzeit\n",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from activities");
        const Answer a = post("/anna/geheim", c.upload);
        EXPECT_EQ(a.status, "200");
        EXPECT_EQ(a.body.substr(0, a.body.find("\nDaten")), c.report);
        EXPECT_EQ(activities(), c.booked);
        EXPECT_EQ(scalar("select count(*) from activities where task in (23, 999) or endtime < starttime"), "0");
    }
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
    TActivityForm* window = planner_->children.find<TActivityForm>(7);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(shownRecords(window->ActivityQuery), records) << "the window shows every new row";
    window->ActivityQuery.First();
    EXPECT_EQ(window->ActivityQuery.FieldByName("StartTime").AsTimestamp(), (Timestamp{2024, 1, 6, 13, 19, 0, 0}))
        << "the latest on top";
}

// Each row of a list as text: every field's kind and value, in the list's order.
std::vector<std::string> listed(TDataSet& list) {
    std::vector<std::string> rows;
    for (list.First(); !list.Eof(); list.Next()) {
        std::string row;
        for (int i = 0; i < list.FieldCount(); ++i) {
            const FieldValue v = list.Fields(i).Value();
            row += list.Fields(i).FieldName() + '=';
            if (v.isNull())
                row += "null";
            else if (v.integer())
                row += "int " + std::to_string(*v.integer());
            else if (v.timestamp())
                row += "time " + v.toSqlText();
            else if (v.text())
                row += "text " + *v.text();
            else
                row += "real " + v.toSqlText();
            row += ' ';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_P(MobileServiceTest, AnUploadShowsItsRowsAsTheListReadsThem) {
    exec(
        "insert into activities (id, task, starttime, endtime) values "
        "(1, 21, '2024-02-01 08:00:00.000', '2024-02-01 09:00:00.000')");
    openActivityWindow(7, "anna");
    // Two blocks of a minute each, the later one first in the file, on anna's task with a
    // project (listed) and the one without (stored, not listed): more listed rows than the
    // window takes in one step.
    std::string upload = "\"ID\",\"START_TIME\"\n";
    for (const int day : {20, 10}) {
        for (int i = 0; i < 3000; ++i)
            upload += std::string(i % 3 ? "\"21\"" : "\"22\"") + ",\"" + std::to_string(day + i / 1440) + ".05.2024 " +
                      std::to_string(i / 60 % 24) + ':' + std::to_string(i % 60) + ":00\"\n";
        upload += "\"\",\"" + std::to_string(day + 5) + ".05.2024 00:00:00\"\n";
    }
    const Answer a = post("/anna/geheim", upload);
    EXPECT_EQ(a.body.substr(0, a.body.find("\nDaten")),
              "6000 T\xe4tigkeiten erzeugt.\n0 T\xe4tigkeiten schon vorhanden.\n0 Fehler\n");
    TActivityForm* window = planner_->children.find<TActivityForm>(7);
    ASSERT_NE(window, nullptr);
    const std::vector<std::string> shown = listed(window->ActivityQuery);
    window->RestartButtonClick();  // the list read anew
    const std::vector<std::string> read = listed(window->ActivityQuery);
    ASSERT_EQ(read.size(), 4001u) << "the stored row and the new rows of the task with a project";
    ASSERT_EQ(shown.size(), read.size());
    for (std::size_t i = 0; i < read.size(); ++i) ASSERT_EQ(shown[i], read[i]) << "row " << i;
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
        {"planner quits",
         [] {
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
    // The body would take half a minute at that pace.
    const std::string head = "POST /anna/geheim HTTP/1.1\r\nContent-Length: 150\r\n\r\nI";
    ASSERT_EQ(::send(client, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    std::atomic<bool> quit{false};
    std::thread trickle([&] {
        while (!quit && ::send(client, "D", 1, MSG_NOSIGNAL) == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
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
    EXPECT_LT(took, 5000) << "the quit waited for the client";
    EXPECT_FALSE(mobileServiceRunning());
    EXPECT_EQ(activities(), 0);
}

TEST_P(MobileServiceTest, TheServiceMayOpenAsManyFilesAsTheSystemAllows) {
    stopMobileService();
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit lowered = old;
    lowered.rlim_cur = std::min<rlim_t>(old.rlim_max, 512);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    ASSERT_TRUE(startMobileService(0));
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(now.rlim_cur, old.rlim_max);
    port_ = std::to_string(mobileServicePort());
    EXPECT_EQ(curl("/anna/geheim").status, "200");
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

// Sends the bytes on a connection of its own, ends its side and reads the answer to its end.
std::string rawExchange(const std::string& port, const std::string& bytes) {
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
    std::string answer;
    if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        ::shutdown(client, SHUT_WR);
        char chunk[4096];
        for (ssize_t n; (n = ::recv(client, chunk, sizeof chunk, 0)) > 0;)
            answer.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(client);
    return answer;
}

// Another user's requests are answered between the steps of a large upload's booking, and the
// upload is then answered and stored whole.
TEST_P(MobileServiceTest, AnotherUsersGetIsAnsweredWhileALargeUploadIsBooked) {
    openActivityWindow(7, "anna");
    const int records = 30000;
    const std::string upload = largeUpload(records);
    const std::string request = "GET /bert/passwort HTTP/1.1\r\nHost: x\r\n\r\n";
    std::optional<std::thread> getting;
    std::atomic<bool> answered{false};
    std::string answer;
    int duringTheBooking = 0;
    // Once the booking has begun (its rows are seen in its own transaction), bert asks for his
    // tasks; his answer is looked at between two turns of the GUI thread.
    const Answer a = post("/anna/geheim", upload, [&] {
        if (!getting && activities() > 0)
            getting.emplace([&] {
                answer = rawExchange(port_, request);
                answered = true;
            });
        if (getting && answered && !duringTheBooking)
            duringTheBooking = Session().findDatabase("OrvellarDB").InTransaction() ? 1 : -1;
        return false;
    });
    ASSERT_TRUE(getting.has_value()) << "the booking was seen under way";
    getting->join();
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 200 OK");
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "\"PROJECT\",\"TITLE\",\"ID\"\n\"Umbau\",\"Dach\",\"23\"\n");
    EXPECT_EQ(duringTheBooking, 1) << "answered while the upload was still being booked";
    EXPECT_EQ(a.status, "200") << a.body;
    EXPECT_EQ(activities(), records) << "the upload is stored whole";
}

TEST_P(MobileServiceTest, OnlyAWholeRequestWithNameAndPasswordIsALoginAttempt) {
    const CapturedLog log;
    const std::string cutShort[] = {
        "GET /anna/falsch HTTP/1.1\r\nHost: x\r\n",  // the head ends before its empty line
        "GET /anna/falsch HTT",
        "POST /anna/falsch HTTP/1.1\r\nContent-Length: 50\r\n\r\n\"ID\"",  // the body ends early
        "\x16\x03\x01\x02\x00 garbage\r\n\r\n",
        "GET /anna HTTP/1.1\r\n\r\n",  // no password
        // A control character in the name or password: a NUL would cut it to anna's own.
        "GET /anna%00x/geheim HTTP/1.1\r\n\r\n",
        "GET /anna/geheim%00junk HTTP/1.1\r\n\r\n",
        "GET /anna/geheim%0D HTTP/1.1\r\n\r\n",
        "POST /anna/geheim%00 HTTP/1.1\r\nContent-Length: 4\r\n\r\n\"ID\"",
    };
    for (int round = 0; round < 2; ++round)
        for (const std::string& request : cutShort) {
            const std::string answer = rawExchange(port_, request);
            EXPECT_EQ(answer.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << request << "\n" << answer;
        }
    EXPECT_EQ(log.str(), "") << "no attempt was counted";
    EXPECT_EQ(curl("/anna/geheim").status, "200");
}

TEST_P(MobileServiceTest, TheUploadCopyIsNamedByTheUsersIdInsideTheTemporaryFolder) {
    struct Case {
        int id;
        const char* name;  // in the user table
        std::string path;  // as the client sends it
        const char* refused = "401";  // without a name in the user table
    } cases[] = {
        {31, "../../h3-traversal", "/..%2F..%2Fh3-traversal/geheim"},
        {32, "a/b", "/a%2Fb/geheim"},
        {33, "%2F..", "/%252F../geheim"},
        {34, "..", "/../geheim"},
        {35, nullptr, "/" + std::string(300, 'n') + "/geheim"},  // no such user: a name of 300 bytes
        {36, nullptr, "/x%00..%2F..%2Fh3/geheim", "400"},          // no login attempt
    };
    std::set<std::string> filesBefore;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) filesBefore.insert(e.path().string());
    for (const Case& c : cases) {
        if (c.name) {
            user(c.id, c.name, "geheim");
            openActivityWindow(c.id, c.name);
            task(100 + c.id, c.id, "Aufgabe", "2024-03-20 00:00:00", 1);
        }
        const std::string& path = c.path;
        const std::string upload = "\"ID\",\"START_TIME\"\n\"" + std::to_string(100 + c.id) +
                                   "\",\"04.03.2024 10:00:00\"\n\"\",\"04.03.2024 11:30:00\"\n";
        const Answer a = post(path, upload);
        if (!c.name) {
            EXPECT_EQ(a.status, c.refused) << path;
            continue;
        }
        EXPECT_EQ(a.status, "200") << path;
        const std::string named = "Daten gespeichert in Mobil-" + std::to_string(c.id) + "-";
        const std::size_t at = a.body.find(named);
        ASSERT_NE(at, std::string::npos) << a.body;
        const std::string copy = a.body.substr(at + 21, a.body.size() - at - 22);
        EXPECT_TRUE(std::filesystem::is_regular_file(temp_ + "/" + copy)) << path << ": " << copy;
    }
    std::vector<std::string> added;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_))
        if (!filesBefore.contains(e.path().string()) && e.path().parent_path() != temp_)
            added.push_back(e.path().string());
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (std::vector<std::string>{dir_ + "/body.txt", dir_ + "/head.txt", dir_ + "/upload.csv"}))
        << "nothing was written outside the temporary folder but the client's own files";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir_).parent_path() / "h3-traversal0.csv"));
    EXPECT_EQ(stored().size(), 4u);
}

TEST_P(MobileServiceTest, EveryUploadIsAnsweredAndBookedWholeOrNotAtAll) {
    openActivityWindow(7, "anna");
    // A record whose ID is no number ends the interval before it and opens none; a time that
    // cannot be read refuses the interval it would end. The rest is booked.
    const Answer bad = post("/anna/geheim",
                            "\"ID\",\"START_TIME\"\n\"21\",\"04.03.2024 10:00:00\"\n"
                            "\"21\",\"04.03.2024 10:30:00\"\n\"x1\",\"04.03.2024 11:00:00\"\n"
                            "\"22\",\"04.03.2024 11:30:00\"\n\"\",\"04.03.2024 12:00:00\"\n"
                            "\"21\",\"04.03.2024 13:00:00\"\n\"\",\"31.04.2024 14:00:00\"\n");
    EXPECT_EQ(bad.status, "200");
    EXPECT_EQ(bad.body.substr(0, bad.body.find("\nDaten")),
              "3 T\xe4tigkeiten erzeugt.\n0 T\xe4tigkeiten schon vorhanden.\n2 Fehler\n"
              "  davon 1: ID ist keine Zahl\n"
              "  davon 1: Zeit nicht lesbar oder au\xdf"
              "erhalb 1.1.1900 bis 31.12.9999\n");
    EXPECT_EQ(activities(), 3);

    // Another writer holds the database: nothing is booked, and the client is told to come back.
    TDatabase other;
    other.DatabaseName("Other");
    other.AliasName("ORVELLA");
    other.LoginPrompt(false);
    // The planner's own wait for a lock is long; the service's steps wait far less.
    Connection& planners = Session().findDatabase("OrvellarDB").connection();
    planners.lockTimeout(60000);
    other.StartTransaction();
    TQuery hold;
    hold.DatabaseName("Other");
    hold.SQL().Add(isPostgres() ? "lock table activities in exclusive mode"
                                : "insert into activities (id, task, StartTime, EndTime) values "
                                  "(9999, 21, '2024-05-01 08:00:00.000', '2024-05-01 09:00:00.000')");
    hold.ExecSQL();
    QElapsedTimer clock;
    clock.start();
    const Answer busy = post("/anna/geheim", oneInterval);
    const auto tookMs = clock.elapsed();
    other.Rollback();
    EXPECT_EQ(busy.status, "503") << busy.body;
    EXPECT_LT(tookMs, 60000) << "answered before the planner's own wait would have ended";
    EXPECT_EQ(planners.lockTimeout(), 60000) << "the planner's own wait holds again";
    // Answered once the outcome is final: the failed booking was rolled back before.
    EXPECT_FALSE(Session().findDatabase("OrvellarDB").InTransaction()) << "rolled back before the client was answered";
    EXPECT_EQ(activities(), 3) << "nothing of it is stored";
    EXPECT_EQ(post("/anna/geheim", oneInterval).status, "200") << "once the database is free again";
}

// The cost of an upload follows its size: the stored history is neither searched whole nor
// read again by the window, which adds the new rows on top of its list.
TEST_P(MobileServiceTest, AnUploadReadsNeitherTheHistoryNorTheWholeListAgain) {
    const int history = 3000;
    {
        auto q = query({"insert into activities (id, task, StartTime, EndTime) values (:id, 21, :s, :e)"});
        TDatabase& db = Session().findDatabase("OrvellarDB");
        db.StartTransaction();
        for (int i = 0; i < history; ++i) {
            q->ParamByName("id").AsInteger(i + 1);
            q->ParamByName("s").AsTimestamp(Timestamp{2023, 1 + i / 300, 1 + i % 28, 8, 0, 0, 0});
            q->ParamByName("e").AsTimestamp(Timestamp{2023, 1 + i / 300, 1 + i % 28, 9, 0, 0, 0});
            q->ExecSQL();
        }
        db.Commit();
    }
    openActivityWindow(7, "anna");
    TActivityForm* window = planner_->children.find<TActivityForm>(7);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(shownRecords(window->ActivityQuery), history);
    TDatabase& db = Session().findDatabase("OrvellarDB");
    const std::uint64_t rowsBefore = db.RowsRead();
    const Answer a = post("/anna/geheim", oneInterval);
    EXPECT_EQ(a.status, "200");
    EXPECT_LT(db.RowsRead() - rowsBefore, 100u) << "rows read for an upload of one interval";
    EXPECT_EQ(shownRecords(window->ActivityQuery), history + 1);
    window->ActivityQuery.First();
    EXPECT_EQ(window->ActivityQuery.FieldByName("StartTime").AsTimestamp(), (Timestamp{2024, 3, 4, 10, 0, 0, 0}))
        << "the new row is on top";
}

// An import stores its file in one transaction and lets the service's steps run between its
// own: the service asks the client to come back instead of reading or writing inside it.
TEST_P(MobileServiceTest, WhileAnImportRunsRequestsAreAskedToComeBack) {
    openActivityWindow(7, "anna");
    TActivityForm& window = *activityWindowOf(7);
    const int lines = 3 * ProgressWindow::stepsPerLook;
    const std::string csv = dir_ + "/import.csv";
    {
        std::ofstream file(csv, std::ios::binary);
        for (int i = 0; i < lines; ++i) {
            const std::string minute = std::string(i % 60 < 10 ? "0" : "") + std::to_string(i % 60);
            const std::string hour = std::string(i / 60 < 2 ? "0" : "") + std::to_string(8 + i / 60);
            file << "05.03.2024 " << hour << ":" << minute << ":00,05.03.2024 " << hour << ":" << minute
                 << ":30,\"Fenster\",\"Umbau\"\r\n";
        }
    }
    Answer during[2];
    bool asked = false;
    std::uint64_t statementsDuring = 0;
    QTimer duringImport;
    duringImport.setInterval(0);
    QObject::connect(&duringImport, &QTimer::timeout, [&] {
        if (!ProgressWindow::running()) return;
        duringImport.stop();
        asked = true;
        const Connection& planners = Session().findDatabase("OrvellarDB").connection();
        const std::uint64_t before = planners.traffic().statements;
        during[0] = post("/anna/geheim", oneInterval);
        during[1] = curl("/anna/geheim");
        statementsDuring = planners.traffic().statements - before;
    });
    {
        ScriptedSeam script;
        SeamOverride over(script);
        script.expectOpenFile(csv).expectMessage(
            std::to_string(lines) + " Zeile(n) importiert,\n0 Zeile(n) abgewiesen,\n0 Aufgabe(n) erzeugt.\n", "Morvanta",
            MB_ICONINFORMATION);
        duringImport.start();
        window.ImportCSVClick();
        for (const std::string& p : script.problems()) ADD_FAILURE() << p;
    }
    ASSERT_TRUE(asked) << "the import's progress window was never seen";
    EXPECT_EQ(statementsDuring, 0u) << "nothing of the requests ran inside the import's transaction";
    for (const Answer& answer : during) {
        EXPECT_EQ(answer.status, "503") << answer.body;
        EXPECT_NE(answer.head.find("\r\nRetry-After: 1\r\n"), std::string::npos) << answer.head;
    }
    EXPECT_EQ(activities(), lines) << "the import's lines, and nothing of the upload";
    EXPECT_EQ(scalar("select count(*) from activities where starttime < '2024-03-05'"), "0");

    EXPECT_EQ(post("/anna/geheim", oneInterval).status, "200") << "once the import has ended";
    EXPECT_EQ(activities(), lines + 1);
}
