#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstring>
#include <vector>

#include "platform/app/TApplication.h"
#include "platform/app/SingleInstance.h"
#include "tests/platform/ChildProcess.h"

namespace {

// The second instance: looks for the first and, when asked to, notifies it.
ORV_TEST_CHILD(secondInstance) {
    std::string title = args.at(0).toStdString();
    if (!SingleInstance::find("TApplication", title)) return 3;
    if (args.size() > 1 &&
        !SingleInstance::send("TApplication", title, TMessage{WM_TRAYNOTIFY, 0, args.at(1).toLong()}))
        return 4;
    return 0;
}

// Another program trying to publish the same names; 0 when it was refused.
ORV_TEST_CHILD(publishAgain) {
    SingleInstance again([](const TMessage&) {});
    return again.publish("TApplication", args.at(0).toStdString()) ? 5 : 0;
}

// Runs the child while this process keeps its event loop going, as the first instance would.
int runSecondInstance(const QStringList& args, const char* child_name = "secondInstance") {
    auto child = startChild(child_name, args);
    QElapsedTimer clock;
    clock.start();
    while (child->state() != QProcess::NotRunning && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        child->waitForFinished(10);
    }
    QCoreApplication::processEvents();
    return child->state() == QProcess::NotRunning ? child->exitCode() : -1;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    TApplication app;
    std::vector<TMessage> received;
    void SetUp() override {
        app.WindowProc = [this](TMessage& m) { received.push_back(m); };
    }
};

TEST_F(SingleInstanceTest, SecondProcessFindsAndNotifiesThePublishedTitle) {
    app.Title(vok::STRING::fromUtf8("Morvanta jörg"));
    EXPECT_EQ(runSecondInstance({"Morvanta jörg", QString::number(WM_LBUTTONUP)}), 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Msg, WM_USER + 1);
    EXPECT_EQ(received[0].LParam, WM_LBUTTONUP);
}

TEST_F(SingleInstanceTest, OnlyTheCurrentTitleIsFound) {
    // Before its start-up completes an instance carries the bare title and is not found.
    app.Title(vok::STRING::fromUtf8("Morvanta"));
    EXPECT_EQ(runSecondInstance({"Morvanta jörg"}), 3);
    app.Title(vok::STRING::fromUtf8("Morvanta jörg"));
    EXPECT_EQ(runSecondInstance({"Morvanta jörg"}), 0);
    EXPECT_EQ(runSecondInstance({"Morvanta"}), 3);
    EXPECT_TRUE(received.empty());  // finding sends nothing
}

TEST_F(SingleInstanceTest, StaleSocketOfADeadInstanceIsReplaced) {
    // A dead instance leaves its socket file with nobody listening.
    std::string path = SingleInstance::socketPath("TApplication", "Morvanta tot");
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_EQ(::access(path.c_str(), F_OK), 0);
    EXPECT_FALSE(SingleInstance::find("TApplication", "Morvanta tot"));

    app.Title(vok::STRING::fromUtf8("Morvanta tot"));
    EXPECT_EQ(runSecondInstance({"Morvanta tot", QString::number(WM_RBUTTONUP)}), 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].LParam, WM_RBUTTONUP);
}

TEST_F(SingleInstanceTest, ALiveInstanceIsNotTakenOver) {
    SingleInstance other([](const TMessage&) {});
    ASSERT_TRUE(other.publish("TApplication", "Morvanta zwei"));
    // A blocking probe from this same process would wait for its own event loop: the child asks.
    EXPECT_EQ(runSecondInstance({"Morvanta zwei"}, "publishAgain"), 0);
    EXPECT_EQ(runSecondInstance({"Morvanta zwei"}), 0);
    other.withdraw();
    EXPECT_EQ(runSecondInstance({"Morvanta zwei"}), 3);
}

TEST(SingleInstanceNames, SocketNamesDifferByClassAndTitleAndStayShort) {
    std::string a = SingleInstance::socketPath("TApplication", "Morvanta a");
    EXPECT_NE(a, SingleInstance::socketPath("TApplication", "Morvanta b"));
    EXPECT_NE(a, SingleInstance::socketPath("TOther", "Morvanta a"));
    EXPECT_LT(SingleInstance::socketPath("TApplication", std::string(500, 'x')).size(), sizeof(sockaddr_un::sun_path));
}

}  // namespace
