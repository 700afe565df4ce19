// Holds a vok::Locker for one scope. When the lock could not be had in time the guard holds
// nothing and its end unlocks nothing; callers test locked().
#pragma once

#include <cstdint>

#include "vok/Locker.h"

namespace vok {

class LockGuard {
public:
    explicit LockGuard(Locker& locker, std::int32_t timeoutMs = -1)
        : locker_(locker), locked_(locker.lock(timeoutMs)) {}
    ~LockGuard() {
        if (locked_) locker_.unlock();
    }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

    bool locked() const noexcept { return locked_; }

private:
    Locker& locker_;
    const bool locked_;
};

}  // namespace vok
