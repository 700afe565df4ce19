// The throttle of the mobile service's logins: the waits it asks of an attempt after failed
// logins of its address and of the user it names, and that waiting attempts never pile up nor
// outlive a stop.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "vok/net/LoginThrottle.h"

using namespace std::chrono_literals;
using vok::net::LoginThrottle;

namespace {

constexpr std::uint32_t alice = 0x0100007f, mallory = 0x0200007f, eve = 0x0300007f, trent = 0x0400007f;

void fail(LoginThrottle& t, std::uint32_t address, const std::string& user, int times) {
    for (int i = 0; i < times; ++i) t.finished(address, user, false);
}

// Starts an attempt that waits and returns once it waits.
std::future<bool> waitingAttempt(LoginThrottle& t, std::uint32_t address, const std::string& user) {
    auto attempt = std::async(std::launch::async, [&t, address, user] { return t.admit(address, user); });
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

// Guessing anna's password: the next guess waits alike whichever way the guesses come, and
// anna herself gets in at once from the address she logged in from before.
TEST(LoginThrottle, GuessingOneUsersPasswordIsSlowedAlikeFromAnyAddresses) {
    struct Way {
        const char* name;
        std::function<std::uint32_t(LoginThrottle&, std::uint32_t guess)> guess;  // gives the next guess's address
    } ways[] = {
        {"from one address",
         [](LoginThrottle& t, std::uint32_t) {
             t.finished(mallory, "ANNA", false);
             return mallory;
         }},
        {"from many addresses",
         [](LoginThrottle& t, std::uint32_t guess) {
             t.finished(0x0a00007f + (guess << 24), "ANNA", false);
             return 0x0a00007f + ((guess + 1) << 24);
         }},
        {"mixed with the guesser's own logins as bert",
         [](LoginThrottle& t, std::uint32_t) {
             t.finished(mallory, "ANNA", false);
             t.finished(mallory, "BERT", true);
             return mallory;
         }},
    };
    for (const Way& way : ways) {
        LoginThrottle t(0);
        t.finished(alice, "ANNA", true);  // anna's own address
        std::vector<long> waits;
        for (std::uint32_t guess = 0; guess < 8; ++guess) {
            waits.push_back(t.waitFor(way.guess(t, guess), "ANNA").count());
            EXPECT_EQ(t.waitFor(alice, "ANNA").count(), 0) << way.name << ": anna from her own address";
        }
        EXPECT_EQ(waits, (std::vector<long>{0, 0, 1, 2, 3, 4, 5, 6})) << way.name;
        EXPECT_EQ(t.waitFor(trent, "ANNA").count(), 6) << way.name << ": any other address waits as long";
        EXPECT_FALSE(t.admit(trent, "ANNA")) << way.name << ": no room to wait, so turned away";
        EXPECT_TRUE(t.admit(alice, "ANNA")) << way.name;
        EXPECT_TRUE(t.admit(trent, "BERT")) << way.name << ": other users are not held up";
    }
}

// With no room for a waiting attempt, one that would have to wait is turned away at once: what
// the throttle holds against an attempt shows without waiting.
TEST(LoginThrottle, ASuccessForgetsOnlyThatUsersFailuresFromThatAddress) {
    LoginThrottle t(0);
    for (int failures = 0; failures < 3; ++failures) {
        EXPECT_TRUE(t.admit(alice, "ANNA")) << "three are free";
        t.finished(alice, "ANNA", false);
    }
    EXPECT_FALSE(t.admit(alice, "ANNA")) << "the fourth waits";
    EXPECT_FALSE(t.admit(alice, "BERT")) << "failures count against the address";
    EXPECT_FALSE(t.admit(eve, "ANNA")) << "and against the user named";
    EXPECT_TRUE(t.admit(eve, "BERT"));
    fail(t, mallory, "ANNA", 2);
    fail(t, alice, "BERT", 1);
    EXPECT_EQ(t.finished(mallory, "CARL", false), 7) << "every failure counted";
    t.finished(alice, "ANNA", true);
    EXPECT_EQ(t.waitFor(alice, "CARL").count(), 0) << "anna's three from alice are forgiven, bert's one stays";
    fail(t, alice, "CARL", 2);
    EXPECT_EQ(t.waitFor(alice, "CARL").count(), 1) << "bert's one and these two count";
    EXPECT_EQ(t.waitFor(eve, "ANNA").count(), 0) << "mallory's two against anna stay, anna's own are forgiven";
    t.finished(mallory, "ANNA", false);
    EXPECT_EQ(t.waitFor(eve, "ANNA").count(), 1);
    EXPECT_EQ(t.waitFor(alice, "ANNA").count(), 1) << "anna's own address waits only for what it failed itself";
}

TEST(LoginThrottle, WaitingAttemptsAreFewAndEndAtAStop) {
    LoginThrottle t(2);
    fail(t, alice, "ANNA", 3);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(t.admit(alice, "ANNA")) << "admitted after its second";
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1s);

    fail(t, alice, "ANNA", 60);
    fail(t, mallory, "BERT", 60);
    auto waiting = waitingAttempt(t, alice, "ANNA");
    EXPECT_FALSE(t.admit(alice, "CARL")) << "a second attempt from a waiting address is turned away at once";
    EXPECT_FALSE(t.admit(eve, "ANNA")) << "and one for a user another attempt waits for";
    auto second = waitingAttempt(t, mallory, "BERT");
    EXPECT_FALSE(t.admit(eve, "BERT")) << "no more waiting than allowed";
    EXPECT_TRUE(t.admit(eve, "CARL")) << "an address and user without failures go on at once";

    t.stop();
    for (auto* attempt : {&waiting, &second}) {
        ASSERT_EQ(attempt->wait_for(5s), std::future_status::ready) << "a stop ends the wait";
        EXPECT_FALSE(attempt->get()) << "and turns the attempt away";
    }
    EXPECT_FALSE(t.admit(eve, "CARL"));
    t.restart();
    EXPECT_TRUE(t.admit(alice, "ANNA")) << "a restart forgets every address and user";
}
