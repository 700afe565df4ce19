// The throttle of the mobile service's logins: the waits it asks of an address after failed
// logins, and that waiting attempts never pile up nor outlive a stop.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "vok/net/LoginThrottle.h"

using namespace std::chrono_literals;
using vok::net::LoginThrottle;

namespace {

constexpr std::uint32_t alice = 0x0100007f, mallory = 0x0200007f, eve = 0x0300007f;

void fail(LoginThrottle& t, std::uint32_t address, int times) {
    for (int i = 0; i < times; ++i) t.finished(address, false);
}

// Starts an attempt that waits (its address has failed often) and returns once it waits.
std::future<bool> waitingAttempt(LoginThrottle& t, std::uint32_t address) {
    auto attempt = std::async(std::launch::async, [&t, address] { return t.admit(address); });
    EXPECT_EQ(attempt.wait_for(200ms), std::future_status::timeout) << "the attempt waits";
    return attempt;
}

}  // namespace

TEST(LoginThrottle, EachFailureBeyondThreeAddsASecondUpToAMinute) {
    std::vector<long> waits;
    for (int failures = 0; failures <= 70; ++failures) waits.push_back(LoginThrottle::delayAfter(failures).count());
    EXPECT_EQ(std::vector<long>(waits.begin(), waits.begin() + 7), (std::vector<long>{0, 0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(waits[62], 60);
    EXPECT_EQ(waits[70], 60) << "a minute at most";
}

// With no room for a waiting attempt, one that would have to wait is turned away at once: what
// the throttle holds against an address shows without waiting.
TEST(LoginThrottle, FailuresAreCountedByAddressAndASuccessForgetsThem) {
    LoginThrottle t(0);
    for (int failures = 0; failures < 3; ++failures) {
        EXPECT_TRUE(t.admit(alice)) << "three are free";
        t.finished(alice, false);
    }
    EXPECT_FALSE(t.admit(alice)) << "the fourth waits";
    fail(t, alice, 67);
    EXPECT_TRUE(t.admit(mallory)) << "counted by address";
    EXPECT_EQ(t.finished(mallory, false), 71) << "every failure counted";
    t.finished(alice, true);
    EXPECT_TRUE(t.admit(alice)) << "a success forgets the failures";
}

TEST(LoginThrottle, WaitingAttemptsAreFewAndEndAtAStop) {
    LoginThrottle t(1);
    fail(t, alice, 3);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(t.admit(alice)) << "admitted after its second";
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1s);

    fail(t, alice, 60);
    fail(t, mallory, 60);
    auto waiting = waitingAttempt(t, alice);
    EXPECT_FALSE(t.admit(alice)) << "a second attempt from a waiting address is turned away at once";
    EXPECT_FALSE(t.admit(mallory)) << "no more waiting than allowed";
    EXPECT_TRUE(t.admit(eve)) << "an address without failures goes on at once";

    t.stop();
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready) << "a stop ends the wait";
    EXPECT_FALSE(waiting.get()) << "and turns the attempt away";
    EXPECT_FALSE(t.admit(eve));
    t.restart();
    EXPECT_TRUE(t.admit(alice)) << "a restart forgets every address";
}
