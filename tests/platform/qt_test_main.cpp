// The main of the window-layer tests: a QApplication on the offscreen platform, private
// folders for the whole run, and the child mode of ChildProcess.h.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <map>
#include <optional>
#include <string>

#include "tests/PrivateFolders.h"
#include "tests/platform/ChildProcess.h"

namespace {

constexpr const char* childVariable = "ORV_TEST_CHILD";

std::map<std::string, ChildMain>& children() {
    static std::map<std::string, ChildMain> all;
    return all;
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
    // A child works in the folders of the test that started it. Static, so that a test
    // program ended by exit() removes them too.
    static std::optional<PrivateFolders> folders;
    if (!child) folders.emplace();
    QApplication app(argc, argv);
    if (child) {
        auto it = children().find(child);
        return it == children().end() ? 99 : it->second(QCoreApplication::arguments().mid(1));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
