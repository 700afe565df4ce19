// The main of the window-layer tests: a QApplication on the offscreen platform, private
// configuration and runtime folders for the whole run, and the child mode of ChildProcess.h.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <map>
#include <string>

#include "tests/platform/ChildProcess.h"

namespace {

constexpr const char* childVariable = "ORV_TEST_CHILD";

std::map<std::string, ChildMain>& children() {
    static std::map<std::string, ChildMain> all;
    return all;
}

// Folders the tests may fill freely: settings and sockets never touch the user's own.
std::string privateFolders() {
    char pattern[] = "/tmp/orvplatform.XXXXXX";
    std::string dir = ::mkdtemp(pattern);
    for (const char* sub : {"config", "data", "runtime", "temp"}) {
        std::filesystem::create_directory(dir + "/" + sub);
        std::filesystem::permissions(dir + "/" + sub, std::filesystem::perms::owner_all);
    }
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir + "/runtime").c_str(), 1);
    ::setenv("TEMP", (dir + "/temp").c_str(), 1);
    return dir;
}

}  // namespace

bool registerChild(const char* name, ChildMain child) {
    children()[name] = child;
    return true;
}

std::unique_ptr<QProcess> startChild(const char* name, const QStringList& args) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(childVariable, name);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QCoreApplication::applicationFilePath(), args);
    return process;
}

int runChild(const char* name, const QStringList& args, int timeoutMs) {
    auto process = startChild(name, args);
    if (!process->waitForFinished(timeoutMs)) {
        process->kill();
        process->waitForFinished();
        return -1;
    }
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* child = std::getenv(childVariable);
    std::string folders = child ? std::string() : privateFolders();
    QApplication app(argc, argv);
    if (child) {
        auto it = children().find(child);
        return it == children().end() ? 99 : it->second(QCoreApplication::arguments().mid(1));
    }
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(folders);
    return result;
}
