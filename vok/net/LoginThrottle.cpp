#include "vok/net/LoginThrottle.h"

#include <algorithm>

namespace vok::net {

namespace {

// An address or user without failures for this long starts afresh.
constexpr std::chrono::hours forgotten{1};
// Addresses, users and pairs remembered at most, each; the quiet ones go first.
constexpr std::size_t mostEntries = 10000;

template <class Map>
int failuresOf(const Map& map, const typename Map::key_type& key) {
    const auto found = map.find(key);
    return found == map.end() ? 0 : found->second.failures;
}

// Drops the entries whose time is up, then the ones quiet for longest while there are too
// many; an entry an attempt waits for stays.
template <class Map, class Busy, class Done>
void forgetQuietIn(Map& map, LoginThrottle::Clock::time_point now, Busy busy, Done done) {
    std::erase_if(map, [&](const auto& entry) { return !busy(entry.second) && done(entry.second, now); });
    while (map.size() >= mostEntries) {
        const auto oldest = std::min_element(map.begin(), map.end(), [&](const auto& x, const auto& y) {
            return !busy(x.second) && (busy(y.second) || x.second.last < y.second.last);
        });
        if (busy(oldest->second)) break;
        map.erase(oldest);
    }
}

}  // namespace

std::chrono::seconds LoginThrottle::delayAfter(int failures) {
    const int over = failures - freeFailures + 1;
    return over <= 0 ? std::chrono::seconds{0} : std::min<std::chrono::seconds>(over * step, longest);
}

bool LoginThrottle::isOwnAddress(const PairKey& key, Clock::time_point now) const {
    const auto found = pairs_.find(key);
    return found != pairs_.end() && now < found->second.ownUntil;
}

std::chrono::seconds LoginThrottle::waitLocked(std::uint32_t address, const std::string& user,
                                               Clock::time_point now) const {
    const std::chrono::seconds byAddress = delayAfter(failuresOf(addresses_, address));
    if (isOwnAddress({user, address}, now)) return byAddress;
    return std::max(byAddress, delayAfter(failuresOf(users_, user)));
}

std::chrono::seconds LoginThrottle::waitFor(std::uint32_t address, const std::string& user) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waitLocked(address, user, Clock::now());
}

bool LoginThrottle::admit(std::uint32_t address, const std::string& user) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_) return false;
    const Clock::time_point now = Clock::now();
    const std::chrono::seconds delay = waitLocked(address, user, now);
    if (delay.count() == 0) return true;
    // From one of the user's own addresses the user's count does not hold the attempt up, nor
    // does another attempt waiting for him.
    const bool ownAddress = isOwnAddress({user, address}, now);
    Count& a = addresses_[address];
    Count* u = ownAddress ? nullptr : &users_[user];
    if (a.waiting || (u && u->waiting) || waiting_ >= mostWaiting_) return false;
    a.waiting = true;
    if (u) u->waiting = true;
    ++waiting_;
    const bool woken = wake_.wait_for(lock, delay, [this] { return stopped_; });
    a.waiting = false;
    if (u) u->waiting = false;
    --waiting_;
    return !woken;
}

long LoginThrottle::finished(std::uint32_t address, const std::string& user, bool succeeded) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Clock::time_point now = Clock::now();
    forgetQuiet(now);
    Pair& pair = pairs_[{user, address}];
    pair.last = now;
    if (succeeded) {
        // His own mistakes from there are forgiven; what others tried stays counted.
        for (Count* count : {&addresses_[address], &users_[user]})
            count->failures = std::max(0, count->failures - pair.failures);
        pair.failures = 0;
        pair.ownUntil = now + ownAddressFor;
        return failedLogins_;
    }
    for (Count* count : {&addresses_[address], &users_[user]}) {
        ++count->failures;
        count->last = now;
    }
    ++pair.failures;
    return ++failedLogins_;
}

void LoginThrottle::forgetQuiet(Clock::time_point now) {
    const auto waiting = [](const Count& c) { return c.waiting; };
    const auto quiet = [](const Count& c, Clock::time_point at) { return at - c.last > forgotten; };
    forgetQuietIn(addresses_, now, waiting, quiet);
    forgetQuietIn(users_, now, waiting, quiet);
    forgetQuietIn(
        pairs_, now, [](const Pair&) { return false; },
        [](const Pair& p, Clock::time_point at) { return at >= p.ownUntil && at - p.last > forgotten; });
}

void LoginThrottle::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

void LoginThrottle::restart() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = false;
    addresses_.clear();
    users_.clear();
    pairs_.clear();
    failedLogins_ = 0;
}

}  // namespace vok::net
