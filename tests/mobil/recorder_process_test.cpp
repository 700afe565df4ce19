// The recorder as a user starts it, in a process of its own, told to end (SIGTERM or SIGHUP:
// logout, shutdown) while its start waits at a message: it ends with exit code 0 and writes
// nothing to the activity file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <memory>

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
    auto recorder = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    recorder->setProcessEnvironment(env);
    recorder->start(ORV_MOBIL_PROGRAM, {});
    EXPECT_TRUE(recorder->waitForStarted(60000));
    return recorder;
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
