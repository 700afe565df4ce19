#include "vok/net/LoginThrottle.h"

#include <algorithm>

namespace vok::net {

namespace {

// An address without attempts for this long starts afresh.
constexpr std::chrono::hours forgotten{1};
// Addresses remembered at most; the quiet ones go first.
constexpr std::size_t mostAddresses = 10000;

}  // namespace

std::chrono::seconds LoginThrottle::delayAfter(int failures) {
    const int over = failures - freeFailures + 1;
    return over <= 0 ? std::chrono::seconds{0} : std::min<std::chrono::seconds>(over * step, longest);
}

std::chrono::seconds LoginThrottle::delayLocked(std::uint32_t address) const {
    const auto found = addresses_.find(address);
    return delayAfter(found == addresses_.end() ? 0 : found->second.failures);
}

bool LoginThrottle::admit(std::uint32_t address) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_) return false;
    const std::chrono::seconds delay = delayLocked(address);
    if (delay.count() == 0) return true;
    Address& a = addresses_[address];
    if (a.waiting || waiting_ >= mostWaiting_) return false;
    a.waiting = true;
    ++waiting_;
    const bool woken = wake_.wait_for(lock, delay, [this] { return stopped_; });
    a.waiting = false;
    --waiting_;
    return !woken;
}

long LoginThrottle::finished(std::uint32_t address, bool succeeded) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Clock::time_point now = Clock::now();
    if (succeeded) {
        const auto found = addresses_.find(address);
        // A waiting attempt still holds its entry.
        if (found != addresses_.end())
            found->second.waiting ? void(found->second.failures = 0) : void(addresses_.erase(found));
        return failedLogins_;
    }
    forgetQuietAddresses(now);
    Address& a = addresses_[address];
    a.failures = std::min(a.failures + 1, freeFailures + static_cast<int>(longest / step));
    a.last = now;
    return ++failedLogins_;
}

void LoginThrottle::forgetQuietAddresses(Clock::time_point now) {
    for (auto it = addresses_.begin(); it != addresses_.end();)
        it = !it->second.waiting && now - it->second.last > forgotten ? addresses_.erase(it) : std::next(it);
    while (addresses_.size() >= mostAddresses) {
        auto oldest = std::min_element(addresses_.begin(), addresses_.end(), [](const auto& x, const auto& y) {
            return !x.second.waiting && (y.second.waiting || x.second.last < y.second.last);
        });
        if (oldest->second.waiting) break;
        addresses_.erase(oldest);
    }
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
    failedLogins_ = 0;
}

}  // namespace vok::net
