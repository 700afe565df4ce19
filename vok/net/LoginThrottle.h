#pragma once
// Slows down password guessing at a service. Every failed login counts against the address it
// came from and against the user it named. After three failures counted against either, each
// further attempt waits one second longer than the one before, up to a minute, before its
// password is checked; so guessing one user's password is slowed alike from one address or
// from many. A success forgets only the failures of that user from that address, and makes
// the address one of the user's own for a while: an attempt from there waits only for what the
// address itself has failed, so that the user still gets in while others guess his password.
//
// Only one attempt per address and per user waits at a time, and only a few at all, so
// waiting attempts never take every worker of the service; any other attempt that would have
// to wait is turned away at once.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace vok::net {

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int freeFailures = 3;
    static constexpr std::chrono::seconds step{1}, longest{60};
    // How long an address stays one of a user's own after his last login from it.
    static constexpr std::chrono::hours ownAddressFor{24 * 30};

    explicit LoginThrottle(int mostWaiting) : mostWaiting_(mostWaiting) {}

    // Lets an attempt from address for the user named go on after its wait; false when it must
    // be turned away (another attempt from the address or for the user waits, too many wait,
    // or the throttle was stopped).
    bool admit(std::uint32_t address, const std::string& user);
    // The outcome of an admitted attempt. Returns the number of failed logins counted since
    // the start or restart.
    long finished(std::uint32_t address, const std::string& user, bool succeeded);
    // The wait an attempt from address for the user would have now.
    std::chrono::seconds waitFor(std::uint32_t address, const std::string& user) const;

    // The wait of an attempt with that many failed logins counted against it.
    static std::chrono::seconds delayAfter(int failures);

    // Ends every wait at once (the attempts are turned away) until restart.
    void stop();
    // Forgets every address, user and count and lets attempts in again.
    void restart();

private:
    struct Count {
        int failures = 0;
        bool waiting = false;
        Clock::time_point last;
    };
    // One user from one address: his failures from there, and till when it counts as his own.
    struct Pair {
        int failures = 0;
        Clock::time_point last, ownUntil;
    };
    using PairKey = std::pair<std::string, std::uint32_t>;

    bool isOwnAddress(const PairKey& key, Clock::time_point now) const;
    std::chrono::seconds waitLocked(std::uint32_t address, const std::string& user, Clock::time_point now) const;
    void forgetQuiet(Clock::time_point now);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::uint32_t, Count> addresses_;
    std::map<std::string, Count> users_;
    std::map<PairKey, Pair> pairs_;
    const int mostWaiting_;
    int waiting_ = 0;
    long failedLogins_ = 0;
    bool stopped_ = false;
};

}  // namespace vok::net
