/*
 * SessionEnd, while it lives, turns SIGTERM and SIGHUP into a single WM_ENDSESSION message. The
 * message reaches TApplication's WindowProc from the Qt event loop, and when SessionEnd is
 * destroyed the earlier SIGTERM handler is back in place.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <vector>

#include "platform/app/TApplication.h"
#include "platform/system/SessionEnd.h"

namespace {

TEST(SessionEnd, TermAndHangUpBecomeEndSessionOnTheGuiThread) {
    for (int signal : {SIGTERM, SIGHUP}) {
        TApplication app;
        std::vector<unsigned> received;
        app.WindowProc = [&](TMessage& m) { received.push_back(m.Msg); };
        {
            SessionEnd watcher;
            // Raising here runs the handler at once, and the loop below waits up to five seconds
            // for the message.
            std::raise(signal);
            // Two signals before the loop runs are one notice.
            std::raise(signal);
            QElapsedTimer clock;
            clock.start();
            while (received.empty() && clock.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // One more pass would show a second, unwanted message before the size check.
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(received.size(), 1u) << signal;
        EXPECT_EQ(received[0], WM_ENDSESSION);
    }
}

TEST(SessionEnd, PreviousHandlersComeBack) {
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    TApplication app;
    { SessionEnd watcher; }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);
}

}  // namespace
