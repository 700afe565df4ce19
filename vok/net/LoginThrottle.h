#pragma once
// Slows down password guessing at a service: after three failed logins from one
// address, each further attempt from it waits one second longer than the one before, up to a
// minute, before its password is checked. Only one attempt per address waits at a time, and
// only a few at all, so waiting attempts never take every worker of the service; any other
// attempt from a waiting address is turned away at once.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

namespace vok::net {

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int freeFailures = 3;
    static constexpr std::chrono::seconds step{1}, longest{60};

    explicit LoginThrottle(int mostWaiting) : mostWaiting_(mostWaiting) {}

    // Lets an attempt from address go on after its wait; false when it must be turned away
    // (another attempt from the address waits, too many wait, or the throttle was stopped).
    bool admit(std::uint32_t address);
    // The outcome of an admitted attempt: a success forgets the address's failures.
    // Returns the number of failed logins counted since the start or restart.
    long finished(std::uint32_t address, bool succeeded);

    // The wait of an attempt from an address with that many failed logins counted.
    static std::chrono::seconds delayAfter(int failures);

    // Ends every wait at once (the attempts are turned away) until restart.
    void stop();
    // Forgets every address and count and lets attempts in again.
    void restart();

private:
    struct Address {
        int failures = 0;
        bool waiting = false;
        Clock::time_point last;
    };
    std::chrono::seconds delayLocked(std::uint32_t address) const;
    void forgetQuietAddresses(Clock::time_point now);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::uint32_t, Address> addresses_;
    const int mostWaiting_;
    int waiting_ = 0;
    long failedLogins_ = 0;
    bool stopped_ = false;
};

}  // namespace vok::net
