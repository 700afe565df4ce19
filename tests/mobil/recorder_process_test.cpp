// The recorder as a user starts it, in a process of its own, told to end (SIGTERM or SIGHUP:
// logout, shutdown) while its start waits at a message: it ends with exit code 0 and writes
// nothing to the activity file. Killed while it records (SIGKILL: no stop record, as after a
// power loss) and started again, it books no dead time as work.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "mobil/ActivityRecord.h"
#include "mobil/LastAlive.h"
#include "platform/settings/OrvellarKey.h"
#include "platform/settings/TRegistry.h"
#include "tests/platform/RunningProgram.h"
#include "tests/vok/TemporaryDirectory.h"

namespace {

// The recorder on settings that name a task file it cannot read without a message.
std::unique_ptr<QProcess> startRecorder(const std::string& folder) {
    std::ofstream(folder + "/Tasks.csv", std::ios::binary) << "\"PROJECT\",\"TITLE\",\"ID\"\r\n"
                                                              "\"Kunde A\",\"Angebot\",\"abc\"\r\n";
    TRegistry registry;
    EXPECT_TRUE(registry.OpenKey("\\Software\\vok\\Orvellar", true));
    registry.WriteString("TaskFile", vok::STRING::fromUtf8(folder + "/Tasks.csv"));
    registry.WriteString("ActivityFile", vok::STRING::fromUtf8(folder + "/Activity.csv"));
    return startProgram(ORV_MOBIL_PROGRAM);
}

}  // namespace

TEST(RecorderProcess, TheEndOfTheSessionEndsAStartWaitingAtAMessage) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    TemporaryDirectory folder;
    for (int signal : {SIGTERM, SIGHUP}) {
        std::unique_ptr<QProcess> recorder = startRecorder(folder.getRoot());
        std::string told;
        ASSERT_TRUE(waitForErrorLine(*recorder, "Mobil: ", told)) << signal << ": no message; output: " << told;
        EXPECT_EQ(endBySignal(*recorder, signal), "") << "signal " << signal;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.getRoot() + "/Activity.csv")) << "nothing written";
}

namespace {

constexpr const char* tasks = "\"PROJECT\",\"TITLE\",\"ID\"\r\n\"Kunde A\",\"Angebot\",\"17\"\r\n";
const std::string header = "ID,PROJECT,TITLE,START_TIME\r\n";
const std::string start17 = "17,\"Kunde A\",\"Angebot\",";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    return lines;
}

// The recorder on settings of its own, with a task file and a running task.
class RecorderProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousConfig = std::getenv("XDG_CONFIG_HOME");
        ::setenv("XDG_CONFIG_HOME", dir.path("config").c_str(), 1);
        writeFile(taskPath, tasks);
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(orvellarKey, true));
        registry.WriteString("TaskFile", vok::STRING::fromUtf8(taskPath));
        registry.WriteString("ActivityFile", vok::STRING::fromUtf8(activityPath));
        registry.WriteInteger("currentTask", 17);
    }

    void TearDown() override { ::setenv("XDG_CONFIG_HOME", previousConfig.c_str(), 1); }

    std::unique_ptr<QProcess> startRecorder() {
        std::filesystem::create_directories(dir.path("runtime"));
        std::filesystem::permissions(dir.path("runtime"), std::filesystem::perms::owner_all);
        return startProgram(ORV_MOBIL_PROGRAM,
                            {{"XDG_CONFIG_HOME", dir.path("config")}, {"XDG_RUNTIME_DIR", dir.path("runtime")}},
                            QProcess::ForwardedChannels);
    }
    // The value as the file holds it at one moment: asking whether it exists and then reading it
    // would read the file twice, and the recorder may remove it in between.
    std::optional<std::string> setting(const char* name) const {
        TRegistry registry;
        if (!registry.OpenKeyReadOnly(orvellarKey)) return std::nullopt;
        const vok::STRING absent("\x01");
        const vok::STRING value = registry.ReadString(name, absent);
        if (value == absent) return std::nullopt;
        return value.toStdString();
    }
    std::vector<std::string> recorded() const { return linesOf(readFile(activityPath)); }

    std::string previousConfig;
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication qt{argc, argv};
    TemporaryDirectory dir;
    const std::string taskPath = dir.path("Tasks.csv");
    const std::string activityPath = dir.path("Activity.csv");
};

}  // namespace

TEST_F(RecorderProgramTest, KilledWhileRecordingTheNextStartClosesTheRunAtItsLastAliveTime) {
    // A run killed long ago: its start record at 8:05:09, last alive at 9:05:00.
    writeFile(activityPath, header + start17 + "3.7.2001 8:05:09\r\n");
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(orvellarKey, true));
        registry.WriteString("lastAlive", "2001-07-03 09:05:00");
        registry.WriteString("lastAliveFile", vok::STRING::fromUtf8(activityPath));
    }
    std::unique_ptr<QProcess> recorder = startRecorder();
    // It closes that run at 9:05:00, then resumes the task with a start record of its own.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<std::string> alive = setting("lastAlive");
        return recorded().size() == 4 && alive && *alive != "2001-07-03 09:05:00";
    })) << readFile(activityPath);
    std::vector<std::string> lines = recorded();
    EXPECT_EQ(lines[2], "0,\"-\",\"-\",3.7.2001 9:05:00\r\n");
    ASSERT_EQ(lines[3].substr(0, start17.size()), start17);

    // Killed now: no stop record; the last alive time is the one it kept.
    ::kill(static_cast<pid_t>(recorder->processId()), SIGKILL);
    ASSERT_TRUE(recorder->waitForFinished(10000));
    EXPECT_EQ(recorded().size(), 4u) << "nothing written by a killed recorder";
    const std::optional<std::string> alive = setting("lastAlive");
    ASSERT_TRUE(alive);
    const std::optional<vok::Timestamp> aliveAt = lastAliveTime(*alive);
    ASSERT_TRUE(aliveAt) << *alive;
    EXPECT_EQ(setting("lastAliveFile"), activityPath);

    // Started again: the killed run ends at its last alive time, not at this start.
    recorder = startRecorder();
    // (The old time is forgotten once its run is closed; the new one is kept before the new start record.)
    ASSERT_TRUE(waitUntil([&] { return recorded().size() == 6 && setting("lastAlive"); })) << readFile(activityPath);
    lines = recorded();
    EXPECT_EQ(lines[4], "0,\"-\",\"-\"," + recordTime(*aliveAt) + "\r\n");
    EXPECT_EQ(lines[5].substr(0, start17.size()), start17);

    // Ended by the session: with its window up it writes its stop record and leaves nothing to
    // close; ended before (its start resumed the task while the window was being made) it keeps
    // the last alive time, so the next start closes the run. Either way no time is dropped.
    EXPECT_EQ(endBySignal(*recorder, SIGTERM), "");
    lines = recorded();
    if (lines.size() == 7) {
        EXPECT_EQ(lines[6].substr(0, 10), "0,\"-\",\"-\",");
        EXPECT_EQ(setting("lastAlive"), std::nullopt);
    } else {
        EXPECT_EQ(lines.size(), 6u) << readFile(activityPath);
        EXPECT_TRUE(setting("lastAlive")) << readFile(activityPath);
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(orvellarKey));
    EXPECT_EQ(registry.ReadInteger("currentTask"), 17) << "the next start resumes the task";
}
