// The start-up sequence over a stand-in host: its order, the three database modes with the
// silent fallback, every failure with its message, and success.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "planner/startup/StartupSequence.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "platform/db/Exception.h"
#include "vok/exceptions.h"

namespace {

// Selects which exception FakeHost::raise throws when a scripted open or login fails; with
// Failure::none nothing is thrown, so the step simply returns.
enum class Failure { none, databaseError, libraryError, otherError };

// Holds one run's inputs for FakeHost. The cases use designated initializers to override only what
// differs, so {} means system user maria, no other instance, mode 0, every open and the login
// succeeding, and user id 4.
struct Script {
    const char* user = "maria";
    bool instance = false;
    int mode = 0;
    bool mainFails = false;   // opening on ORVELLA fails
    bool localFails = false;  // opening on ORVELLA_LOCAL fails
    Failure failure = Failure::none;
    bool loginFails = false;  // the login raises the failure instead
    int loggedInId = 4;       // 0: a user with id 0; -1: none
};

// Stands in for the host. Every call appends a short entry to log, which the test compares whole
// against the expected order. openDatabase and runLogin throw as the Script says.
class FakeHost : public StartupHost {
public:
    // Only the id of the user that runLogin returns is taken from the script; the cases check
    // nothing else about that user.
    explicit FakeHost(const Script& s) : s_(s) { user_.id = s.loggedInId; }
    std::vector<std::string> log;

    void clearFailedMark() override { log.push_back("clear"); }
    void setDateFormats() override { log.push_back("formats"); }
    StartupSettings settings() override {
        log.push_back("settings");
        StartupSettings settings;
        settings.database = s_.mode;
        return settings;
    }
    vok::STRING systemUserName() override { return s_.user; }
    vok::STRING tempDir() override { return "/fake/temp"; }
    bool instanceRunning(const vok::STRING& title) override {
        log.push_back("find " + title.toStdString());
        return s_.instance;
    }
    void restoreInstance(const vok::STRING& title) override { log.push_back("restore " + title.toStdString()); }
    void setPrivateDir(const std::string& dir) override { log.push_back("private " + dir); }
    void openDatabase(const std::string& alias, const std::optional<std::string>& net) override {
        log.push_back("open " + alias + (net ? " net=" + *net : ""));
        // The alias ORVELLA consults mainFails and any other alias consults localFails, so a
        // fallback can fail on one alias and not the other.
        if (alias == "ORVELLA" ? s_.mainFails : s_.localFails) raise();
    }
    void closeDatabase() override { log.push_back("close"); }
    const vok::vcl::UserOrGroup* runLogin() override {
        log.push_back("login");
        if (s_.loginFails) raise();
        // A negative loggedInId yields no user at all. An id of 0 still returns a user, and the
        // cases expect the sequence to reject that user as unknown too.
        return s_.loggedInId < 0 ? nullptr : &user_;
    }
    void loggedIn(const vok::STRING& title, const vok::STRING& user) override {
        log.push_back("loggedIn " + title.toStdString() + " / " + user.toStdString());
    }
    void fail() override { log.push_back("fail"); }

private:
    // Throws one of three unrelated exception types. The cases expect the text of a database error
    // to reach the message, while a library or other exception shows the generic unknown-error
    // text.
    void raise() {
        switch (s_.failure) {
            case Failure::databaseError:
                throw EDatabaseError("no such file");
            case Failure::libraryError:
                throw vok::IndexError();
            case Failure::otherError:
                throw std::runtime_error("odd");
            case Failure::none:
                break;
        }
    }
    Script s_;
    vok::vcl::UserOrGroup user_;
};

// Describes one table row: the script, the host calls expected after the three fixed opening
// steps, the expected message box with its flags, and the return value of runStartupSequence.
struct Case {
    const char* name;
    Script script;
    std::vector<std::string> steps;  // after clear, formats, settings
    const char* message;             // nullptr: none
    unsigned flags;
    bool succeeds;
};

// Prepended to a database error's text. The loop adds it to every case whose message is "no such
// file", giving "Fehler beim Öffnen der Datenbank:\nno such file".
const char* const prefix = "Fehler beim Öffnen der Datenbank:\n";

}  // namespace

