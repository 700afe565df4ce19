// The planner as a user starts it, in a process of its own, told to end (SIGTERM or SIGHUP:
// logout, shutdown) while its start-up waits at a message: it ends with exit code 0 and leaves
// the database as it was.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <fstream>

#include "tests/platform/RunningProgram.h"
#include "tests/platform/users/UserTableTest.h"

class StartupEndTest : public UserTableTest {
protected:
    // The planner, started on the test database with folders of its own; the system user is
    // not in the user table, so the start-up stops at its first message.
    std::unique_ptr<QProcess> startPlanner() {
        const std::string home = dir_ + "/planner";
        for (const char* sub : {"config", "data", "runtime", "temp"}) {
            std::filesystem::create_directories(home + "/" + sub);
            std::filesystem::permissions(home + "/" + sub, std::filesystem::perms::owner_all);
        }
        std::ofstream(home + "/aliases.ini") << "[ORVELLA]\n" << aliasTarget();
        return startProgram(ORV_PLANNER_PROGRAM, {{"VOK_ALIASES", home + "/aliases.ini"},
                                                  {"XDG_CONFIG_HOME", home + "/config"},
                                                  {"XDG_DATA_HOME", home + "/data"},
                                                  {"XDG_RUNTIME_DIR", home + "/runtime"},
                                                  {"TEMP", home + "/temp"}});
    }
};
ORV_BOTH_BACKENDS(StartupEndTest);

TEST_P(StartupEndTest, TheEndOfTheSessionEndsAStartWaitingAtAMessage) {
    addUser(1, "fremd", -1);
    for (int signal : {SIGTERM, SIGHUP}) {
        std::unique_ptr<QProcess> planner = startPlanner();
        std::string told;
        // The start-up opens the database and shows its message; it waits there for good.
        ASSERT_TRUE(waitForErrorLine(*planner, "orvellar: ", told)) << signal << ": no message; output: " << told;
        EXPECT_EQ(endBySignal(*planner, signal), "") << "signal " << signal;
    }
    EXPECT_EQ(rowsOf("select id, username, permissions from user_tab"), "1,fremd,-1;") << "nothing written";
}
