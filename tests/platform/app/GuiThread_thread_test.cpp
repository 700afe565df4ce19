#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/app/GuiThread.h"
#include "platform/app/TApplication.h"

namespace {

// Keeps the GUI thread's loop turning until done is set.
void pumpUntil(const std::atomic<bool>& done, int limitMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class GuiThreadTest : public ::testing::Test {
protected:
    TApplication app;
};

TEST_F(GuiThreadTest, WorkerGetsTheResultComputedOnTheGuiThread) {
    std::thread::id gui = std::this_thread::get_id(), ranOn;
    std::atomic<bool> done{false};
    int result = 0;
    std::thread worker([&] {
        result = callOnGuiThread<int>(
            [&] {
                ranOn = std::this_thread::get_id();
                return 6 * 7;
            },
            5000);
        done = true;
    });
    pumpUntil(done);
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ranOn, gui);
}

TEST_F(GuiThreadTest, ErrorsOfTheCallReachTheWorker) {
    std::atomic<bool> done{false};
    std::string caught;
    std::thread worker([&] {
        try {
            callOnGuiThread([] { throw std::runtime_error("Datenbank weg"); }, 5000);
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        done = true;
    });
    pumpUntil(done);
    worker.join();
    EXPECT_EQ(caught, "Datenbank weg");
}

TEST_F(GuiThreadTest, BusyGuiThreadGivesATimeoutAndTheCallIsWithdrawn) {
    std::atomic<bool> ran{false};
    bool timedOut = false;
    // The GUI thread does not turn its loop while the worker waits.
    std::thread worker([&] {
        try {
            callOnGuiThread<int>(
                [&] {
                    ran = true;
                    return 1;
                },
                100);
        } catch (const vok::TimeoutException&) {
            timedOut = true;
        }
    });
    worker.join();
    EXPECT_TRUE(timedOut);
    // The worker has given up and its stack is gone: the call must never run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST_F(GuiThreadTest, ShutdownReleasesWaitingWorkersAndRefusesNewCalls) {
    std::atomic<bool> waiting{false};
    std::atomic<int> refused{0};
    std::thread worker([&] {
        guithread::Posted posted = guithread::post([] {});
        waiting = true;
        try {
            guithread::await(posted, -1);  // would wait for ever
        } catch (const GuiThreadClosed&) {
            ++refused;
        }
    });
    // The call is posted and not run (nothing pumps the GUI thread) when the shutdown comes.
    while (!waiting) std::this_thread::yield();
    guithread::shutdown();
    worker.join();
    EXPECT_EQ(refused, 1);

    auto start = std::chrono::steady_clock::now();
    std::thread late([&] {
        try {
            callOnGuiThread<int>([] { return 1; }, -1);
        } catch (const GuiThreadClosed&) {
            ++refused;
        }
    });
    late.join();
    EXPECT_EQ(refused, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "refused, not waited for";
    // The released call must not run after all.
    QCoreApplication::processEvents();
}

TEST_F(GuiThreadTest, CallAlreadyRunningIsWaitedForPastTheTimeout) {
    std::atomic<bool> started{false}, done{false};
    int result = 0;
    // The call is taken well within its time-out and runs on past it.
    const int timeoutMs = 2000;
    std::thread worker([&] {
        const auto posted = std::chrono::steady_clock::now();
        result = callOnGuiThread<int>(
            [&] {
                started = true;
                std::this_thread::sleep_until(posted + std::chrono::milliseconds(timeoutMs + 500));
                return 7;
            },
            timeoutMs);
        done = true;
    });
    pumpUntil(done);
    worker.join();
    EXPECT_TRUE(started);
    EXPECT_EQ(result, 7);
}

TEST_F(GuiThreadTest, CallFromTheGuiThreadItselfRunsAtOnce) {
    EXPECT_EQ(callOnGuiThread<int>([] { return 5; }, 0), 5);
}

TEST_F(GuiThreadTest, QuittingTheApplicationShutsTheCallsDown) {
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    QCoreApplication::exec();
    EXPECT_TRUE(guithread::closed());
}

}  // namespace