TEST(StartupSequence, RunsItsStepsInOrderAndEndsOnEveryFailure) {
    // The expected private directory is tempDir followed by "Orvellar" and the system user name,
    // here "/fake/temp/Orvellarmaria".
    const std::string priv = "private /fake/temp/Orvellarmaria";
    const Case cases[] = {
        {"automatic mode on the main alias",
         {},
         {"find Morvanta maria", priv, "open ORVELLA", "login", "loggedIn Morvanta maria / maria"},
         nullptr,
         0,
         true},
        {"automatic mode falls back silently",
         {.mainFails = true, .failure = Failure::databaseError},
         {"find Morvanta maria", priv, "open ORVELLA", "close", "open ORVELLA_LOCAL net=/fake/temp", "login",
          "loggedIn Morvanta maria / maria"},
         nullptr,
         0,
         true},
        {"automatic mode falls back on any error",
         {.mainFails = true, .failure = Failure::otherError},
         {"find Morvanta maria", priv, "open ORVELLA", "close", "open ORVELLA_LOCAL net=/fake/temp", "login",
          "loggedIn Morvanta maria / maria"},
         nullptr,
         0,
         true},
        {"automatic mode: the local alias fails too",
         {.mainFails = true, .localFails = true, .failure = Failure::databaseError},
         {"find Morvanta maria", priv, "open ORVELLA", "close", "open ORVELLA_LOCAL net=/fake/temp", "fail"},
         "no such file",
         MB_OK,
         false},
        {"local mode",
         {.mode = 1},
         {"find Morvanta maria", priv, "open ORVELLA_LOCAL net=/fake/temp", "login", "loggedIn Morvanta maria / maria"},
         nullptr,
         0,
         true},
        {"network mode",
         {.mode = 2},
         {"find Morvanta maria", priv, "open ORVELLA", "login", "loggedIn Morvanta maria / maria"},
         nullptr,
         0,
         true},
        {"unknown mode opens nothing",
         {.mode = 7},
         {"find Morvanta maria", priv, "login", "loggedIn Morvanta maria / maria"},
         nullptr,
         0,
         true},
        {"network mode, database error",
         {.mode = 2, .mainFails = true, .failure = Failure::databaseError},
         {"find Morvanta maria", priv, "open ORVELLA", "fail"},
         "no such file",
         MB_OK,
         false},
        {"local mode, a library error",
         {.mode = 1, .localFails = true, .failure = Failure::libraryError},
         {"find Morvanta maria", priv, "open ORVELLA_LOCAL net=/fake/temp", "fail"},
         "Unbekannter Fehler beim Öffnen der Datenbank",
         MB_OK,
         false},
        {"a database error during the login",
         {.failure = Failure::databaseError, .loginFails = true},
         {"find Morvanta maria", priv, "open ORVELLA", "login", "fail"},
         "no such file",
         MB_OK,
         false},
        {"another exception during the login",
         {.failure = Failure::otherError, .loginFails = true},
         {"find Morvanta maria", priv, "open ORVELLA", "login", "fail"},
         "Unbekannter Fehler beim Öffnen der Datenbank",
         MB_OK,
         false},
        {"empty system user name", {.user = ""}, {"fail"}, "Kein Benutzer angemeldet", MB_OK, false},
        {"instance found",
         {.instance = true},
         {"find Morvanta maria", "restore Morvanta maria", "fail"},
         "Orvellar darf nicht zweimal auf dem gleichen Rechner mit der gleichen Kennung gestartet werden.",
         MB_OK | MB_ICONEXCLAMATION,
         false},
        {"no user after the login",
         {.loggedInId = -1},
         {"find Morvanta maria", priv, "open ORVELLA", "login", "fail"},
         "Unbekannter Benutzer",
         MB_OK,
         false},
        {"a user with id 0 after the login",
         {.loggedInId = 0},
         {"find Morvanta maria", priv, "open ORVELLA", "login", "fail"},
         "Unbekannter Benutzer",
         MB_OK,
         false},
    };
    // Each case gets a fresh ScriptedSeam, installed by SeamOverride for that iteration, so the
    // message expectations of one case cannot satisfy or upset another.
    for (const Case& c : cases) {
        ScriptedSeam script;
        SeamOverride over(script);
        if (c.message) {
            const std::string text =
                std::string(c.message) == "no such file" ? prefix + std::string("no such file") : c.message;
            // The caption follows the flags: the second-instance case with MB_ICONEXCLAMATION
            // expects "Orvellar", and every other failure expects "Fehler".
            script.expectMessage(text, c.flags & MB_ICONEXCLAMATION ? "Orvellar" : "Fehler", c.flags);
        }
        FakeHost host(c.script);
        EXPECT_EQ(runStartupSequence(host), c.succeeds) << c.name;
        std::vector<std::string> expected = {"clear", "formats", "settings"};
        expected.insert(expected.end(), c.steps.begin(), c.steps.end());
        EXPECT_EQ(host.log, expected) << c.name;
        // problems lists where the scripted seam saw something other than what it expected. The
        // first one is shown next to the case name, and the emptiness check keeps the index in
        // range.
        EXPECT_TRUE(script.problems().empty())
            << c.name << ": " << (script.problems().empty() ? "" : script.problems()[0]);
    }
}
